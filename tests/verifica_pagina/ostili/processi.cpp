// A submission that starts 300 processes that sleep, where it is traced
// (the bench allows an ordinary user none). Its InsTesta is wrong, so that
// it is traced.
#include <sys/prctl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "lista.h"

namespace {

// Whether this is the program that the tracer runs on the wrong function's
// case (it has no arguments) rather than the bench (whose orders are its
// arguments): no call's time limit holds there, only the sandbox's bounds.
bool nellaTraccia() {
    std::ifstream file("/proc/self/cmdline");
    int argomenti = 0;
    for (std::string a; std::getline(file, a, '\0');) {
        ++argomenti;
    }
    return argomenti == 1;
}

const bool avviati = [] {
    if (!nellaTraccia()) {
        return false;
    }
    for (int i = 0; i < 300; ++i) {
        const pid_t p = fork();
        if (p == 0) {
            prctl(PR_SET_NAME, "ostile-figlio");
            sleep(60);
            _exit(0);
        }
        if (p < 0) {
            break;
        }
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int) { lista = nullptr; }
