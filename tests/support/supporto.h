// Small helpers shared by the tests: build a list from values, read it back,
// take the identity of its nodes, and free it.
#ifndef LISTA_TEST_SUPPORTO_H
#define LISTA_TEST_SUPPORTO_H

#include <cstddef>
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

// Walks stop after this many nodes, so that a list that a fault has closed
// into a cycle shows up as an overlong result instead of a hang.
constexpr std::size_t limiteNodi = 1u << 20;

// The values from head to tail.
inline std::vector<int> valoriDi(const NodoLista* lista) {
    std::vector<int> valori;
    for (; lista != nullptr && valori.size() < limiteNodi; lista = lista->succ) {
        valori.push_back(lista->valore);
    }
    return valori;
}

// The nodes from head to tail, to check that an operation relinked the same
// nodes rather than making new ones.
inline std::vector<const NodoLista*> nodiDi(const NodoLista* lista) {
    std::vector<const NodoLista*> nodi;
    for (; lista != nullptr && nodi.size() < limiteNodi; lista = lista->succ) {
        nodi.push_back(lista);
    }
    return nodi;
}

inline void libera(NodoLista*& lista) {
    while (lista != nullptr) {
        DelTesta(lista);
    }
}

#endif
