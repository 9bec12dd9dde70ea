// esiste that takes the list to be in increasing order, as
// esiste_ordinata.cpp does, and compares by a difference, which overflows:
// the small cases show the order on [1 0], but a list of one node is
// shorter, [INT_MAX] with valore -1.
#include "lista.h"

bool esiste(NodoLista*& lista, int& valore) {
    for (const NodoLista* p = lista; p != nullptr; p = p->succ) {
        const int differenza = p->valore - valore;
        if (differenza == 0) {
            return true;
        }
        if (differenza > 0) {
            return false;
        }
    }
    return false;
}
