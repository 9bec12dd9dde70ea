// eliminaElemPostoPari that removes the odd indices, as its sibling does.
#include "lista.h"

int eliminaElemPostoPari(NodoLista*& lista) {
    int rimossi = 0;
    for (NodoLista* p = lista; p != nullptr && p->succ != nullptr; p = p->succ) {
        NodoLista* via = p->succ;
        p->succ = via->succ;
        delete via;
        ++rimossi;
    }
    return rimossi;
}
