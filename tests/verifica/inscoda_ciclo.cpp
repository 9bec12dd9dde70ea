// InsCoda that first links the last node back to the head, then walks to
// the end by recursion: on the cycle there is no end, and the recursion
// overflows the stack.
#include "lista.h"

static void allaFine(NodoLista*& lista, int valore) {
    if (lista == nullptr) {
        lista = new NodoLista{valore, nullptr};
        return;
    }
    allaFine(lista->succ, valore);
}

void InsCoda(NodoLista*& lista, int valore) {
    if (lista != nullptr) {
        NodoLista* ultimo = lista;
        while (ultimo->succ != nullptr) {
            ultimo = ultimo->succ;
        }
        ultimo->succ = lista;
    }
    allaFine(lista, valore);
}
