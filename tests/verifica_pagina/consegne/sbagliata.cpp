// A submission with a mistake: DelCoda on one node.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* p = lista;
    while (p->succ->succ != nullptr) {
        p = p->succ;
    }
    delete p->succ;
    p->succ = nullptr;
}
