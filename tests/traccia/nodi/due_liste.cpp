// Two lists in one program, of two node types, one of them in an array of heads.
#include "lista.h"

struct Nodo {
    int val;
    Nodo* next;
};

int main() {
    Nodo* pari = nullptr;
    Nodo* teste[2] = {nullptr, nullptr};
    NodoLista* dispari;
    InitLista(dispari);
    for (int v = 1; v <= 4; ++v) {
        if (v % 2 == 0) {
            pari = new Nodo{v, pari};
            teste[v / 2 - 1] = pari;
        } else {
            InsTesta(dispari, v);
        }
    }
    int ultimo = teste[1]->val;
    while (pari != nullptr) {
        Nodo* via = pari;
        pari = pari->next;
        delete via;
    }
    while (dispari != nullptr) {
        DelTesta(dispari);
    }
    return ultimo == 4 ? 0 : 1;
}
