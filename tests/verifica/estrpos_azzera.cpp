// EstrPos that writes 0 into valore when the position is past the end,
// where the contract leaves valore as it was.
#include "lista.h"

void EstrPos(NodoLista*& lista, int& valore, int pos) {
    NodoLista* p = lista;
    for (int i = 0; i < pos && p != nullptr; ++i) {
        p = p->succ;
    }
    valore = p != nullptr ? p->valore : 0;
}
