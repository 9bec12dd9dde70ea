// The pictures of a whole trace of a program, line by line: its records
// (dati_traccia/dati_traccia.h, which ListaTraccia reads from its JSON
// lines) drawn one SVG picture a step, for the page that steps through them
// (pagine/traccia_pagina.h).
//
// The picture of a step draws the nodes as the pictures of ListaShell do, and
// beside them the frames as a column of boxes, the outermost at the top and
// the innermost, marked current, at the bottom. Its structure is stable for
// tests and tools, besides the classes of the nodes (nodo with data-id,
// data-valore and data-indice, perso, liberato; each a g placed by its
// transform): each frame is a g of class cornice with data-funzione and
// data-livello (0 for the innermost); each variable a g of class variabile
// with data-nome, inside its frame; each pointer's arrow a g of class
// puntatore with data-da (the variable's name), data-livello (its frame's)
// and data-a (a node's id, or nullo), plus pendente when the node is freed; a
// reference's arrow a g of class riferimento with data-da, data-livello and
// data-a (the variable, as FUNCTION.NAME, or succ-ID for a node's link); and
// a freed ghost that a pointer still reaches a g of class liberato with
// data-id. doc/traccia-figure.md says more.
#ifndef LISTA_FIGURE_TRACCIA_H
#define LISTA_FIGURE_TRACCIA_H

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "dati_traccia.h"
#include "frase_traccia.h"
#include "interroga_traccia.h"
#include "legenda.h"
#include "nodi_passi.h"

// The sizes that every picture of one trace shares, from its widest texts
// and its largest step: measured over every step before any is drawn, so
// that the pictures of one page line up.
struct MisuraCampo {
    std::string nome;
    long punti = 0;  // code points of its widest text (a value member's)
    bool collegamento = false;
};
struct MisureTraccia {
    long nome = 4;  // of the widest variable name
    long valore = 1;
    long testata = 8;  // of the widest frame header
    long posti = 1;    // of the most nodes in a step
    bool conPuntatori = false;
    std::map<std::string, std::vector<MisuraCampo>> tipi;  // each node type's members
};

// Widens misure to hold passo. A step read for its changes is measured by
// them, as each record of a node is in the step that made it.
void misuraPasso(MisureTraccia& misure, const PassoTraccia& passo);

// One step drawn: its SVG picture; the sentence that says what the step did,
// HTML of class frase; and, on the first step back in the program's own code
// after a call into the library, the sentence for the whole call (piegata)
// and the picture marked with what the whole call did (svgPiegata: new
// nodes, ghosts, links and variables set since the program's step before
// the call), else both empty.
struct PassoDisegnato {
    std::string svg;
    std::string frase;
    std::string piegata;
    std::string svgPiegata;
};

// What the drawing carries from one step to the next, so that a trace is
// drawn a step at a time as it is read, each step at a cost that grows with
// what it changed and what its picture draws, not with every node: the
// nodes (kept from what each step changed), the layout of the first maxNodi
// slots while one call from the outermost frame runs, the step before, and
// the state before the library call that runs.
struct DisegnoTraccia {
    const Traccia* intestazione = nullptr;  // its programma and sorgenti
    MisureTraccia misure;
    std::size_t maxNodi = 24;
    bool conStile = false;
    std::size_t disegnati = 0;  // steps drawn so far
    NodiPassi memoria;          // the nodes of the step drawn last, and of the steps before
    // Node id -> slot, in this group, for the slots drawn: a node without
    // one, not freed (or a freed one drawn), stands behind the mark of the
    // hidden ones, as every node placed once the first maxNodi are taken.
    std::unordered_map<std::size_t, long> posto;
    long posti = 0;          // slots taken in this group, up to maxNodi
    PassoTraccia prima;      // the step before, once one is drawn
    PiegaLibreria libreria;  // the call into the library that runs
    StoriaNodi storia;       // where each node was made, and lost
    Avanti avanti;           // each node type's forward link, once seen
};

// Begins drawing a trace whose header is intestazione (kept by address),
// with sizes measured over all its steps. maxNodi: slots drawn before the
// rest are counted by one mark (at least 2); conStile: each picture carries
// its style, for a picture on its own.
void iniziaDisegno(DisegnoTraccia& disegno, const Traccia& intestazione,
                   const MisureTraccia& misure, std::size_t maxNodi, bool conStile);

// Draws the next step, passo, which must follow the one drawn before; then
// keeps it (moved from) as the step before, its nodes in disegno.memoria
// and none in it. passo holds every node, or (soloCambiati) those it
// changed.
PassoDisegnato disegnaPassoSeguente(DisegnoTraccia& disegno, PassoTraccia& passo);

// The end of the run, after its last step, as HTML of class riepilogo: the
// nodes never freed, each with the line that allocated it, the pointers
// left on freed nodes, and how the program ended. Empty before any step.
std::string riepilogoTraccia(const DisegnoTraccia& disegno, const FineTraccia& fine);

// The SVG picture of step passo of traccia (passo < traccia.passi.size()),
// drawn as disegnaPassoSeguente draws it after the steps before.
std::string disegnaPassoTraccia(const Traccia& traccia, std::size_t passo, std::size_t maxNodi,
                                bool conStile);

// Where step passo of traccia is, in words: "step 12: in ribaltaRicorsivo,
// lista.cpp line 136", and what a return gave ("returned #3 (value 4)"):
// the caption of its picture.
std::string didascaliaPassoTraccia(const Traccia& traccia, std::size_t passo);

// Every step's picture and sentences, in order, drawn in one pass over the
// trace; each is handed to ogni as it is drawn, so that no more than one is
// kept.
void disegnaOgniPasso(
    const Traccia& traccia, std::size_t maxNodi, bool conStile,
    const std::function<void(std::size_t passo, const PassoDisegnato& disegnato)>& ogni);
std::vector<std::string> disegnaTraccia(const Traccia& traccia, std::size_t maxNodi, bool conStile);

// The legend of the marks that only a trace's pictures have: frames,
// variables, and the arrows of pointers and references.
std::vector<VoceLegenda> legendaTraccia();

#endif
