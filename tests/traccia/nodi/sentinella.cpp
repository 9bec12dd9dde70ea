// The merge of two sorted lists through a dummy head on the stack.
#include "lista.h"

// Relinks the existing nodes without allocating any; on equal values the node from a goes first,
// because of <=. The dummy dies with the call, so its succ is returned, which is null when both
// lists are empty.
NodoLista* fondi(NodoLista* a, NodoLista* b) {
    NodoLista testa;
    NodoLista* coda = &testa;
    while (a != nullptr && b != nullptr) {
        if (a->valore <= b->valore) {
            coda->succ = a;
            a = a->succ;
        } else {
            coda->succ = b;
            b = b->succ;
        }
        coda = coda->succ;
    }
    coda->succ = a != nullptr ? a : b;
    return testa.succ;
}

int main() {
    NodoLista* a;
    NodoLista* b;
    InitLista(a);
    InitLista(b);
    InsTesta(a, 5);
    InsTesta(a, 1);
    InsTesta(b, 4);
    InsTesta(b, 2);
    NodoLista* tutti = fondi(a, b);
    while (tutti != nullptr) {
        DelTesta(tutti);
    }
    return 0;
}
