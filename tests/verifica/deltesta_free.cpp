// DelTesta that frees the node with free(), not delete, then reads it: the
// sanitizer tells of the read, and nothing is known of what the node held.
#include <cstdlib>

#include "lista.h"

void DelTesta(NodoLista*& lista) {
    if (lista != nullptr) {
        std::free(lista);
        lista = lista->succ;
    }
}
