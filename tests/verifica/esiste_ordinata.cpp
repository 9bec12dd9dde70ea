// esiste that takes the list to be in increasing order: it stops at the
// first value larger than the one it looks for.
#include "lista.h"

bool esiste(NodoLista*& lista, int& valore) {
    for (const NodoLista* p = lista; p != nullptr && p->valore <= valore; p = p->succ) {
        if (p->valore == valore) {
            return true;
        }
    }
    return false;
}
