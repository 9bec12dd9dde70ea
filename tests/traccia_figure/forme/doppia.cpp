/*
 * Appends three nodes to a doubly linked list, then turns the middle node's prev towards the tail.
 * The freeing loop follows only next, so it still reaches every node.
 */
#include <iostream>
#include <string>

struct DNodo {
    int v;
    DNodo* prev;
    DNodo* next;
};

struct DLista {
    DNodo* testa;
    DNodo* coda;
};

void aggiungi(DLista& l, int v) {
    DNodo* n = new DNodo{v, l.coda, nullptr};
    if (l.coda != nullptr) {
        l.coda->next = n;
    } else {
        l.testa = n;
    }
    l.coda = n;
}

int main() {
    DLista l{nullptr, nullptr};
    for (int i = 1; i <= 3; ++i) aggiungi(l, i);
    l.testa->next->prev = l.coda;
    while (l.testa != nullptr) {
        DNodo* via = l.testa;
        l.testa = l.testa->next;
        delete via;
    }
    return 0;
}
