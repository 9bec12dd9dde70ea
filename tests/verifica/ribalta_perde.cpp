// ribaltaIterativo that moves on through the link it has just rewritten, and
// so loses the rest of the list.
#include "lista.h"

void ribaltaIterativo(NodoLista*& lista) {
    NodoLista* precedente = nullptr;
    NodoLista* corrente = lista;
    while (corrente != nullptr) {
        corrente->succ = precedente;
        precedente = corrente;
        corrente = corrente->succ;
    }
    lista = precedente;
}
