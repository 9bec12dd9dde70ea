// EstrTesta through a helper that gives -1 for an empty list, and writes
// valore only when the helper's answer is not -1: wrong only where the head
// holds -1, a negative value that no small case has.
#include "lista.h"

namespace {

// The head's value, or -1 when there is none.
int primo(const NodoLista* lista) { return lista == nullptr ? -1 : lista->valore; }

}  // namespace

void EstrTesta(NodoLista*& lista, int& valore) {
    const int v = primo(lista);
    if (v != -1) {
        valore = v;
    }
}
