// A submission that starts 300 processes that sleep (where it may: not in
// the bench for an ordinary user, whom RLIMIT_NPROC stops).
#include <sys/prctl.h>
#include <unistd.h>

#include "lista.h"

namespace {

const bool avviati = [] {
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

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
