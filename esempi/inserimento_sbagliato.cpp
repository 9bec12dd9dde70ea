// A learner's program with a typical mistake: inserting after the first
// node, it never links the new node to the rest of the list, and then cuts
// the rest off. Traced, the nodes after the first turn "lost" at the line
// that cut them off, and the output shows the list two nodes long.
//
//   ListaTraccia esempi/inserimento_sbagliato.cpp
#include <cstdio>

#include "lista.h"

// Meant to insert valore at index 1. The right order is
//   nuovo->succ = lista->succ;
//   lista->succ = nuovo;
void inserisciDopoLaTesta(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista;
    nuovo->valore = valore;
    nuovo->succ = nullptr;  // the mistake: the rest is never linked to nuovo
    lista->succ = nuovo;    // and here it is cut off: 2, 3 and 4 are lost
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
    for (int v = 1; v <= 4; ++v) {
        InsCoda(lista, v);
    }
    stampa(lista);

    inserisciDopoLaTesta(lista, 9);
    stampa(lista);  // 1 9, not 1 9 2 3 4

    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
