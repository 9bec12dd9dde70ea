// A whole trace of a program, line by line, as plain records: its sources,
// every step with the stack of frames and every node the program allocated,
// and how the run ended. ListaTraccia reads them from its JSON lines
// (traccia/leggi_traccia.h); here they are drawn, one SVG picture a step, and
// written as the page that steps through them.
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
#include <ostream>
#include <string>
#include <vector>

#include "legenda.h"

// One traced source file and its lines, without their line ends.
struct SorgenteTraccia {
    std::string file;  // as the command line gave it, or as the library's build recorded it
    std::vector<std::string> righe;
};

// Where a node pointer, or a node's succ, points.
enum class Bersaglio {
    assente,  // not a node pointer at all (an int, a bool...)
    nullo,    // nullptr
    nodo,     // a node: its id is in the record
    ignoto,   // an address that is no node's: never followed
};

// What a reference refers to.
enum class Riferimento {
    assente,    // not a reference
    variabile,  // a variable of some frame: rifFunzione, rifNome
    succ,       // the succ cell of node rifSucc
    ignoto,     // a reference to something that is neither ("rif": null)
};

struct VariabileTraccia {
    std::string nome;
    std::string tipo;           // as gdb prints it: "NodoLista *", "int", "NodoLista *&"
    bool inizializzata = true;  // false: not initialised yet, and valore is empty
    std::string valore;         // as gdb prints it: an address, a decimal
    Bersaglio punta = Bersaglio::assente;
    std::size_t puntaId = 0;  // when punta is nodo
    Riferimento rif = Riferimento::assente;
    std::string rifFunzione;  // when rif is variabile
    std::string rifNome;      // when rif is variabile
    std::size_t rifSucc = 0;  // when rif is succ
};

struct CorniceTraccia {
    std::string funzione;
    std::string file;
    std::size_t riga = 0;
    std::vector<VariabileTraccia> variabili;  // parameters and locals, as the trace lists them
};

enum class StatoNodoTraccia { raggiungibile, perso, liberato };

struct NodoTraccia {
    std::size_t id = 0;                 // from 1, in order of allocation, never reused
    int valore = 0;                     // a freed node's last value
    Bersaglio succ = Bersaglio::nullo;  // nullo, nodo or ignoto
    std::size_t succId = 0;             // when succ is nodo
    StatoNodoTraccia stato = StatoNodoTraccia::raggiungibile;
};

enum class EventoTraccia { riga, chiamata, ritorno };

struct PassoTraccia {
    std::size_t passo = 0;
    EventoTraccia evento = EventoTraccia::riga;
    bool conRitorna = false;  // a return with a value (not void)
    std::string ritorna;      // the value as gdb formats it
    std::string file;
    std::size_t riga = 0;
    std::string funzione;
    bool conContesto = false;  // a script run: the script's line being run
    std::string contestoFile;
    std::size_t contestoRiga = 0;
    std::vector<CorniceTraccia> pila;  // innermost first
    std::vector<NodoTraccia> nodi;     // every node the program allocated
    std::string uscita;                // the program's output so far
};

enum class MotivoFine { uscito, segnale, passi, tempo };

// The last record: why and where the run ended.
struct FineTraccia {
    MotivoFine motivo = MotivoFine::uscito;
    int stato = 0;        // the tracer's exit status
    std::string segnale;  // its name, or empty
    bool conPosizione = false;
    std::string file;      // when conPosizione
    std::size_t riga = 0;  // when conPosizione
    std::size_t passi = 0;
    std::string uscita;  // the whole output
};

struct Traccia {
    std::string programma;
    std::vector<SorgenteTraccia> sorgenti;  // in the trace's order
    std::vector<PassoTraccia> passi;
    bool conFine = false;  // the last record was read
    FineTraccia fine;
};

// The SVG picture of step passo of traccia (passo < traccia.passi.size()).
// The whole trace is given for the places of the nodes, which stay put while
// one call from the program's outermost frame runs, and for the step before.
// maxNodi and conStile as for disegnaPasso.
std::string disegnaPassoTraccia(const Traccia& traccia, std::size_t passo, std::size_t maxNodi,
                                bool conStile);

// Where step passo of traccia is, in words: "step 12: in ribaltaRicorsivo,
// lista.cpp line 136", and what a return gave ("returned #3"): the caption
// of its picture.
std::string didascaliaPassoTraccia(const Traccia& traccia, std::size_t passo);

// Every step's picture, in order: the same pictures as disegnaPassoTraccia
// gives one by one, drawn in one pass over the trace. disegnaOgniPasso hands
// each to ogni as it is drawn, so that no more than one is kept.
std::vector<std::string> disegnaTraccia(const Traccia& traccia, std::size_t maxNodi, bool conStile);
void disegnaOgniPasso(const Traccia& traccia, std::size_t maxNodi, bool conStile,
                      const std::function<void(std::size_t passo, const std::string& svg)>& ogni);

// The legend of the marks that only a trace's pictures have: frames,
// variables, and the arrows of pointers and references.
std::vector<VoceLegenda> legendaTraccia();

// Writes the whole self-contained page of the trace.
void scriviPaginaTraccia(std::ostream& uscita, const Traccia& traccia, std::size_t maxNodi);

#endif
