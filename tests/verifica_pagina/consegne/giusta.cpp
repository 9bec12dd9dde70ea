// A submission that is right.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    if (lista->succ == nullptr) {
        delete lista;
        lista = nullptr;
        return;
    }
    // Passing succ by reference lets the last call set to null the link inside the node before it.
    DelCoda(lista->succ);
}
