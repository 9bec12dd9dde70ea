// A driver for the debugger test: builds the lists that the test prints,
// stops in fermati, then empties them.
#include <cstdint>

#include "lista.h"

// A learner's own node types: one value, several values, two links.
struct Nodo {
    int val;
    Nodo* next;
};

struct Coppia {
    int chiave;
    double peso;
    Coppia* succ;
};

struct DNodo {
    int v;
    DNodo* prev;
    DNodo* next;
};

// The test stops here, with every list built. The parameter is a reference to
// a head, as in the library's own functions.
bool fermati(NodoLista*& lista) { return lista != nullptr; }

void svuota(NodoLista*& lista) {
    while (lista != nullptr) {
        DelTesta(lista);
    }
}

int main() {
    NodoLista* vuota;
    InitLista(vuota);
    NodoLista* uno;
    InitLista(uno);
    InsTesta(uno, 7);
    NodoLista* lista;
    InitLista(lista);
    for (int v = 1; v <= 3; ++v) {
        InsTesta(lista, v);
    }
    NodoLista* dieci;
    InitLista(dieci);
    for (int v = 10; v >= 1; --v) {
        InsTesta(dieci, v);
    }
    // The address of a node already freed, as a stale pointer would hold it.
    NodoLista* breve;
    InitLista(breve);
    InsTesta(breve, 5);
    InsTesta(breve, 6);
    const auto liberata = reinterpret_cast<std::uintptr_t>(breve);
    svuota(breve);

    Nodo terzo{3, nullptr};
    Nodo secondo{2, &terzo};
    Nodo* mio = new Nodo{1, &secondo};
    Coppia ultima{2, 1.5, nullptr};
    Coppia prima{1, 0.5, &ultima};
    Coppia* coppie = &prima;
    DNodo d3{3, nullptr, nullptr};
    DNodo d2{2, nullptr, &d3};
    DNodo d1{1, nullptr, &d2};
    d3.prev = &d2;
    d2.prev = &d1;
    DNodo* testa = &d1;
    DNodo* coda = &d3;

    const bool fermato = fermati(lista) && mio != nullptr && coppie != nullptr &&
                         testa != nullptr && coda != nullptr;
    delete mio;
    svuota(uno);
    svuota(lista);
    svuota(dieci);
    return fermato && liberata != 0 ? 0 : 1;
}
