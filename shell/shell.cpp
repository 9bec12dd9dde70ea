#include "shell.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "analizza.h"
#include "esegui.h"

namespace {

void scriviHelp(std::string& testo) {
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        std::string uso = usoDi(comandi[i]);
        uso.resize(std::max<std::size_t>(uso.size() + 2, 26), ' ');
        testo.append(uso).append(comandi[i].descrizione).push_back('\n');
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
    std::string inAttesa;  // written, not yet handed to uscita
};

// Hands what the commands wrote to uscita, and flushes it.
void svuota(Contesto& c) {
    std::fwrite(c.inAttesa.data(), 1, c.inAttesa.size(), c.uscita);
    c.inAttesa.clear();
    std::fflush(c.uscita);
}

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

// Reports a rejected line, as FILE:LINE:COLUMN: error: MESSAGE, and returns
// the status it leaves: a script ends with 1, a person goes on. Allocates
// nothing but for the page, so that it can report running out of memory.
int segnala(Contesto& c, std::size_t colonna, const char* messaggio) {
    svuota(c);
    std::fprintf(c.errori, "%s:%zu:%zu: error: %s\n", c.opzioni.nome.c_str(), c.lettore.numeroRiga,
                 colonna, messaggio);
    std::fflush(c.errori);
    if (c.opzioni.interattivo) {
        return 0;
    }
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
const NodoLista* nodoLetto(const Comando& comando, const NodoLista* lista,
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
        case Operazione::Esiste:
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
void riferisci(Contesto& c, const Comando& comando, const Risposta& risposta) {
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
    }
    forseSvuota(c);
}

// Runs one list command and reports it. Returns the status it leaves.
int eseguiComando(Contesto& c, const Comando& comando) {
    const Risposta risposta = esegui(c.sessione, comando);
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

}  // namespace

int eseguiShell(Lettore& lettore, const OpzioniShell& opzioni, Registro& registro,
                std::FILE* uscita, std::FILE* errori) {
    Contesto c{lettore, opzioni, registro, uscita, errori, registroAttivo(registro), {}, {}};
    c.inAttesa.reserve(std::size_t{1} << 16);
    avviaSessione(c.sessione);
    if (c.registra) {
        registraPasso(registro, c.sessione.lista, c.sessione.perse,
                      Passo{0, "", "", "", nullptr, true, c.sessione.valore});
    }

    int stato = 0;
    std::string_view riga;
    while (stato == 0) {
        const Lettura lettura = leggiRiga(lettore, riga);
        if (lettura == Lettura::Fine) {
            break;
        }
        if (lettura == Lettura::ErroreLettura) {
            const int causa = errno;  // before svuota's writes can change it
            svuota(c);
            std::fprintf(errori, "%s: error: cannot read: %s\n", opzioni.nome.c_str(),
                         std::strerror(causa));
            stato = 2;
            break;
        }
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
            Comando comando;
            ErroreRiga errore;
            const Analisi analisi = analizzaRiga(riga, comando, errore);
            if (analisi == Analisi::Vuota) {
                continue;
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
    chiudiSessione(c.sessione);
    return stato;
}
