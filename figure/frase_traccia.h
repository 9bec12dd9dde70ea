// A trace step in words: the sentence that says what the step did, built
// from what changed since the step before; the sentence for a whole call
// into the library, for a page that hides the library's lines; and the
// summary of the run at its end. Each is HTML text (names in code
// elements); the pictures take it as plain text for their desc.
#ifndef LISTA_FIGURE_FRASE_TRACCIA_H
#define LISTA_FIGURE_FRASE_TRACCIA_H

#include <string>
#include <vector>

#include "dati_traccia.h"
#include "interroga_traccia.h"

// What the call that returned at passo gave, as a learner reads it: a
// pointer as the node it designates, "#1 (value 4)", or "null", when a
// variable of passo or of prima (the step before, or null) holds the same
// address; anything else as gdb gave it.
std::string ritornoLeggibile(const PassoTraccia& passo, const PassoTraccia* prima);

// The sentence of passo, from what changed since prima (null for the first
// step): HTML of class frase.
std::string fraseDelPasso(const Traccia& intestazione, const PassoTraccia& passo,
                          const PassoTraccia* prima);

// A call from the program into the library, while it runs.
struct PiegaLibreria {
    bool inLibreria = false;          // a call into the library runs
    PassoTraccia primaDellaChiamata;  // the program's step that made it
    std::string chiamata;             // its call, as the program's line writes it
    std::string funzioneChiamata;
};

// Follows the calls from the program (whose header is intestazione) into
// the library: on the first step back in the program's code after one, the
// sentence for the whole call (HTML of class frase), else empty.
std::string seguiLibreria(PiegaLibreria& piega, const Traccia& intestazione,
                          const PassoTraccia& passo, const PassoTraccia* prima);

// The summary of the run after its last step, ultimo: HTML of class
// riepilogo.
std::string riepilogoDi(const Traccia& intestazione, const PassoTraccia& ultimo,
                        const FineTraccia& fine);

// HTML text as plain text: without its tags, with its character references
// read back.
std::string testoSemplice(const std::string& html);

#endif
