// DelTesta that unlinks the node and frees it with free(), not delete: the
// call itself reads nothing freed, and the free() is the mistake.
#include <cstdlib>

#include "lista.h"

void DelTesta(NodoLista*& lista) {
    if (lista != nullptr) {
        NodoLista* via = lista;
        lista = lista->succ;
        std::free(via);
    }
}
