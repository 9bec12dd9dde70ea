// InsPos by recursion, counting pos down to 1: a pos of 0 or less never
// reaches 1, so it walks off the end and inserts nothing, and INT_MIN - 1
// overflows on a list of one node.
#include "lista.h"

void InsPos(NodoLista*& lista, int valore, int pos) {
    if (lista == nullptr) {
        return;
    }
    if (pos == 1) {
        lista->succ = new NodoLista{valore, lista->succ};
        return;
    }
    InsPos(lista->succ, valore, pos - 1);
}
