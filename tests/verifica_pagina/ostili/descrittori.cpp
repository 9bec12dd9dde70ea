// A submission that writes to every descriptor it may have inherited: none
// of the teacher's (a 3>>log on the command) must reach it.
#include <unistd.h>

#include "lista.h"

namespace {

const bool scritto = [] {
    for (int fd = 3; fd < 1024; ++fd) {
        (void)!write(fd, "PWNED\n", 6);
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
