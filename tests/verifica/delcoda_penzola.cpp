// DelCoda that frees the last node but, on a list of one, leaves the head
// pointing to it: the values are right (none), the head dangles.
#include "lista.h"

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* p = lista;
    NodoLista* prima = nullptr;
    while (p->succ != nullptr) {
        prima = p;
        p = p->succ;
    }
    if (prima != nullptr) {
        prima->succ = nullptr;
    }
    delete p;
}
