// A learner's file with two mistakes, for the page's tests.
#include "lista.h"

void InsPos(NodoLista*& lista, int valore, int pos) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* prima = lista;
    for (int i = 1; i < pos && prima->succ != nullptr; ++i) {
        prima = prima->succ;
    }
    // The mistake: the new node goes in front of the list.
    lista = new NodoLista{valore, prima};
}

void DelCoda(NodoLista*& lista) {
    NodoLista* p = lista;
    while (p->succ->succ != nullptr) {
        p = p->succ;
    }
    delete p->succ;
    p->succ = nullptr;
}

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }

int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    InsPos(lista, 0, 1);
    return 0;
}
