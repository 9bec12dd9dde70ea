// DelCoda that frees the last node twice: through the pointer it walked
// with, and again through the link that still holds it.
#include "lista.h"

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista** ultimo = &lista;
    while ((*ultimo)->succ != nullptr) {
        ultimo = &(*ultimo)->succ;
    }
    NodoLista* vecchio = *ultimo;
    delete vecchio;
    delete *ultimo;
    *ultimo = nullptr;
}
