// A learner's own function: insert a value into a list kept in ascending
// order. The pointer to a link (NodoLista**) walks the succ cells, so that
// inserting at the head needs no case of its own.
//
//   ListaTraccia esempi/inserimento_ordinato.cpp
#include <cstdio>

#include "lista.h"

void inserisciOrdinato(NodoLista*& lista, int valore) {
    NodoLista** collegamento = &lista;
    while (*collegamento != nullptr && (*collegamento)->valore < valore) {
        collegamento = &(*collegamento)->succ;
    }
    NodoLista* nuovo = new NodoLista{valore, *collegamento};
    *collegamento = nuovo;
}

void stampa(NodoLista* lista) {
    for (NodoLista* nodo = lista; nodo != nullptr; nodo = nodo->succ) {
        std::printf("%d ", nodo->valore);
    }
    std::printf("\n");
}

int main() {
    NodoLista* lista;
    InitLista(lista);
    const int valori[] = {5, 2, 8, 1, 5};
    for (const int v : valori) {
        inserisciOrdinato(lista, v);
        stampa(lista);
    }
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
