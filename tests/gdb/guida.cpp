// A driver for the debugger test: builds the lists that the test prints,
// stops in fermati, then empties them.
#include <cstdint>

#include "lista.h"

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

    const bool fermato = fermati(lista);
    svuota(uno);
    svuota(lista);
    svuota(dieci);
    return fermato && liberata != 0 ? 0 : 1;
}
