// DelTesta that frees the node with free(), not delete, then reads it: the
// free() is the first mistake, caught at its line before the node goes.
#include <cstdlib>

#include "lista.h"

void DelTesta(NodoLista*& lista) {
    if (lista != nullptr) {
        std::free(lista);
        lista = lista->succ;
    }
}
