// InsTesta that forks, once, a process that outlives the call (named
// lista_orfano, sleeping a minute); the insertion itself is right. The check
// must end what it left behind, even where the limit on processes does not
// hold (as for root).
#include <sys/prctl.h>
#include <unistd.h>

#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    static bool fatto = false;
    if (!fatto) {
        fatto = true;
        if (fork() == 0) {
            prctl(PR_SET_NAME, "lista_orfano", 0, 0, 0);
            sleep(60);
            _exit(0);
        }
    }
    lista = new NodoLista{valore, lista};
}
