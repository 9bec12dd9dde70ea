// ribaltaIterativo that leaves the former first node linked to the second:
// the list closes into a cycle.
#include "lista.h"

void ribaltaIterativo(NodoLista*& lista) {
    if (lista == nullptr || lista->succ == nullptr) {
        return;
    }
    NodoLista* precedente = lista;
    NodoLista* corrente = lista->succ;
    while (corrente != nullptr) {
        NodoLista* successivo = corrente->succ;
        corrente->succ = precedente;
        precedente = corrente;
        corrente = successivo;
    }
    lista = precedente;
}
