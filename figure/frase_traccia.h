// A trace step in words: the sentence that says what the step did, built
// from what changed since the step before; the sentence for a whole call
// into the library, for a page that hides the library's lines; and the
// summary of the run at its end. Each is HTML text (names in code
// elements); the pictures take it as plain text for their desc.
#ifndef LISTA_FIGURE_FRASE_TRACCIA_H
#define LISTA_FIGURE_FRASE_TRACCIA_H

#include <string>
#include <vector>

#include "traccia.h"

// The frames a step's arrows leave from: its pila, innermost first, then the
// globals' pseudo-frame when it has one.
std::vector<const CorniceTraccia*> corniciDi(const PassoTraccia& passo);

// The frame of the step at daFuori frames from the outermost, or null when
// the trace left it out or there is none.
const CorniceTraccia* corniceDaFuori(const PassoTraccia& passo, std::size_t daFuori);

// A frame's level: 0 for the innermost, counting the frames the trace left
// out of a deep stack.
std::size_t livelloDi(const PassoTraccia& passo, std::size_t i);

// The first pointer variable of the outermost frame: the list as the
// program holds it; null when it has none.
const VariabileTraccia* testaDi(const PassoTraccia& passo);

// The ids of the list from testaDi, in order, each once, without freed nodes.
std::vector<std::size_t> ordineLista(const PassoTraccia& passo);

// What the call that returned at passo gave, as a learner reads it: a
// pointer as the node it designates, "#1 (value 4)", or "null", when a
// variable of passo or of prima (the step before, or null) holds the same
// address; anything else as gdb gave it.
std::string ritornoLeggibile(const PassoTraccia& passo, const PassoTraccia* prima);

// The sentence of passo, from what changed since prima (null for the first
// step): HTML of class frase.
std::string fraseDelPasso(const Traccia& intestazione, const PassoTraccia& passo,
                          const PassoTraccia* prima);

// Follows the calls from the program into the library: on the first step
// back in the program's code after one, the sentence for the whole call
// (HTML of class frase), else empty.
std::string seguiLibreria(DisegnoTraccia& disegno, const PassoTraccia& passo,
                          const PassoTraccia* prima);

// The summary of the run after its last step, ultimo: HTML of class
// riepilogo.
std::string riepilogoDi(const Traccia& intestazione, const PassoTraccia& ultimo,
                        const FineTraccia& fine);

// HTML text as plain text: without its tags, with its character references
// read back.
std::string testoSemplice(const std::string& html);

#endif
