// The page of a trace (ListaTraccia --html): the pictures of figure/traccia.h
// and what the page reads at once about each step, written as every page is
// (documento.h) from the web files of pagine/web/traccia*.
#ifndef LISTA_PAGINE_TRACCIA_PAGINA_H
#define LISTA_PAGINE_TRACCIA_PAGINA_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "traccia.h"

struct Compressione;

// A trace's page being made a step at a time: the pictures, compressed, and
// what the page reads at once about each step.
struct PaginaTraccia {
    DisegnoTraccia disegno;
    bool mostraLibreria = false;  // the page opens with the library's lines shown
    bool conProgramma = false;    // a step in the program's own code was seen
    std::unordered_map<std::string, std::size_t> indice;  // a source's index, by file
    std::string posti;                                    // the JSON of each step's place, so far
    std::string uscite;                   // the JSON of what the steps printed, so far
    std::shared_ptr<Compressione> passi;  // the JSON lines of the pictures, compressed
    std::vector<VoceLegenda> voci;        // the legend's marks
    std::vector<bool> viste;              // which of them a picture used, so far
    std::size_t apri = 0;                 // the step the page opens at
};

// The marks of a trace's pictures, with the shell's that they share (not its
// head lista, valore, or the node a command read), each with what a picture
// that uses it holds (VoceLegenda's segno).
std::vector<VoceLegenda> legendaPaginaTraccia();

// Begins the page of a trace whose header is intestazione (kept by
// address), with sizes measured over all its steps.
void iniziaPagina(PaginaTraccia& pagina, const Traccia& intestazione, const MisureTraccia& misure,
                  std::size_t maxNodi, bool mostraLibreria);

// Adds the next step to the page (passo is moved from).
void aggiungiPassoPagina(PaginaTraccia& pagina, PassoTraccia& passo);

// Writes the whole self-contained page, with the last record of traccia.
void concludiPagina(std::ostream& uscita, PaginaTraccia& pagina, const Traccia& traccia);

// Writes the whole self-contained page of a trace read whole. mostraLibreria
// as for iniziaPagina; a trace whose steps are all the library's (a
// script's) opens with them shown anyway. The page opens at step apri (the
// first shown from it on).
void scriviPaginaTraccia(std::ostream& uscita, const Traccia& traccia, std::size_t maxNodi,
                         bool mostraLibreria = false, std::size_t apri = 0);

#endif
