// The loop of ListaShell: read a line, parse it, run it on the real list,
// report what it did, record the step for the pictures.
#ifndef LISTA_SHELL_SHELL_H
#define LISTA_SHELL_SHELL_H

#include <csignal>
#include <cstdio>
#include <string>

#include "leggi.h"
#include "registra.h"

struct OpzioniShell {
    bool silenzioso = false;   // --quiet: no list lines but StampaLista's
    bool interattivo = false;  // a person types: an error does not end the session
    bool eco = false;          // --echo: each line read goes to uscita as "lista> LINE" first
    std::string nome;          // the input's name in messages: the file, or "<stdin>"
};

// The signal that asks the session to stop (SIGINT, SIGTERM, SIGHUP or
// SIGPIPE), as the handler that ListaShell installs leaves it; 0 when none.
// The loop looks at it after each command and when a wait for input is
// interrupted. At the prompt SIGINT only cancels the line being typed.
extern volatile std::sig_atomic_t segnaleArrivato;

// Stores the signal for the loop; an async-signal-safe handler.
extern "C" void annotaSegnale(int segnale);

// Runs a session on a fresh list until the input ends or exit. Results and
// list lines go to uscita, notes and errors to errori. In a script (not
// opzioni.interattivo) the first bad line stops the run. Frees every node
// before it returns. Returns the exit status: 0, or 1 when a script stopped
// at an error, or 2 when the input could not be read, or 128 + the signal's
// number when a signal stopped it; the page then shows where and why.
int eseguiShell(Lettore& lettore, const OpzioniShell& opzioni, Registro& registro,
                std::FILE* uscita, std::FILE* errori);

#endif
