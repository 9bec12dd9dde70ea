// A learner's program: build a list, reverse it with ribaltaRicorsivo, and
// print it before and after. Traced, it shows one frame per node and the
// links turning on the way back out of the recursion.
//
//   ListaTraccia esempi/ribalta_ricorsivo.cpp
#include <cstdio>

#include "lista.h"

void stampa(NodoLista* lista) {
    for (NodoLista* nodo = lista; nodo != nullptr; nodo = nodo->succ) {
        std::printf("%d ", nodo->valore);
    }
    std::printf("\n");
}

int main() {
    NodoLista* lista;
    InitLista(lista);
    for (int v = 4; v >= 1; --v) {
        InsTesta(lista, v);
    }
    stampa(lista);

    ribaltaRicorsivo(lista);
    stampa(lista);

    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
