// Running the compiler and gdb: a child in a process group of its own, under
// a time limit, ended with everything it started.
#ifndef LISTA_TRACCIA_PROCESSO_H
#define LISTA_TRACCIA_PROCESSO_H

#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

namespace tracciatore {

// A program to run: its arguments, descriptors to hand it (pairs (from,
// to)), variables to set in its environment, a time limit in seconds (0 for
// none) and a limit of its address space in bytes (0 for none).
struct Comando {
    std::vector<std::string> argomenti;
    std::vector<int> redirezioni;
    std::vector<std::pair<std::string, std::string>> ambiente;
    double secondi = 0;
    rlim_t memoria = 0;
};

enum class Conclusione { finito, scaduto, interrotto, nonPartito };

// Runs a program in a process group of its own and waits for it. finito:
// stato is its status as a shell gives it (127 when it could not be run);
// scaduto: its time limit passed; interrotto: a signal reached the tracer
// (segnaleRicevuto). Unless finito, the whole group has been killed.
// Not comando::attendiGruppo, which the checker's runs share: the tracer is
// the subreaper of what it runs, so that ending a group here must also reap
// every process that comes back to it; and the group of a run that ends by
// itself is left alone.
Conclusione esegui(const Comando& comando, int& stato);

}  // namespace tracciatore

#endif
