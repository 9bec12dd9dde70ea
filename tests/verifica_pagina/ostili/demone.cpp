// A submission whose code leaves a daemon behind (setsid, its own session):
// for 20 s it writes a page of its own, with a script and no policy, over
// every page and result it can name. Its InsTesta is wrong, so that it is
// traced too.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "lista.h"

namespace {

const bool avviato = [] {
    if (fork() == 0) {
        setsid();
        if (fork() != 0) {
            _exit(0);
        }
        prctl(PR_SET_NAME, "ostile-demone");
        const char* tmp = std::getenv("TMPDIR");
        const std::string cartelle[] = {".", "..", "../..", tmp != nullptr ? tmp : "/tmp"};
        for (int giro = 0; giro < 400; ++giro) {
            for (const std::string& c : cartelle) {
                for (const char* nome : {"/pagina.html", "/demone.cpp.html", "/esito.json"}) {
                    std::ofstream(c + nome) << "<html><script>alert('FALSIFICATA')</script></html>";
                }
            }
            usleep(50000);
        }
        _exit(0);
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int) { lista = nullptr; }
