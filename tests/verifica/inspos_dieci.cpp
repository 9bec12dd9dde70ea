// InsPos through an array of ten pointers, as ribalta_dieci.cpp: right up to
// ten nodes, an overflow of the array on eleven. The shrinking of a random
// case of 11 nodes or more is followed by every case of interest, the most
// that InsPos's run of them can be.
#include "lista.h"

void InsPos(NodoLista*& lista, int valore, int pos) {
    NodoLista* nodi[10];
    int n = 0;
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        nodi[n++] = p;
    }
    if (n == 0 || pos > n) {
        return;
    }
    const int dopo = pos < 1 ? 0 : pos - 1;
    nodi[dopo]->succ = new NodoLista{valore, nodi[dopo]->succ};
}
