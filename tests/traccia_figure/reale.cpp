// A learner's program for the tests of a trace's pictures: four nodes
// reversed by recursion, a pointer kept past DelTesta, the rest stranded by
// InitLista.
#include <iostream>

#include "lista.h"

int main() {
    NodoLista* lista = nullptr;
    for (int i = 4; i > 0; --i) {
        InsTesta(lista, i * 10);
    }
    ribaltaRicorsivo(lista);
    NodoLista* vecchio = lista;
    DelTesta(lista);
    InitLista(lista);
    std::cout << (vecchio != nullptr) << '\n';
    return 0;
}
