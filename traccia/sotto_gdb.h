// Tracing under gdb: the configuration that tells the gdb side
// (lista_traccia.py) what to do, gdb run in batch with it, and what it says
// of the run.
#ifndef LISTA_TRACCIA_SOTTO_GDB_H
#define LISTA_TRACCIA_SOTTO_GDB_H

#include <string>

#include "compila.h"
#include "opzioni.h"
#include "percorsi.h"

namespace tracciatore {

// The gdb to run: $LISTA_GDB, or gdb, found along PATH; empty when there is
// none.
std::string trovaGdb();

// Traces programma under gdb, in the folder of lavoro. Returns continua, with
// fileTraccia the trace it wrote (in that folder) and stato the program's
// exit status as the tracer is to give it; 128 + N when signal N reached the
// tracer; or 2 after saying why there is no trace (gdb failed, may not
// trace here or has no Python).
int tracciaSottoGdb(const Opzioni& opzioni, const Percorsi& percorsi, const Lavoro& lavoro,
                    const Programma& programma, const std::string& gdb, std::string& fileTraccia,
                    int& stato);

// On a terminal the gdb side counts the steps on a line of the standard
// error while the program runs, and at its end leaves there what comes next
// ("ListaTraccia: 569 steps recorded; drawing the page"). This erases that
// line, once the outputs are written; it does nothing when there is none.
void cancellaAvanzamento();

}  // namespace tracciatore

#endif
