// The tracer's signals: SIGINT, SIGTERM and SIGHUP end it at any moment with
// 128 + N, leaving nothing behind: no process it started, no work folder, no
// temporary file of an output, no half output. While the work folder exists
// (the compiler and gdb run in it) the handler only notes the signal: the run
// of a child (figlioDelTracciatore) sees it within a few milliseconds, kills
// the child's process group and reaps it, and the tracer returns, its destructors
// removing the work folder and the temporary files. Once the work folder is
// gone and only writing the outputs is left (soloUscite), the handler itself
// removes the outputs' temporary files and ends the tracer.
#ifndef LISTA_TRACCIA_SEGNALI_H
#define LISTA_TRACCIA_SEGNALI_H

#include <signal.h>

#include <climits>
#include <csignal>
#include <cstddef>

#include "processi.h"

namespace tracciatore {

// The signal that reached the tracer, 0 while none has: the programs' flag
// (processi.h), which the tracer's own handler sets.
using comando::segnaleRicevuto;
// Not 0 once only the outputs are left to write.
extern volatile std::sig_atomic_t soloUscite;

// The temporary files of --json and --html as the handler removes them: a
// descriptor of their folder, its own, and the name in it; temporaneoAttivo
// says which of the two it is to remove.
struct Temporaneo {
    int cartella = -1;
    char nome[NAME_MAX + 1] = {};
};
constexpr std::size_t numeroTemporanei = 2;
extern Temporaneo temporanei[numeroTemporanei];
extern volatile std::sig_atomic_t temporaneoAttivo[numeroTemporanei];

// The signals the tracer takes.
extern const int segnaliPresi[3];

// Installs the tracer's handler for segnaliPresi, and makes the tracer the
// subreaper of what it starts, so that ending a child's group reaps every
// process of it.
void prendiSegnaliEFigli();

// A child of the tracer's, to fill in and run with comando::eseguiFiglio:
// ended at once by a signal the tracer takes, reaped with its whole group.
comando::Figlio figlioDelTracciatore();

// Holds the signals back while a picture is written, so that none is left
// half written or under its temporary name; they arrive once it is done.
struct SegnaliSospesi {
    sigset_t prima{};
    SegnaliSospesi();
    SegnaliSospesi(const SegnaliSospesi&) = delete;
    SegnaliSospesi& operator=(const SegnaliSospesi&) = delete;
    ~SegnaliSospesi();
};

}  // namespace tracciatore

#endif
