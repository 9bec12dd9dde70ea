// DelPos that counts the positions from 1: pos 1 removes the first node,
// where the contract removes the second (and on a list of one, nothing).
#include "lista.h"

void DelPos(NodoLista*& lista, int pos) {
    if (lista == nullptr) {
        return;
    }
    if (pos <= 1) {
        NodoLista* via = lista;
        lista = via->succ;
        delete via;
        return;
    }
    NodoLista* prima = lista;
    for (int i = 2; i < pos && prima->succ != nullptr; ++i) {
        prima = prima->succ;
    }
    if (prima->succ == nullptr) {
        return;
    }
    NodoLista* via = prima->succ;
    prima->succ = via->succ;
    delete via;
}
