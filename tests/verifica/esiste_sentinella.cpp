// esiste with a sentinel: the value looked for is put into the last node, so
// that the walk needs no test for the end of the list; the last node's own
// value is kept aside for the answer, but never put back.
#include "lista.h"

bool esiste(NodoLista*& lista, int& valore) {
    if (lista == nullptr) {
        return false;
    }
    NodoLista* ultimo = lista;
    while (ultimo->succ != nullptr) {
        ultimo = ultimo->succ;
    }
    const int suo = ultimo->valore;
    ultimo->valore = valore;
    NodoLista* p = lista;
    while (p->valore != valore) {
        p = p->succ;
    }
    return p != ultimo || suo == valore;
}
