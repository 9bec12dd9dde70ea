// InsCoda that never sets the new node's succ, then walks the list to count
// its nodes: the walk follows whatever the allocator left in succ, and the
// program stops on a segfault.
#include "lista.h"

void InsCoda(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista;
    nuovo->valore = valore;
    NodoLista** fine = &lista;
    while (*fine != nullptr) {
        fine = &(*fine)->succ;
    }
    *fine = nuovo;
    int contati = 0;
    for (const NodoLista* p = lista; p != nullptr; p = p->succ) {
        ++contati;
    }
    (void)contati;
}
