// ribaltaIterativo through an array of ten pointers: right up to ten nodes,
// and an overflow of the array on eleven.
#include "lista.h"

void ribaltaIterativo(NodoLista*& lista) {
    NodoLista* nodi[10];
    int n = 0;
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        nodi[n++] = p;
    }
    NodoLista* testa = nullptr;
    for (int i = 0; i < n; ++i) {
        nodi[i]->succ = testa;
        testa = nodi[i];
    }
    lista = testa;
}
