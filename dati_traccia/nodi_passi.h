// The nodes of a trace followed a step at a time, as the trace gives them:
// a step records only the nodes that changed. NodiPassi keeps every node of
// the step just taken, the nodes as they were at the step before it and at
// one step marked earlier, and who points to whom; each step costs what it
// changed. So the pictures and the sentences, which ask what a step changed,
// which freed nodes a link still reaches, and what the list looked like
// before a call, are answered without walking every node at every step.
#ifndef LISTA_NODI_PASSI_H
#define LISTA_NODI_PASSI_H

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "dati_traccia.h"
#include "interroga_traccia.h"

// The nodes of an earlier step, seen from the step just taken: all of them
// by id, and the record then of each node that changed since (none: it did
// not exist then), in order of id. A node not in copie is as it is now.
struct VistaNodi {
    PerId perId;
    std::map<std::size_t, std::optional<NodoTraccia>> copie;
};

struct NodiPassi {
    std::map<std::size_t, NodoTraccia> nodi;  // every node of the step just taken, by id
    PerId ora;                                // the same, for the queries of interroga_traccia.h
    VistaNodi prima;                          // the step before it (none before the first)
    VistaNodi segno;                          // the step segnaPrima marked
    std::set<std::size_t> vivi;               // the nodes not freed
    // For each node, the nodes whose links point to it, each with how many
    // of its links do; and how many links of nodes not freed do.
    std::unordered_map<std::size_t, std::map<std::size_t, std::size_t>> entranti;
    std::unordered_map<std::size_t, std::size_t> entrantiVivi;
    std::set<std::size_t> pendenti;  // the freed nodes that a link of a node not freed reaches
    // For each address a link holds, the nodes the links holding it point
    // to, each with how many do.
    std::unordered_map<std::string, std::map<std::size_t, std::size_t>> indirizzi;
};

// The next step: its nodes are those of the step before, with registrati
// (each node's whole record, new or changed) in place of theirs and the
// nodes of ids rimossi gone. A record equal to the one kept changes nothing.
void avanzaNodi(NodiPassi& memoria, std::vector<NodoTraccia>& registrati,
                const std::vector<std::size_t>& rimossi);

// The next step from every one of its nodes (a step read whole): the same,
// from what differs.
void avanzaNodiInteri(NodiPassi& memoria, const std::vector<NodoTraccia>& nodi);

// Marks the step before the one just taken: segno sees it from now on.
void segnaPrima(NodiPassi& memoria);

// The node of that id in vista as it is there, or null.
inline const NodoTraccia* trovaIn(const VistaNodi& vista, std::size_t id) {
    return trova(vista.perId, id);
}

// Every node of the step just taken, in order of id, as a step read whole
// holds them.
std::vector<NodoTraccia> tuttiINodi(const NodiPassi& memoria);

#endif
