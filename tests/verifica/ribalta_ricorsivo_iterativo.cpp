// A right ribaltaRicorsivo that is not recursive at all: a loop, under the
// recursive variant's name, returning the reference it was given.
#include "lista.h"

NodoLista*& ribaltaRicorsivo(NodoLista*& lista) {
    NodoLista* rovesciata = nullptr;
    while (lista != nullptr) {
        NodoLista* resto = lista->succ;
        lista->succ = rovesciata;
        rovesciata = lista;
        lista = resto;
    }
    lista = rovesciata;
    return lista;
}
