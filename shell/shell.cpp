#include "shell.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "analizza.h"
#include "esegui.h"
#include "testo.h"

namespace {

// help: each command's usage, then its description from column 27, wrapped
// at spaces so that no line is longer than 80 columns.
void scriviHelp(std::string& testo) {
    constexpr std::size_t rientro = 26;
    constexpr std::size_t larghezza = 80;
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        std::string riga = usoDi(comandi[i]);
        riga.resize(std::max(riga.size() + 2, rientro), ' ');
        std::string_view resto = comandi[i].descrizione;
        while (riga.size() + resto.size() > larghezza) {
            const std::size_t spazio = resto.rfind(' ', larghezza - riga.size());
            if (spazio == std::string_view::npos || spazio == 0) {
                break;
            }
            riga.append(resto.substr(0, spazio)).push_back('\n');
            testo.append(riga);
            riga.assign(rientro, ' ');
            resto.remove_prefix(spazio + 1);
        }
        testo.append(riga).append(resto).push_back('\n');
    }
}

const char* nomeSegnale(int segnale) {
    switch (segnale) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGPIPE:
            return "SIGPIPE";
        default:
            return "a signal";
    }
}

// What a session needs while it runs.
struct Contesto {
    Lettore& lettore;
    const OpzioniShell& opzioni;
    Registro& registro;
    std::FILE* uscita;
    std::FILE* errori;
    bool registra;
    Sessione sessione;
    std::string inAttesa;        // written, not yet handed to uscita
    std::string_view rigaLetta;  // the line being run
};

// Hands what the commands wrote to uscita, and flushes it.
void svuota(Contesto& c) {
    std::fwrite(c.inAttesa.data(), 1, c.inAttesa.size(), c.uscita);
    c.inAttesa.clear();
    std::fflush(c.uscita);
}

// Before the reader waits for input: the answers so far go out, so that a
// program that writes a line and waits for the reply gets it.
void primaDiAttendere(void* contesto) { svuota(*static_cast<Contesto*>(contesto)); }

// A script's output is handed over in blocks; a person sees each line at once.
void forseSvuota(Contesto& c) {
    if (c.opzioni.interattivo || c.inAttesa.size() >= (std::size_t{1} << 15)) {
        svuota(c);
    }
}

// Writes a note for the learner after what the commands before it printed.
void avvisa(Contesto& c, const std::string& nota) {
    svuota(c);
    std::fprintf(c.errori, "note: %s\n", nota.c_str());
    std::fflush(c.errori);
}

// Reports at once a picture that could not be written; the run goes on, and
// ends with status 2 (chiudiRegistro fails).
void riferisciScrittura(Contesto& c) {
    if (!c.registro.erroreScrittura.empty() && !c.registro.erroreDetto) {
        svuota(c);
        std::fprintf(c.errori, "ListaShell: %s\n", c.registro.erroreScrittura.c_str());
        std::fflush(c.errori);
        c.registro.erroreDetto = true;
    }
}

// At the prompt, under an error: the line again, and a ^ under the column,
// as compilers show it. Characters that would not show are drawn as U+FFFD;
// a tab stays a tab, so that the ^ lines up under it.
void mostraColonna(Contesto& c, std::size_t colonna) {
    const std::string_view riga = c.rigaLetta;
    if (colonna == 0 || colonna > rigaMassima || colonna > riga.size() + 1) {
        return;
    }
    std::string segno;
    for (std::size_t i = 0; i + 1 < colonna;) {
        char32_t punto = 0;
        const std::size_t lunghezza = sequenzaValida(riga.substr(i), punto);
        segno.push_back(riga[i] == '\t' ? '\t' : ' ');
        i += lunghezza == 0 ? 1 : lunghezza;
    }
    std::fprintf(c.errori, "    %s\n    %s^\n", testoValido(riga).c_str(), segno.c_str());
}

// Reports a rejected line, as FILE:LINE:COLUMN: error: MESSAGE, and returns
// the status it leaves: a script ends with 1, a person goes on. Allocates
// nothing but for the page, so that it can report running out of memory.
int segnala(Contesto& c, std::size_t colonna, const char* messaggio) {
    svuota(c);
    std::fprintf(c.errori, "%s:%zu:%zu: error: %s\n", c.opzioni.nome.c_str(), c.lettore.numeroRiga,
                 colonna, messaggio);
    if (c.opzioni.interattivo) {
        mostraColonna(c, colonna);
        std::fflush(c.errori);
        return 0;
    }
    std::fflush(c.errori);
    if (c.registra) {
        try {
            registraErrore(c.registro, c.lettore.numeroRiga, colonna, messaggio);
        } catch (const std::bad_alloc&) {
            // The page then shows the steps without the error.
        }
    }
    return 1;
}

// The node that a reading command read or found, for the pictures, or
// null: the library gives only the value, so this walks as the command did.
const NodoLista* nodoLetto(const ComandoAnalizzato& comando, const NodoLista* lista,
                           const std::string& risultato) {
    std::size_t indice = 0;
    switch (comando.operazione) {
        case Operazione::EstrTesta:
            break;
        case Operazione::EstrCoda:
            while (lista != nullptr && lista->succ != nullptr) {
                lista = lista->succ;
            }
            return lista;
        case Operazione::EstrPos:
            indice = comando.argomenti[0] <= 0 ? 0 : static_cast<std::size_t>(comando.argomenti[0]);
            break;
        case Operazione::esiste:
            while (risultato == "true" && lista != nullptr &&
                   lista->valore != comando.argomenti[0]) {
                lista = lista->succ;
            }
            return risultato == "true" ? lista : nullptr;
        default:
            return nullptr;
    }
    for (; lista != nullptr && indice > 0; --indice) {
        lista = lista->succ;
    }
    return lista;
}

// Reports a command that ran: its result line, its list line, and the step
// for the pictures.
void riferisci(Contesto& c, const ComandoAnalizzato& comando, const Risposta& risposta) {
    std::string& testo = c.inAttesa;
    if (!risposta.risultato.empty()) {
        testo.append(risposta.risultato).push_back('\n');
    }
    if (comando.operazione == Operazione::StampaLista || !c.opzioni.silenzioso) {
        scriviRigaLista(testo, c.sessione.lista);
    }
    // Past --max-steps the steps are no longer recorded, and cost nothing.
    if (c.registra && registraAncora(c.registro)) {
        registraPasso(c.registro, c.sessione.lista, c.sessione.perse,
                      Passo{c.lettore.numeroRiga, std::string(comando.testo), risposta.risultato,
                            risposta.nota, nodoLetto(comando, c.sessione.lista, risposta.risultato),
                            true, c.sessione.valore});
        riferisciScrittura(c);
    }
    forseSvuota(c);
}

// Runs one list command and reports it. Returns the status it leaves.
int eseguiComando(Contesto& c, const ComandoAnalizzato& comando) {
    const Risposta risposta = eseguiSullaLista(c.sessione, comando);
    if (!risposta.errore.empty()) {
        return segnala(c, 1, risposta.errore.c_str());
    }
    if (!risposta.nota.empty()) {
        avvisa(c, risposta.nota);
    }
    const std::size_t scritto = c.inAttesa.size();
    try {
        riferisci(c, comando, risposta);
    } catch (const std::bad_alloc&) {
        // The command ran, but its lines could not be written: drop what
        // was written of them, say so, and record no more steps, since the
        // pictures would miss this one.
        c.inAttesa.resize(scritto);
        const int stato =
            segnala(c, 1, "out of memory after the command ran: its output is missing");
        c.registra = false;
        return stato;
    }
    return 0;
}

// Whether a signal stops the session: then it says where, records it for
// the page, and sets the status to 128 + the signal's number. SIGINT at the
// prompt stops nothing (the reader has dropped the line being typed).
bool fermatoDaSegnale(Contesto& c, int& stato) {
    const int segnale = segnaleArrivato;
    if (segnale == 0) {
        return false;
    }
    if (segnale == SIGINT && c.opzioni.interattivo) {
        segnaleArrivato = 0;
        return false;
    }
    if (c.opzioni.interattivo) {
        c.inAttesa.push_back('\n');  // off the prompt's line
    }
    svuota(c);
    const std::size_t riga = c.lettore.numeroRiga;
    std::fprintf(c.errori,
                 "ListaShell: %s (signal %d) stopped the shell after line %zu; the steps before "
                 "it are kept\n",
                 nomeSegnale(segnale), segnale, riga);
    std::fflush(c.errori);
    if (c.registra) {
        try {
            registraErrore(c.registro, riga + 1, 1,
                           std::string(nomeSegnale(segnale)) + " (signal " +
                               std::to_string(segnale) + ") stopped the shell after line " +
                               std::to_string(riga) + "; the steps before it are kept");
        } catch (const std::bad_alloc&) {
            // The page then shows the steps without the reason.
        }
    }
    stato = 128 + segnale;
    return true;
}

}  // namespace

volatile std::sig_atomic_t segnaleArrivato = 0;

extern "C" void annotaSegnale(int segnale) { segnaleArrivato = segnale; }

int eseguiShell(Lettore& lettore, const OpzioniShell& opzioni, Registro& registro,
                std::FILE* uscita, std::FILE* errori) {
    Contesto c{lettore, opzioni, registro, uscita, errori, registroAttivo(registro), {}, {}, {}};
    c.inAttesa.reserve(std::size_t{1} << 16);
    lettore.primaDiAttendere = primaDiAttendere;
    lettore.contestoAttesa = &c;
    sigset_t segnali;
    sigemptyset(&segnali);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaddset(&segnali, s);
    }
    lettore.segnale = &segnaleArrivato;
    lettore.segnali = &segnali;
    avviaSessione(c.sessione);
    if (c.registra) {
        registraPasso(registro, c.sessione.lista, c.sessione.perse,
                      Passo{0, "", "", "", nullptr, true, c.sessione.valore});
        riferisciScrittura(c);
    }

    int stato = 0;
    std::string_view riga;
    while (stato == 0 && !fermatoDaSegnale(c, stato)) {
        const Lettura lettura = leggiRiga(lettore, riga);
        if (lettura == Lettura::Fine) {
            break;
        }
        if (lettura == Lettura::Interrotta) {
            if (opzioni.interattivo && segnaleArrivato == SIGINT) {
                std::fputc('\n', uscita);  // a fresh prompt, on a line of its own
            }
            continue;
        }
        if (lettura == Lettura::ErroreLettura) {
            svuota(c);
            const std::string perche = std::string("cannot read: ") + std::strerror(lettore.errore);
            std::fprintf(errori, "%s: error: %s\n", opzioni.nome.c_str(), perche.c_str());
            if (c.registra) {
                try {
                    registraErrore(registro, lettore.numeroRiga + 1, 1, perche);
                } catch (const std::bad_alloc&) {
                    // The page then shows the steps without the error.
                }
            }
            stato = 2;
            break;
        }
        c.rigaLetta = riga;
        try {
            if (c.registra) {
                registraRiga(registro, std::string(riga));
            }
            if (lettura == Lettura::TroppoLunga) {
                const std::string messaggio =
                    "line longer than " + std::to_string(rigaMassima) + " bytes";
                stato = segnala(c, rigaMassima + 1, messaggio.c_str());
                continue;
            }
            ComandoAnalizzato comando;
            ErroreRiga errore;
            const Analisi analisi = analizzaRiga(riga, comando, errore);
            if (analisi == Analisi::Vuota) {
                continue;
            }
            if (opzioni.eco && !opzioni.interattivo) {
                c.inAttesa.append("lista> ").append(riga).push_back('\n');
            }
            if (analisi == Analisi::Errore) {
                stato = segnala(c, errore.colonna, errore.messaggio.c_str());
                continue;
            }
            if (comando.operazione == Operazione::Exit) {
                break;
            }
            if (comando.operazione == Operazione::Help) {
                scriviHelp(c.inAttesa);
                forseSvuota(c);
            } else {
                stato = eseguiComando(c, comando);
            }
        } catch (const std::bad_alloc&) {
            stato = segnala(c, 1, "out of memory");
        }
    }
    svuota(c);
    lettore.primaDiAttendere = nullptr;
    lettore.segnale = nullptr;
    lettore.segnali = nullptr;
    chiudiSessione(c.sessione);
    return stato;
}
