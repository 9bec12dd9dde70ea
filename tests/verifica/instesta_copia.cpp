// InsTesta that builds a copy of the list behind the new value.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    NodoLista* testa = new NodoLista{valore, nullptr};
    NodoLista* ultimo = testa;
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        ultimo->succ = new NodoLista{p->valore, nullptr};
        ultimo = ultimo->succ;
    }
    lista = testa;
}
