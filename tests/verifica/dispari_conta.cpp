// eliminaElemPostoDispari that returns how many nodes are left, not how many
// it removed.
#include "lista.h"

int eliminaElemPostoDispari(NodoLista*& lista) {
    int rimasti = 0;
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        if (p->succ != nullptr) {
            NodoLista* via = p->succ;
            p->succ = via->succ;
            delete via;
        }
        ++rimasti;
    }
    return rimasti;
}
