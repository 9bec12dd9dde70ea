// DelPos that unlinks the node but never frees it.
#include "lista.h"

void DelPos(NodoLista*& lista, int pos) {
    NodoLista* prec = nullptr;
    NodoLista* cur = lista;
    for (int i = 0; i < pos && cur != nullptr; ++i) {
        prec = cur;
        cur = cur->succ;
    }
    if (cur == nullptr) {
        return;
    }
    if (prec == nullptr) {
        lista = cur->succ;
    } else {
        prec->succ = cur->succ;
    }
}
