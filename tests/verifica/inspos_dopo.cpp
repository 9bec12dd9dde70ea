// InsPos one place too far: it walks pos steps instead of pos - 1.
#include "lista.h"

void InsPos(NodoLista*& lista, int valore, int pos) {
    NodoLista* cursore = lista;
    for (int i = 0; i < pos && cursore != nullptr; ++i) {
        cursore = cursore->succ;
    }
    if (cursore == nullptr) {
        return;
    }
    cursore->succ = new NodoLista{valore, cursore->succ};
}
