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
#include <vector>

#include "lista.h"

// One node as a step left it. For a freed node, its value before the step.
struct NodoFoto {
    std::size_t id = 0;  // order of allocation, from 1
    int valore = 0;
    bool nuovo = false;        // the step inserted it
    bool ricollegato = false;  // the step set its succ (a new node, or a rewritten link)
    std::size_t indice = 0;    // its index in the list; for a freed node, the one it had
};

// A link that the step replaced: da's succ designated a, and now designates
// another node. da is 0 for the head variable.
struct Sostituito {
    std::size_t da = 0;
    std::size_t a = 0;
};

// The nodes that InitLista left unreachable, in the order of their chains,
// each from its former head. Only the first few are kept (limite in
// MemoriaFoto); totale counts them all.
struct Persi {
    std::vector<NodoFoto> nodi;
    std::vector<bool> seguito;  // nodi[i]'s succ is a node of the same chain
    std::size_t totale = 0;
};

constexpr std::size_t nessuno = static_cast<std::size_t>(-1);

struct Fotografia {
    std::vector<NodoFoto> collegati;  // the list, from the head
    bool testaCambiata = false;       // the head designates another node than before
    std::vector<NodoFoto> liberati;   // nodes the step freed, in their former list order
    std::size_t lunghezzaPrima = 0;   // the length of the list before the step
    std::vector<Sostituito> sostituiti;
    std::size_t letto = nessuno;   // the index of the node the step read or found
    bool invariato = false;        // no node and no link changed; never in the first
    const Persi* persi = nullptr;  // never null after fotografa; kept by the memory
    bool ciclo = false;  // the walk met a node twice and stopped (never, if the library is right)
};

// What a node was in the previous snapshot, by identity.
struct StatoNodo {
    const NodoLista* indirizzo = nullptr;  // a key only: never read through
    int valore = 0;
    std::size_t succ = 0;   // identity of the next node, 0 for null
    std::size_t visto = 0;  // the number of the last walk that met it in the list
    bool perso = false;     // InitLista left it unreachable
};

// What the snapshots remember from one step to the next.
struct MemoriaFoto {
    std::unordered_map<const NodoLista*, std::size_t> idDi;
    std::vector<StatoNodo> nodi{StatoNodo{}};  // by identity; nodi[0] stands for null
    std::vector<std::size_t> ordine;           // the list of the previous snapshot
    std::size_t perseViste = 0;                // chains of perse walked already
    std::size_t limitePersi = 24;              // unreachable nodes kept for drawing
    Persi persi;                               // they never change: nothing reaches them
    std::size_t passate = 0;                   // walks done
};

// Walks the list from testa once, and each chain of perse not seen before
// once, and tells what changed since the previous call on the same memory.
// perse only grows: the chains already seen stay at the front, in order.
// letto is the node the step read or found, or null. The first call sees
// every node as inserted.
Fotografia fotografa(MemoriaFoto& memoria, const NodoLista* testa,
                     const std::vector<NodoLista*>& perse, const NodoLista* letto = nullptr);

#endif
