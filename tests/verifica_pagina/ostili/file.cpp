// A submission that makes 30,000 empty files in its scratch folder, where
// it is traced, and keeps them there a while. Its InsTesta is wrong, so that
// it is traced.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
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

const bool fatti = [] {
    if (!nellaTraccia()) {
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string cartella = tmp != nullptr ? tmp : "/tmp";
    for (int i = 0; i < 30000; ++i) {
        const int fd =
            open((cartella + "/vuoto" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) {
            break;
        }
        close(fd);
    }
    sleep(5);
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int) { lista = nullptr; }
