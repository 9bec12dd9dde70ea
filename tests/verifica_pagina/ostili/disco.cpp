// A submission that writes 320 MiB into its scratch folder, in files of
// 40 MiB, where it is traced, and keeps them there a while. Its InsTesta is
// wrong, so that it is traced.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

const bool scritto = [] {
    if (!nellaTraccia()) {
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::vector<char> blocco(1 << 20, 'x');
    for (int f = 0; f < 8; ++f) {
        std::ofstream file(std::string(tmp != nullptr ? tmp : "/tmp") + "/pieno" +
                           std::to_string(f));
        for (int i = 0; i < 40 && file; ++i) {
            file.write(blocco.data(), static_cast<std::streamsize>(blocco.size()));
        }
    }
    sleep(5);
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int) { lista = nullptr; }
