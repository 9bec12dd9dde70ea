// InsCoda that never sets the new node's succ: the list ends in garbage.
#include "lista.h"

void InsCoda(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista;
    nuovo->valore = valore;
    if (lista == nullptr) {
        lista = nuovo;
        return;
    }
    NodoLista* p = lista;
    while (p->succ != nullptr) {
        p = p->succ;
    }
    p->succ = nuovo;
}
