#include "leggi.h"

#include <algorithm>
#include <cstring>

#ifdef LISTA_SHELL_LIBEDIT
#include <histedit.h>

#include "analizza.h"
#endif

namespace {

const char* const prompt = "lista> ";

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

// A script: whole blocks at a time, and each line found in them with memchr.
// A line that lies whole in the block is shown where it is, without a copy.
Lettura leggiRigaScript(Lettore& lettore, std::string_view& riga) {
    if (lettore.inizio != lettore.fine) {
        const char* dati = lettore.blocco.data() + lettore.inizio;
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
    std::string& copia = lettore.copia;
    copia.clear();
    bool troppoLunga = false;
    bool iniziata = false;
    while (true) {
        if (lettore.inizio == lettore.fine) {
            if (lettore.finito) {
                break;
            }
            lettore.blocco.resize(std::size_t{1} << 16);
            lettore.inizio = 0;
            lettore.fine =
                std::fread(lettore.blocco.data(), 1, lettore.blocco.size(), lettore.file);
            if (lettore.fine < lettore.blocco.size()) {
                if (std::ferror(lettore.file)) {
                    return Lettura::ErroreLettura;
                }
                lettore.finito = true;
            }
            continue;
        }
        iniziata = true;
        const char* dati = lettore.blocco.data() + lettore.inizio;
        const std::size_t disponibili = lettore.fine - lettore.inizio;
        const auto* aCapo = static_cast<const char*>(std::memchr(dati, '\n', disponibili));
        const std::size_t quanti =
            aCapo != nullptr ? static_cast<std::size_t>(aCapo - dati) : disponibili;
        // One byte past the limit is kept, for a "\r" that may end the line.
        const std::size_t posto = rigaMassima + 1 - copia.size();
        copia.append(dati, std::min(quanti, posto));
        troppoLunga = troppoLunga || quanti > posto;
        lettore.inizio += quanti;
        if (aCapo != nullptr) {
            ++lettore.inizio;
            break;
        }
    }
    if (!iniziata) {
        return Lettura::Fine;
    }
    return chiudiRiga(lettore, troppoLunga, riga);
}

// A person at a terminal without libedit: a character at a time, so that
// nothing waits for more than the line typed.
Lettura leggiRigaSemplice(Lettore& lettore, std::string_view& riga) {
    std::FILE* f = lettore.file;
    std::string& copia = lettore.copia;
    copia.clear();
    bool troppoLunga = false;
    int c = 0;
    while ((c = getc_unlocked(f)) != EOF && c != '\n') {
        if (copia.size() <= rigaMassima) {
            copia.push_back(static_cast<char>(c));
        } else {
            troppoLunga = true;
        }
    }
    if (c == EOF) {
        if (std::ferror(f)) {
            return Lettura::ErroreLettura;
        }
        if (copia.empty()) {
            return Lettura::Fine;
        }
    }
    return chiudiRiga(lettore, troppoLunga, riga);
}

#ifdef LISTA_SHELL_LIBEDIT

const char* dammiPrompt(EditLine* /*editor*/) { return prompt; }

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
    std::fputc('\n', stdout);
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        const std::string_view nome = comandi[i].nome;
        if (nome.substr(0, parola.size()) == parola) {
            std::fprintf(stdout, "%.*s  ", static_cast<int>(nome.size()), nome.data());
        }
    }
    std::fputc('\n', stdout);
    return CC_REDISPLAY;
}

#endif

}  // namespace

void apriLettore(Lettore& lettore, std::FILE* file, bool interattivo) {
    lettore = Lettore{};
    lettore.file = file;
    lettore.interattivo = interattivo;
#ifdef LISTA_SHELL_LIBEDIT
    if (!interattivo) {
        return;
    }
    EditLine* editor = el_init("ListaShell", file, stdout, stderr);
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
        return leggiRigaScript(lettore, riga);
    }
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    const Lettura lettura = leggiRigaSemplice(lettore, riga);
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
