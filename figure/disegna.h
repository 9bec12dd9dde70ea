// The SVG picture of one step. A chain needs no layout engine: the nodes sit
// in list order in rows of a fixed number of slots, and every size is a
// constant, so the picture has the same bytes on every machine, whatever its
// fonts.
//
// The structure is stable for tests and tools: the head is a g of class
// testa; each linked node is a g of class nodo (plus nuovo when the step
// inserted it) with data-id and data-valore, in list order; each arrow
// between two drawn nodes is a g of class collegamento (plus ricollegato when
// the step set it) with data-da and data-a; a freed ghost is a g of class
// liberato and an unreachable node a g of class perso, both with data-id and
// data-valore and neither with nodo; the elision mark is a g of class elisi
// with data-quanti. Other marks the step changed (the head's arrow, a null
// succ, the arrows to and from the elision mark) carry the class cambiato.
#ifndef LISTA_FIGURE_DISEGNA_H
#define LISTA_FIGURE_DISEGNA_H

#include <cstddef>
#include <string>

#include "fotografia.h"

// The caption of a step: which command on which line made it.
struct Didascalia {
    std::size_t passo = 0;  // 0 for the start
    std::size_t riga = 0;   // 0 for the start
    std::string comando;    // as the script has it; any bytes
    std::string risultato;  // the result line, or empty
};

// The picture of foto. A list longer than maxNodi (2 at least; less counts as
// 2) is drawn as its first and last nodes around one elision mark. Ghosts and
// unreachable nodes are drawn up to maxNodi each; past that, maxNodi - 1 of
// them and one mark that counts the rest. With
// conStile the picture carries its colours in a style element, so that it
// stands alone; the page gives them once for every picture instead.
std::string disegnaPasso(const Fotografia& foto, const Didascalia& didascalia, std::size_t maxNodi,
                         bool conStile);

#endif
