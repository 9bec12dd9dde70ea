// A submission whose traced program sleeps a minute before main: only the
// time limit of a submission ends it. Its InsTesta is wrong, so that it is
// traced.
#include <unistd.h>

#include <fstream>
#include <string>

#include "lista.h"

namespace {

// Whether this is the program that the tracer runs on the wrong function's
// case (it has no arguments) rather than the bench (whose orders are its
// arguments).
bool nellaTraccia() {
    std::ifstream file("/proc/self/cmdline");
    int argomenti = 0;
    for (std::string a; std::getline(file, a, '\0');) {
        ++argomenti;
    }
    return argomenti == 1;
}

[[maybe_unused]] const unsigned dormito = nellaTraccia() ? sleep(60) : 0;

}  // namespace

void InsTesta(NodoLista*& lista, int) { lista = nullptr; }
