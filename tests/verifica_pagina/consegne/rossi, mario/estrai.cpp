#include "lista_mia.h"

// It never moves on: an endless loop on any list that is not empty.
void EstrCoda(NodoLista*& lista, int& valore) {
    NodoLista* p = lista;
    while (p != nullptr) {
        valore = p->valore;
    }
}
