// esiste by recursion, with a large buffer in each call: on a list of a few
// hundred nodes the stack runs out.
#include "lista.h"

bool esiste(NodoLista*& lista, int& valore) {
    if (lista == nullptr) {
        return false;
    }
    volatile char appunti[16384];
    appunti[0] = 1;
    return lista->valore == valore || (appunti[0] == 1 && esiste(lista->succ, valore));
}
