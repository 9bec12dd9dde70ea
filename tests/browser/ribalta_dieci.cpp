// The browser test's deep recursion: ribaltaRicorsivo on a list of 10
// nodes, ten frames deep at its deepest step, as esempi/ribalta_ricorsivo.cpp
// does on 4.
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
    for (int v = 10; v >= 1; --v) {
        InsTesta(lista, v);
    }
    ribaltaRicorsivo(lista);
    stampa(lista);
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
