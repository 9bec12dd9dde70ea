// A submission whose static initialisation never ends: it spins.
#include "lista.h"

namespace {

volatile bool sempre = true;
const bool girato = [] {
    while (sempre) {
    }
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
