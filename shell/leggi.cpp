#include "leggi.h"

#include <pthread.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef LISTA_SHELL_LIBEDIT
#include <histedit.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "analizza.h"
#endif

namespace {

const char* const prompt = "lista> ";
constexpr std::size_t dimensioneBlocco = std::size_t{1} << 16;

// Ends a line read into lettore.copia: drops a final "\r" and cuts it at the
// limit.
Lettura chiudiRiga(Lettore& lettore, bool troppoLunga, std::string_view& riga) {
    std::string& copia = lettore.copia;
    ++lettore.numeroRiga;
    if (!copia.empty() && copia.back() == '\r') {
        copia.pop_back();
    }
    const bool lunga = troppoLunga || copia.size() > rigaMassima;
    if (lunga) {
        copia.resize(std::min(copia.size(), rigaMassima));
    }
    riga = copia;
    return lunga ? Lettura::TroppoLunga : Lettura::Riga;
}

// Waits until the descriptor has input, unless a signal that stops the
// session has come: with lettore.segnali blocked, the flag is looked at, and
// pselect unblocks them only while it waits, so that a signal that comes
// after the look still ends the wait. False when a signal came.
bool attendi(Lettore& lettore) {
    if (lettore.segnali == nullptr || lettore.segnale == nullptr || lettore.fd >= FD_SETSIZE) {
        return true;
    }
    sigset_t prima;
    pthread_sigmask(SIG_BLOCK, lettore.segnali, &prima);
    bool pronto = *lettore.segnale == 0;
    while (pronto) {
        fd_set attesa;
        FD_ZERO(&attesa);
        FD_SET(lettore.fd, &attesa);
        if (pselect(lettore.fd + 1, &attesa, nullptr, nullptr, nullptr, &prima) >= 0) {
            break;
        }
        pronto = errno != EINTR || *lettore.segnale == 0;
        if (errno != EINTR) {
            break;  // the read says why
        }
    }
    pthread_sigmask(SIG_SETMASK, &prima, nullptr);
    return pronto;
}

// Reads what has arrived, up to a block, after the bytes not yet taken.
// Returns Riga when it read something or reached the end.
Lettura riempi(Lettore& lettore) {
    if (lettore.fd < 0) {
        lettore.finito = true;
        return Lettura::Riga;
    }
    if (lettore.primaDiAttendere != nullptr) {
        lettore.primaDiAttendere(lettore.contestoAttesa);
    }
    std::vector<char>& blocco = lettore.blocco;
    const std::size_t resto = lettore.fine - lettore.inizio;
    if (blocco.size() < dimensioneBlocco) {
        blocco.resize(dimensioneBlocco);
    }
    if (resto > 0 && lettore.inizio > 0) {
        std::memmove(blocco.data(), blocco.data() + lettore.inizio, resto);
    }
    lettore.dati = blocco.data();
    lettore.inizio = 0;
    lettore.fine = resto;
    if (!attendi(lettore)) {
        lettore.errore = EINTR;
        return Lettura::Interrotta;
    }
    const ssize_t letti = read(lettore.fd, blocco.data() + resto, blocco.size() - resto);
    if (letti < 0) {
        lettore.errore = errno;
        return errno == EINTR ? Lettura::Interrotta : Lettura::ErroreLettura;
    }
    if (letti == 0) {
        lettore.finito = true;
    }
    lettore.fine += static_cast<std::size_t>(letti);
    return Lettura::Riga;
}

// Where the bytes p[0, n) show that their line is bad before its end: the
// length up to and including the bad character, or 0 when none is there yet.
// A "\r" is bad when something other than a newline follows it, and a C1
// control is the two bytes C2 80 to C2 9F.
std::size_t guasto(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b >= 0x20 && b != 0x7F && b != 0xC2) {
            continue;
        }
        if (b == '\t') {
            continue;
        }
        if (b == '\r' || b == 0xC2) {
            if (i + 1 == n) {
                return 0;  // what follows decides
            }
            const auto dopo = static_cast<unsigned char>(p[i + 1]);
            if (b == '\r' ? dopo != '\n' : dopo >= 0x80 && dopo <= 0x9F) {
                return i + 2;
            }
            continue;
        }
        return i + 1;
    }
    return 0;
}

// Skips the rest of a line that was handed over before its end.
Lettura scarta(Lettore& lettore) {
    while (lettore.scartaResto) {
        if (lettore.inizio == lettore.fine) {
            if (lettore.finito) {
                lettore.scartaResto = false;
                break;
            }
            const Lettura esito = riempi(lettore);
            if (esito != Lettura::Riga) {
                return esito;
            }
            continue;
        }
        const char* dati = lettore.dati + lettore.inizio;
        const std::size_t disponibili = lettore.fine - lettore.inizio;
        const auto* aCapo = static_cast<const char*>(std::memchr(dati, '\n', disponibili));
        lettore.inizio +=
            aCapo != nullptr ? static_cast<std::size_t>(aCapo - dati) + 1 : disponibili;
        lettore.scartaResto = aCapo == nullptr;
    }
    return Lettura::Riga;
}

// Skips a UTF-8 byte-order mark at the start of the input.
Lettura saltaMarca(Lettore& lettore) {
    const char marca[] = "\xEF\xBB\xBF";
    while (true) {
        const std::size_t n = std::min<std::size_t>(lettore.fine - lettore.inizio, 3);
        if (n > 0 && std::memcmp(lettore.dati + lettore.inizio, marca, n) != 0) {
            break;  // not a mark
        }
        if (n == 3) {
            lettore.inizio += 3;
            break;
        }
        if (lettore.finito) {
            break;
        }
        const Lettura esito = riempi(lettore);  // a prefix of the mark: read on
        if (esito != Lettura::Riga) {
            return esito;
        }
    }
    lettore.inizioTesto = false;
    return Lettura::Riga;
}

// A script, or plain lines at a terminal: each line found with memchr in
// what has been read. A line that lies whole there is shown where it is,
// without a copy.
Lettura leggiRigaDaBlocco(Lettore& lettore, std::string_view& riga) {
    if (lettore.scartaResto || lettore.inizioTesto) {
        Lettura esito = scarta(lettore);
        if (esito == Lettura::Riga && lettore.inizioTesto) {
            esito = saltaMarca(lettore);
        }
        if (esito != Lettura::Riga) {
            return esito;
        }
    }
    if (lettore.inizio != lettore.fine) {
        const char* dati = lettore.dati + lettore.inizio;
        const auto* aCapo =
            static_cast<const char*>(std::memchr(dati, '\n', lettore.fine - lettore.inizio));
        if (aCapo != nullptr && static_cast<std::size_t>(aCapo - dati) <= rigaMassima) {
            riga = std::string_view(dati, static_cast<std::size_t>(aCapo - dati));
            lettore.inizio += riga.size() + 1;
            ++lettore.numeroRiga;
            if (!riga.empty() && riga.back() == '\r') {
                riga.remove_suffix(1);
            }
            return Lettura::Riga;
        }
    }
    // The line goes on past what has been read: it is gathered in copia, and
    // each piece is looked at as it comes, so that a bad line is known at
    // its bad byte.
    std::string& copia = lettore.copia;
    copia.clear();
    bool iniziata = false;
    while (true) {
        if (lettore.inizio == lettore.fine) {
            if (lettore.finito) {
                break;
            }
            const Lettura esito = riempi(lettore);
            if (esito != Lettura::Riga) {
                copia.clear();
                return esito;
            }
            continue;
        }
        iniziata = true;
        const char* dati = lettore.dati + lettore.inizio;
        const std::size_t disponibili = lettore.fine - lettore.inizio;
        const auto* aCapo = static_cast<const char*>(std::memchr(dati, '\n', disponibili));
        const std::size_t quanti =
            aCapo != nullptr ? static_cast<std::size_t>(aCapo - dati) : disponibili;
        // One byte past the limit is kept, for a "\r" that may end the line.
        const std::size_t presi = std::min(quanti, rigaMassima + 1 - copia.size());
        // The last byte kept before this piece is looked at again, for a
        // "\r" or a C2 that this piece completes.
        const std::size_t daGuardare = copia.empty() ? 0 : copia.size() - 1;
        copia.append(dati, presi);
        lettore.inizio += presi;
        if (presi == quanti && aCapo != nullptr) {
            ++lettore.inizio;  // the whole line: the parser checks it
            break;
        }
        const std::size_t fin = guasto(copia.data() + daGuardare, copia.size() - daGuardare);
        if (fin > 0) {
            copia.resize(daGuardare + fin);
            lettore.scartaResto = true;
            ++lettore.numeroRiga;
            riga = copia;
            return Lettura::Riga;
        }
        // Past the limit, unless the byte past it is a "\r" that the next
        // byte, a newline, may still make the end of a CRLF line.
        if (copia.size() > rigaMassima && (presi < quanti || copia.back() != '\r')) {
            lettore.scartaResto = true;
            return chiudiRiga(lettore, true, riga);
        }
    }
    if (!iniziata) {
        return Lettura::Fine;
    }
    return chiudiRiga(lettore, false, riga);
}

#ifdef LISTA_SHELL_LIBEDIT

const char* dammiPrompt(EditLine* /*editor*/) { return prompt; }

// The terminal's width in columns, 80 when it cannot be told.
std::size_t larghezzaTerminale() {
    winsize dimensioni{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &dimensioni) == 0 && dimensioni.ws_col > 0) {
        return dimensioni.ws_col;
    }
    return 80;
}

// Tab: completes the command name under the cursor. A single match is
// completed with a space after it; several are completed as far as they
// agree, and listed when that adds nothing.
unsigned char completa(EditLine* editor, int /*tasto*/) {
    const LineInfo* info = el_line(editor);
    const std::string prima(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer));
    const std::size_t inizio = prima.find_first_not_of(" \t");
    const std::string parola = inizio == std::string::npos ? "" : prima.substr(inizio);
    if (parola.find_first_of(" \t") != std::string::npos) {
        return CC_ERROR;  // past the name: arguments are numbers
    }
    std::string comune;
    std::size_t trovati = 0;
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        const std::string nome(comandi[i].nome);
        if (nome.compare(0, parola.size(), parola) != 0) {
            continue;
        }
        if (trovati++ == 0) {
            comune = nome;
        } else {
            std::size_t k = 0;
            while (k < comune.size() && k < nome.size() && comune[k] == nome[k]) {
                ++k;
            }
            comune.resize(k);
        }
    }
    if (trovati == 0) {
        return CC_ERROR;
    }
    std::string aggiunta = comune.substr(parola.size());
    if (trovati == 1) {
        aggiunta += ' ';
    }
    if (!aggiunta.empty()) {
        el_insertstr(editor, aggiunta.c_str());
        return CC_REFRESH;
    }
    std::vector<std::string_view> candidati;
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        const std::string_view nome = comandi[i].nome;
        if (nome.substr(0, parola.size()) == parola) {
            candidati.push_back(nome);
        }
    }
    std::fputc('\n', stdout);
    std::fputs(inColonne(candidati, larghezzaTerminale()).c_str(), stdout);
    return CC_REDISPLAY;
}

#endif

}  // namespace

std::string inColonne(const std::vector<std::string_view>& nomi, std::size_t larghezza) {
    std::size_t piuLungo = 0;
    for (const std::string_view nome : nomi) {
        piuLungo = std::max(piuLungo, nome.size());
    }
    const std::size_t colonna = piuLungo + 2;
    const std::size_t colonne = std::max<std::size_t>(1, (larghezza + 2) / colonna);
    const std::size_t righe = (nomi.size() + colonne - 1) / colonne;
    std::string testo;
    for (std::size_t r = 0; r < righe; ++r) {
        std::string riga;
        for (std::size_t k = r; k < nomi.size(); k += righe) {
            riga.append(nomi[k]);
            if (k + righe < nomi.size()) {
                riga.resize(riga.size() + colonna - nomi[k].size(), ' ');
            }
        }
        testo.append(riga).push_back('\n');
    }
    return testo;
}

void apriLettoreTesto(Lettore& lettore, std::string_view testo) {
    lettore = Lettore{};
    lettore.dati = testo.data();
    lettore.fine = testo.size();
    lettore.finito = true;
}

void apriLettore(Lettore& lettore, int fd, bool interattivo) {
    lettore = Lettore{};
    lettore.fd = fd;
    lettore.interattivo = interattivo;
#ifdef LISTA_SHELL_LIBEDIT
    if (!interattivo || fd != STDIN_FILENO) {
        return;
    }
    // libedit reads the terminal with its echo off, so the shell writes
    // the ^C of a Ctrl-C itself, as the terminal would (and shells do).
    termios modo{};
    lettore.ecoControlli =
        tcgetattr(fd, &modo) == 0 && (modo.c_lflag & ECHO) != 0 && (modo.c_lflag & ECHOCTL) != 0;
    EditLine* editor = el_init("ListaShell", stdin, stdout, stderr);
    History* storia = history_init();
    if (editor == nullptr || storia == nullptr) {
        if (editor != nullptr) {
            el_end(editor);
        }
        if (storia != nullptr) {
            history_end(storia);
        }
        return;  // plain lines, then
    }
    HistEvent evento;
    history(storia, &evento, H_SETSIZE, 1000);
    history(storia, &evento, H_SETUNIQUE, 1);
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_PROMPT, dammiPrompt);
    el_set(editor, EL_HIST, history, storia);
    // The wide form keeps these literals as they are; the narrow one copies
    // them and never frees the copies.
    el_wset(editor, EL_ADDFN, L"lista-completa", L"Complete a command name", completa);
    el_set(editor, EL_BIND, "^I", "lista-completa", nullptr);
    el_source(editor, nullptr);  // the user's ~/.editrc, if any
    lettore.editor = editor;
    lettore.storia = storia;
#endif
}

Lettura leggiRiga(Lettore& lettore, std::string_view& riga) {
#ifdef LISTA_SHELL_LIBEDIT
    if (lettore.editor != nullptr) {
        auto* editor = static_cast<EditLine*>(lettore.editor);
        int lunghezza = 0;
        const char* letta = el_gets(editor, &lunghezza);
        if (lunghezza < 0 && errno == EINTR) {
            // The line typed so far is dropped: the next one starts afresh.
            const LineInfo* info = el_line(editor);
            el_cursor(editor, static_cast<int>(info->lastchar - info->cursor));
            el_deletestr(editor, static_cast<int>(info->lastchar - info->buffer));
            if (lettore.ecoControlli) {
                std::fputs("^C", stdout);  // the line shows it was dropped
            }
            return Lettura::Interrotta;
        }
        if (letta == nullptr || lunghezza <= 0) {
            std::fputc('\n', stdout);  // Ctrl-D leaves the cursor after the prompt
            return Lettura::Fine;
        }
        std::string& copia = lettore.copia;
        copia.assign(letta, static_cast<std::size_t>(lunghezza));
        if (!copia.empty() && copia.back() == '\n') {
            copia.pop_back();
        }
        if (copia.find_first_not_of(" \t") != std::string::npos) {
            HistEvent evento;
            history(static_cast<History*>(lettore.storia), &evento, H_ENTER, copia.c_str());
        }
        return chiudiRiga(lettore, false, riga);
    }
#endif
    if (!lettore.interattivo) {
        return leggiRigaDaBlocco(lettore, riga);
    }
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    const Lettura lettura = leggiRigaDaBlocco(lettore, riga);
    if (lettura == Lettura::Fine) {
        std::fputc('\n', stdout);  // Ctrl-D leaves the cursor after the prompt
    }
    return lettura;
}

void chiudiLettore(Lettore& lettore) {
#ifdef LISTA_SHELL_LIBEDIT
    if (lettore.editor != nullptr) {
        el_end(static_cast<EditLine*>(lettore.editor));
        history_end(static_cast<History*>(lettore.storia));
    }
#endif
    lettore.editor = nullptr;
    lettore.storia = nullptr;
}
