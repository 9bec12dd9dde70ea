// A trace step in words: the sentence that says what the step did, built
// from what changed since the step before; the sentence for a whole call
// into the library, for a page that hides the library's lines; and the
// summary of the run at its end. Each is HTML text (names in code
// elements); the pictures take it as plain text for their desc.
#ifndef LISTA_FIGURE_FRASE_TRACCIA_H
#define LISTA_FIGURE_FRASE_TRACCIA_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "dati_traccia.h"
#include "interroga_traccia.h"
#include "nodi_passi.h"

// What the call that returned at passo gave, as a learner reads it: a
// pointer as the node it designates, "#1 (value 4)", or "null", when a
// variable of passo or of prima (the step before, or null) holds the same
// address; anything else as gdb gave it.
std::string ritornoLeggibile(const PassoTraccia& passo, const PassoTraccia* prima);
// The same, with passo's nodes as memoria follows them.
std::string ritornoLeggibile(const PassoTraccia& passo, const PassoTraccia* prima,
                             const NodiPassi& memoria);

// What the summary tells of each node, gathered step by step: the
// program's own line that made it (its new, or its call that made it in the
// library), and the program's line whose run lost it, while it stays lost.
struct StoriaNodi {
    std::unordered_map<std::size_t, PostoTraccia> fatto;
    std::unordered_map<std::size_t, PostoTraccia> perso;
    std::unordered_map<std::size_t, PostoTraccia> liberato;  // the program's line that freed it
    std::vector<std::string> errori;  // each memory error of the run, in words, in order
};

// The sentence of passo, from what changed since prima (null for the first
// step): HTML of class frase.
// storia, when given, places a freed node at the program's line that freed
// it. seguiti, when given, holds the nodes of passo and prima (nodi_passi.h)
// and the steps' own nodes are not read; else both steps hold every node.
std::string fraseDelPasso(const Traccia& intestazione, const PassoTraccia& passo,
                          const PassoTraccia* prima, const StoriaNodi* storia = nullptr,
                          const NodiPassi* seguiti = nullptr);

// A call from the program into the library, while it runs.
struct PiegaLibreria {
    bool inLibreria = false;          // a call into the library runs
    PassoTraccia primaDellaChiamata;  // the program's step that made it
    std::string chiamata;             // its call, as the program's line writes it
    std::string funzioneChiamata;
    std::size_t erroriPrima = 0;  // how many of the run's memory errors came before it
};

// Follows the calls from the program (whose header is intestazione) into
// the library: on the first step back in the program's code after one, the
// sentence for the whole call (HTML of class frase), else empty. storia,
// when given (brought up to passo first), gives the memory errors the call
// made, which the sentence then says first. seguiti as for fraseDelPasso,
// whose segno (segnaPrima) is put at the step before each call as it
// begins.
std::string seguiLibreria(PiegaLibreria& piega, const Traccia& intestazione,
                          const PassoTraccia& passo, const PassoTraccia* prima,
                          const StoriaNodi* storia = nullptr, const NodiPassi* seguiti = nullptr);

// Adds what passo tells (prima: the step before, or null) to storia.
void seguiStoria(StoriaNodi& storia, const Traccia& intestazione, const PassoTraccia& passo,
                 const PassoTraccia* prima, const NodiPassi* seguiti = nullptr);

// The summary of the run after its last step, ultimo: HTML of class
// riepilogo. A crash first, with its cause when the line shows it (the
// pointer it went through and what that held); every memory error, each
// with its line, pointer and node; then the nodes lost during
// the run, each with the line that lost it; the nodes still reachable but
// never freed; the pointers left on freed nodes; how the program ended. A
// node is placed at the program's own line, never at the library's.
std::string riepilogoDi(const Traccia& intestazione, const PassoTraccia& ultimo,
                        const FineTraccia& fine, const StoriaNodi& storia);

// HTML text as plain text: without its tags, with its character references
// read back.
std::string testoSemplice(const std::string& html);

#endif
