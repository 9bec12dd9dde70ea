// A right InsTesta beside a global whose initialiser never ends: the program
// never reaches a call, and no function is to blame.
#include "lista.h"

namespace {

volatile int giri = 0;

int attendi() {
    while (giri >= 0) {
        giri = giri + 0;
    }
    return giri;
}

const int pronto = attendi();

}  // namespace

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore + pronto * 0, lista}; }
