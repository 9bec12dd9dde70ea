// InsCoda adds up the values on its way to the tail, valore included (left
// over from a sum), and the sum overflows: the simplest case is a node that
// holds the value it inserts, 2^30, a value equal to another and outside the
// small cases' 0, 1 and 2.
#include "lista.h"

void InsCoda(NodoLista*& lista, int valore) {
    int totale = valore;
    NodoLista** ultimo = &lista;
    while (*ultimo != nullptr) {
        totale += (*ultimo)->valore;
        ultimo = &(*ultimo)->succ;
    }
    *ultimo = new NodoLista{valore, nullptr};
    static_cast<void>(totale);
}
