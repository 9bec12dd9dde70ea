// InsCoda throws on the empty list instead of inserting: the exception is
// the verdict's reason, with its message.
#include <stdexcept>

#include "lista.h"

void InsCoda(NodoLista*& lista, int valore) {
    if (lista == nullptr) {
        throw std::runtime_error("empty list");
    }
    NodoLista* p = lista;
    while (p->succ != nullptr) {
        p = p->succ;
    }
    p->succ = new NodoLista{valore, nullptr};
}
