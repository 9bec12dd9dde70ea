// DelCoda that expects at least two nodes.
#include "lista.h"

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* penultimo = lista;
    while (penultimo->succ->succ != nullptr) {
        penultimo = penultimo->succ;
    }
    delete penultimo->succ;
    penultimo->succ = nullptr;
}
