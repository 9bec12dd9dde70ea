// A right DelCoda, by recursion on the rest of the list.
#include "lista.h"

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    if (lista->succ == nullptr) {
        delete lista;
        lista = nullptr;
        return;
    }
    DelCoda(lista->succ);
}
