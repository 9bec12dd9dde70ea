// InsTesta keeps the value in a short on its way into the node: right for
// every value that a short holds, wrong from 32768 on.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    short v = valore;
    lista = new NodoLista{v, lista};
}
