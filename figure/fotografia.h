// The snapshot of one step: the list as the library left it, compared with
// the snapshot of the step before, to tell what the step changed. It reads
// the nodes through their links and never changes them.
//
// Each node gets an identity, its number in order of allocation from 1,
// never reused in a run: the first time a walk meets an address, it is a node
// the step inserted, and it gets the next number. The memory maps addresses
// to identities; a freed node leaves the map in the step that finds it gone,
// before the shell can run another command, so that a new node at the same
// address gets a new number. No command both frees and allocates.
#ifndef LISTA_FIGURE_FOTOGRAFIA_H
#define LISTA_FIGURE_FOTOGRAFIA_H

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lista.h"

// One node as a step left it. For a freed node, its value before the step.
struct NodoFoto {
    std::size_t id = 0;  // order of allocation, from 1
    int valore = 0;
    bool nuovo = false;        // the step inserted it
    bool ricollegato = false;  // the step set its succ (a new node, or a rewritten link)
};

struct Fotografia {
    std::vector<NodoFoto> collegati;           // the list, from the head
    bool testaCambiata = false;                // the head designates another node than before
    std::vector<NodoFoto> liberati;            // nodes the step freed, in their former list order
    std::vector<std::vector<NodoFoto>> persi;  // unreachable chains, each from its former head
    bool ciclo = false;  // the walk met a node twice and stopped (never, if the library is right)
};

// What a node was in the previous snapshot, by identity.
struct StatoNodo {
    const NodoLista* indirizzo = nullptr;  // a key only: never read through
    int valore = 0;
    std::size_t succ = 0;   // identity of the next node, 0 for null
    std::size_t visto = 0;  // the number of the last walk that met it in the list
};

// What the snapshots remember from one step to the next.
struct MemoriaFoto {
    std::unordered_map<const NodoLista*, std::size_t> idDi;
    std::vector<StatoNodo> nodi{StatoNodo{}};  // by identity; nodi[0] stands for null
    std::vector<std::size_t> ordine;           // the list of the previous snapshot
    std::unordered_set<const NodoLista*> testePerse;
    std::vector<std::vector<NodoFoto>> persi;  // never change: nothing reaches them
    std::size_t passate = 0;                   // walks done
};

// Walks the list from testa once, and each chain of perse not seen before
// once, and tells what changed since the previous call on the same memory.
// The first call sees every node as inserted.
Fotografia fotografa(MemoriaFoto& memoria, const NodoLista* testa,
                     const std::vector<NodoLista*>& perse);

#endif
