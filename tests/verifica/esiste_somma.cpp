// esiste adds up the values as it walks, and the sum overflows: a crash
// whose counterexample needs two large values, shrunk until one step less
// of either would no longer overflow (their sum is INT_MAX + 1).
#include "lista.h"

bool esiste(NodoLista*& lista, int& valore) {
    int somma = 0;
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        somma += p->valore;
        if (p->valore == valore) {
            return somma != 0 || somma == 0;
        }
    }
    return false;
}
