// A whole trace of a program, line by line, as plain records: its sources,
// every step with the stack of frames and every node the program allocated,
// and how the run ended. ListaTraccia reads them from its JSON lines
// (traccia/leggi_traccia.h); here they are drawn, one SVG picture a step, for
// the page that steps through them (pagine/traccia_pagina.h).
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
#include <string>
#include <unordered_map>
#include <vector>

#include "legenda.h"

// One traced source file and its lines, without their line ends.
struct SorgenteTraccia {
    std::string file;  // as the command line gave it, or as the library's build recorded it
    std::vector<std::string> righe;
    bool libreria = false;  // one of the library's own files (the header's "libreria")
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

// Which cell a pointer to a node pointer (NodoLista**) points to.
enum class CellaPuntata {
    assente,    // not a pointer to a cell
    variabile,  // a variable of some frame, or a global: cellaFunzione, cellaNome
    succ,       // the succ cell of node cellaSucc
    nullo,      // nullptr
    ignoto,     // anything else, or not set
};

// Where a traced line is: a file of the trace's sources and a line of it.
struct PostoTraccia {
    std::string file;
    std::size_t riga = 0;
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
    CellaPuntata cella = CellaPuntata::assente;
    std::string cellaFunzione;  // when cella is variabile ("::" for a global)
    std::string cellaNome;      // when cella is variabile
    std::size_t cellaSucc = 0;  // when cella is succ
    std::string illeggibile;    // why the value could not be read, or empty
};

struct CorniceTraccia {
    std::string funzione;  // "::" for the globals' pseudo-frame
    std::string file;
    std::size_t riga = 0;                     // 0 for the globals' pseudo-frame
    std::vector<VariabileTraccia> variabili;  // parameters and locals, as the trace lists them
};

enum class StatoNodoTraccia { raggiungibile, perso, liberato };

struct NodoTraccia {
    std::size_t id = 0;                 // from 1, in order of allocation, never reused
    int valore = 0;                     // a freed node's last value
    Bersaglio succ = Bersaglio::nullo;  // nullo, nodo or ignoto
    std::size_t succId = 0;             // when succ is nodo
    StatoNodoTraccia stato = StatoNodoTraccia::raggiungibile;
    PostoTraccia allocato;  // the traced line that allocated it
    PostoTraccia liberato;  // where it was freed, when stato is liberato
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
    std::vector<CorniceTraccia> pila;  // traced frames, innermost first, without the omitted ones
    std::size_t omesse = 0;  // frames left out of a deep stack, after the first omesseDopo
    std::size_t omesseDopo = 0;
    bool conGlobali = false;  // the traced sources' globals, as a pseudo-frame "::"
    CorniceTraccia globali;
    std::vector<NodoTraccia> nodi;  // every node the program allocated
    std::string uscita;             // what the program wrote on stdout during this step
    std::string errori;             // and on stderr
};

// The number of traced frames of a step, the omitted ones included.
inline std::size_t profonditaPasso(const PassoTraccia& passo) {
    return passo.pila.size() + passo.omesse;
}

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
    std::string errori;  // the whole of stderr
};

struct Traccia {
    std::string programma;
    std::vector<SorgenteTraccia> sorgenti;  // in the trace's order
    std::vector<PassoTraccia> passi;        // empty when the steps were read one at a time
    bool conFine = false;                   // the last record was read
    FineTraccia fine;
};

// The sizes that every picture of one trace shares, from its widest texts
// and its largest step: measured over every step before any is drawn, so
// that the pictures of one page line up.
struct MisureTraccia {
    long cifre = 4;  // of the widest node value
    long nome = 4;   // of the widest variable name
    long valore = 1;
    long testata = 8;  // of the widest frame header
    long posti = 1;    // of the most nodes in a step
    bool conPuntatori = false;
};

// Widens misure to hold passo.
void misuraPasso(MisureTraccia& misure, const PassoTraccia& passo);

// One step drawn: its SVG picture; the sentence that says what the step did,
// HTML of class frase; and, on the first step back in the program's own code
// after a call into the library, the sentence for the whole call (piegata),
// else empty.
struct PassoDisegnato {
    std::string svg;
    std::string frase;
    std::string piegata;
};

// What the drawing carries from one step to the next, so that a trace is
// drawn a step at a time as it is read, in time and memory that grow with
// one step's nodes: the layout of the nodes while one call from the
// outermost frame runs, the step before, and the state before the library
// call that runs.
struct DisegnoTraccia {
    const Traccia* intestazione = nullptr;  // its programma and sorgenti
    MisureTraccia misure;
    std::size_t maxNodi = 24;
    bool conStile = false;
    std::size_t disegnati = 0;                    // steps drawn so far
    std::unordered_map<std::size_t, long> posto;  // node id -> slot, in this group
    long posti = 0;                               // slots taken in this group
    PassoTraccia prima;                           // the step before, once one is drawn
    bool inLibreria = false;                      // a call into the library runs
    PassoTraccia primaDellaChiamata;              // the program's step that made it
    std::string chiamata;                         // its call, as the program's line writes it
    std::string funzioneChiamata;
};

// Begins drawing a trace whose header is intestazione (kept by address),
// with sizes measured over all its steps. maxNodi: slots drawn before the
// rest are counted by one mark (at least 2); conStile: each picture carries
// its style, for a picture on its own.
void iniziaDisegno(DisegnoTraccia& disegno, const Traccia& intestazione,
                   const MisureTraccia& misure, std::size_t maxNodi, bool conStile);

// Draws the next step, passo, which must follow the one drawn before; then
// keeps it (moved from) as the step before.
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
