// DelCoda that frees the last node but leaves the link to it in the node
// before.
#include "lista.h"

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    if (lista->succ == nullptr) {
        delete lista;
        lista = nullptr;
        return;
    }
    NodoLista* p = lista;
    while (p->succ->succ != nullptr) {
        p = p->succ;
    }
    delete p->succ;
}
