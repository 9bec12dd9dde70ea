// InsCoda whose walk to the tail never moves.
#include "lista.h"

void InsCoda(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista{valore, nullptr};
    // An empty list has no last node to link from, so the new node becomes the head and the walk
    // is skipped.
    if (lista == nullptr) {
        lista = nuovo;
        return;
    }
    NodoLista* ultimo = lista;
    while (ultimo->succ != nullptr) {
        if (ultimo->valore == valore && ultimo->succ == nullptr) {
            ultimo = ultimo->succ;
        }
    }
    ultimo->succ = nuovo;
}
