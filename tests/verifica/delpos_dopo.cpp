// DelPos one place too far: it removes the node after the one at pos.
#include "lista.h"

void DelPos(NodoLista*& lista, int pos) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* prima = lista;
    for (int i = 0; i < pos && prima != nullptr; ++i) {
        prima = prima->succ;
    }
    if (prima == nullptr || prima->succ == nullptr) {
        return;
    }
    NodoLista* via = prima->succ;
    prima->succ = via->succ;
    delete via;
}
