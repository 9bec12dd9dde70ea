// The SVG picture of one step. A chain needs no layout engine: the nodes sit
// in list order in rows of a fixed number of slots, and every size follows
// from the widest value drawn, at a fixed width per character, so that the
// picture has the same bytes on every machine, whatever its fonts, and no
// value is squeezed or spills out of its cell.
//
// The structure is stable for tests and tools: the head is a g of class
// testa; each linked node is a g of class nodo (plus nuovo when the step
// inserted it, letto when the step read or found it) with data-id,
// data-valore and data-indice, in list order; each arrow between two drawn
// nodes is a g of class collegamento (plus ricollegato when the step set it)
// with data-da and data-a; a link the step replaced is a g of class
// sostituito with data-da and data-a (data-da "lista" for the head); a freed
// ghost is a g of class liberato and an unreachable node a g of class perso,
// both with data-id and data-valore and neither with nodo; the elision mark
// is a g of class elisi with data-quanti; the variable valore is a g of class
// valore with data-valore. Other marks the step changed (the head's arrow, a
// null succ, the arrows to and from the elision mark, valore) carry the class
// cambiato. The root svg has class invariato when the step changed no node
// and no link; the producer's note is a text of class nota; the desc says in
// words what the picture shows.
#ifndef LISTA_FIGURE_DISEGNA_H
#define LISTA_FIGURE_DISEGNA_H

#include <cstddef>
#include <string>
#include <vector>

#include "fotografia.h"
#include "legenda.h"

// The caption of a step: which command on which line made it, and what the
// producer has to say about it.
struct Didascalia {
    std::size_t passo = 0;   // 0 for the start
    std::size_t riga = 0;    // 0 for the start
    std::string comando;     // as the script has it; any bytes
    std::string risultato;   // the result line, or empty
    std::string nota;        // a note for the learner, or empty; any bytes
    bool conValore = false;  // the variable valore is drawn beside lista
    int valore = 0;
    bool valoreCambiato = false;
};

// Which nodes of a list of lunghezza nodes a picture draws: the first
// primi, then, when nascosti > 0 (2 at least), one mark for the nascosti
// nodes after them, then the rest. Drawn whole up to maxNodi + 1 nodes.
struct Taglio {
    std::size_t primi = 0;
    std::size_t nascosti = 0;
};
Taglio taglio(std::size_t lunghezza, std::size_t maxNodi);

// The picture of foto, standing alone: it carries its colours in a style
// element, the same bytes as the page's. A list longer than maxNodi + 1 (2
// at least; less counts as 2) is drawn as its first and last nodes around
// one elision mark, which so hides 2 nodes at least. Ghosts and unreachable
// nodes are drawn up to maxNodi each; past that, maxNodi - 1 of them and one
// mark that counts the rest.
std::string disegnaPasso(const Fotografia& foto, const Didascalia& didascalia, std::size_t maxNodi);

// The legend of every mark these pictures use, each drawn by this code; a
// node's link named collegamento ("succ", NodoLista's; "its link", for a
// trace of any node type).
std::vector<VoceLegenda> legendaPasso(const std::string& collegamento = "succ");

#endif
