// Recording the steps of a run for the pictures: after every accepted
// command the shell hands the real list to registraPasso, which walks it once
// and turns it into one SVG picture (--svg DIR) and one step of the page
// (--html FILE). The recording reads the nodes and never changes them.
#ifndef LISTA_SHELL_REGISTRA_H
#define LISTA_SHELL_REGISTRA_H

#include <cstddef>
#include <string>
#include <vector>

#include "lista.h"

// What the command line asked of the pictures.
struct OpzioniRegistro {
    std::string cartellaSvg;      // --svg DIR; empty when not asked
    std::string filePagina;       // --html FILE; empty when not asked
    std::size_t maxNodi = 24;     // --max-nodes: longer lists are drawn elided
    std::size_t maxPassi = 1000;  // --max-steps: steps recorded at most
};

// The state of a recording.
struct Registro {
    OpzioniRegistro opzioni;
};

// True when a picture or a page was asked for.
bool registroAttivo(const Registro& registro);

// Prepares the outputs before any command runs. Returns false, with a
// message for the user in errore, when the folder or the file cannot be
// written.
bool apriRegistro(Registro& registro, const OpzioniRegistro& opzioni, std::string& errore);

// Every line the shell reads, without its newline, in order (line 1 first),
// comments and blank lines included, so that the page can show the script.
void registraRiga(Registro& registro, const std::string& testo);

// Records one step: the list reached from testa after the command written on
// line riga (riga 0 and an empty comando for the start), with its result
// line and its list line (both without the newline; risultato empty when the
// command gives none). perse are the heads of the chains that InitLista made
// unreachable, still allocated.
void registraPasso(Registro& registro, const NodoLista* testa, const std::vector<NodoLista*>& perse,
                   std::size_t riga, const std::string& comando, const std::string& risultato,
                   const std::string& rigaLista);

// The error that stopped a script, for the page.
void registraErrore(Registro& registro, std::size_t riga, std::size_t colonna,
                    const std::string& messaggio);

// Writes what is left to write (the page) and closes the outputs. Returns
// false, with a message in errore, when a write failed.
bool chiudiRegistro(Registro& registro, std::string& errore);

#endif
