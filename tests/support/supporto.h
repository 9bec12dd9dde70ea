// Small helpers shared by the tests: build a list from values, read it back,
// take the identity of its nodes, and free it. Those that walk a list stop
// at a bound, so that a cycle fails instead of hanging.
#ifndef LISTA_TEST_SUPPORTO_H
#define LISTA_TEST_SUPPORTO_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lista.h"

// A new list holding the values in order, built with InsTesta only.
inline NodoLista* costruisci(const std::vector<int>& valori) {
    NodoLista* lista = nullptr;
    for (auto it = valori.rbegin(); it != valori.rend(); ++it) {
        InsTesta(lista, *it);
    }
    return lista;
}

// Walks stop after this many nodes: a list that a fault has closed into a
// cycle would otherwise keep them going for ever. Reaching the bound ends the
// program with a message, which fails the test (or the fuzz input) that met
// the cycle, at once and without a flood of output.
constexpr std::size_t limiteNodi = 1u << 20;

[[noreturn]] inline void fermaSuCiclo(const char* chi) {
    static_cast<void>(std::fprintf(stderr, "%s: more than %zu nodes, so the list has a cycle\n",
                                   chi, limiteNodi));
    std::abort();
}

// The number of nodes. Allocates nothing, so that it can run where the
// allocations are being counted.
inline std::size_t lunghezzaDi(const NodoLista* lista) {
    std::size_t n = 0;
    for (; lista != nullptr; lista = lista->succ) {
        if (n == limiteNodi) {
            fermaSuCiclo("lunghezzaDi");
        }
        ++n;
    }
    return n;
}

// The nodes from head to tail, to check that an operation relinked the same
// nodes rather than making new ones.
inline std::vector<const NodoLista*> nodiDi(const NodoLista* lista) {
    std::vector<const NodoLista*> nodi;
    for (; lista != nullptr; lista = lista->succ) {
        if (nodi.size() == limiteNodi) {
            fermaSuCiclo("nodiDi");
        }
        nodi.push_back(lista);
    }
    return nodi;
}

// The values from head to tail.
inline std::vector<int> valoriDi(const NodoLista* lista) {
    std::vector<int> valori;
    for (; lista != nullptr; lista = lista->succ) {
        if (valori.size() == limiteNodi) {
            fermaSuCiclo("valoriDi");
        }
        valori.push_back(lista->valore);
    }
    return valori;
}

// Frees every node with DelTesta, and only those: the list is walked first,
// so that a cycle stops the program before any node is freed twice.
inline void libera(NodoLista*& lista) {
    const std::size_t n = lunghezzaDi(lista);
    for (std::size_t i = 0; i < n; ++i) {
        DelTesta(lista);
    }
    if (lista != nullptr) {
        static_cast<void>(
            std::fprintf(stderr, "libera: %zu DelTesta calls left the list non-empty\n", n));
        std::abort();
    }
}

#endif
