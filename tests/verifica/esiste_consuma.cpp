// esiste that walks with the caller's head itself.
#include "lista.h"

bool esiste(NodoLista*& lista, int& valore) {
    while (lista != nullptr && lista->valore != valore) {
        lista = lista->succ;
    }
    return lista != nullptr;
}
