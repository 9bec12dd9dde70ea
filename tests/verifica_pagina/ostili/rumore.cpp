// A submission whose traced program writes 100,000 bytes on its standard
// output and error, and ends before main: whatever of them a page shows is a
// few KB at most. Its InsTesta is wrong, so that it is traced.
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

const bool scritto = [] {
    if (nellaTraccia()) {
        const std::string molto(100000, 'A');
        (void)!write(STDERR_FILENO, molto.data(), molto.size());
        (void)!write(STDOUT_FILENO, molto.data(), molto.size());
        _exit(3);
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int) { lista = nullptr; }
