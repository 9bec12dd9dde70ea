// DelTesta that reads the node after freeing it.
#include "lista.h"

void DelTesta(NodoLista*& lista) {
    if (lista != nullptr) {
        delete lista;
        lista = lista->succ;
    }
}
