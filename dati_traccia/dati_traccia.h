// A whole trace of a program, line by line, as plain records: its sources,
// the node types it found, every step with the stack of frames and every
// node alive or freed, and how the run ended. The reader of the trace's JSON
// lines (traccia/leggi_traccia.h) fills them; the pictures and sentences
// (figure/), the pages (pagine/) and the checker (verifica/) read them, with
// the queries of interroga_traccia.h. doc/traccia.md describes the JSON.
#ifndef LISTA_DATI_TRACCIA_H
#define LISTA_DATI_TRACCIA_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One traced source file and its lines, without their line ends.
struct SorgenteTraccia {
    std::string file;  // as the command line gave it, or as the library's build recorded it
    std::vector<std::string> righe;
    bool libreria = false;  // one of the library's own files (the header's "libreria")
};

// A member of a node type, in declaration order.
struct MembroTipo {
    std::string nome;
    std::string tipo;           // as gdb prints it: "int", "Nodo *"
    bool collegamento = false;  // a pointer to the node's own type: a link
};

// A node type: a struct or class with at least one link (the header's "tipi").
struct TipoNodo {
    std::string nome;
    std::vector<MembroTipo> membri;
};

// Where a node pointer, or a node's link, points.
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
    campo,      // the link rifCampo of node rifNodo
    ignoto,     // a reference to something that is neither ("rif": null)
};

// Which cell a pointer to a node pointer (Nodo**) points to.
enum class CellaPuntata {
    assente,    // not a pointer to a cell
    variabile,  // a variable of some frame, or a global: cellaFunzione, cellaNome
    campo,      // the link cellaCampo of node cellaNodo
    nullo,      // nullptr
    ignoto,     // anything else, or not set
};

// Where a traced line is: a file of the trace's sources and a line of it.
struct PostoTraccia {
    std::string file;
    std::size_t riga = 0;
};

// A variable of a frame, a field of a struct variable or an element of an
// array variable, or a member of a node: all in one form.
// Its fields are variables too: its copies recurse, as deep as the fields go.
struct VariabileTraccia {       // NOLINT(misc-no-recursion)
    std::string nome;           // "lista", "l.testa" inside a struct is "testa", "[0]"
    std::string tipo;           // as gdb prints it: "NodoLista *", "int", "NodoLista *&"
    bool inizializzata = true;  // false: not set, or not readable, and valore is empty
    std::string valore;         // as the source would print it, whole: "3", "\"ciao\"", an address
    Bersaglio punta = Bersaglio::assente;
    std::size_t puntaId = 0;  // when punta is nodo
    std::size_t nodo = 0;     // a variable of a node type: it is this node (0: it is not)
    Riferimento rif = Riferimento::assente;
    std::string rifFunzione;  // when rif is variabile
    std::string rifNome;      // when rif is variabile
    std::size_t rifNodo = 0;  // when rif is campo
    std::string rifCampo;     // when rif is campo
    CellaPuntata cella = CellaPuntata::assente;
    std::string cellaFunzione;            // when cella is variabile ("::" for a global)
    std::string cellaNome;                // when cella is variabile
    std::size_t cellaNodo = 0;            // when cella is campo
    std::string cellaCampo;               // when cella is campo
    std::string illeggibile;              // why the value could not be read, or empty
    std::vector<VariabileTraccia> campi;  // a struct's members or an array's elements
};

struct CorniceTraccia {
    std::string funzione;  // "::" for the globals' pseudo-frame
    std::string file;
    std::size_t riga = 0;                     // 0 for the globals' pseudo-frame
    std::vector<VariabileTraccia> variabili;  // parameters and locals, as the trace lists them
};

enum class StatoNodoTraccia { raggiungibile, perso, liberato };

// Where a node lives.
enum class DoveNodo { heap, pila, globale };

struct NodoTraccia {
    std::size_t id = 0;  // from 1, in order of first appearance, never reused
    std::string tipo;    // a TipoNodo's nome
    DoveNodo dove = DoveNodo::heap;
    std::string nome;  // a stack or global node as the source names it: "testa", "nodi[2]"
    std::vector<VariabileTraccia> campi;  // one a member, in declaration order
    StatoNodoTraccia stato = StatoNodoTraccia::raggiungibile;
    PostoTraccia allocato;  // the traced line that made it (its declaration, on the stack)
    PostoTraccia liberato;  // where it was freed, when stato is liberato
};

// A memory error of the program, caught at the instruction that made it.
enum class GenereErrore {
    liberato,      // a read or write through a freed node
    nonImpostato,  // a read of a member never set
    doppio,        // a node freed again
    fuori,         // a read or write outside any object: in the heap inside no live block,
                   // or past a local array of the running frame
};
// fuori: the heap block the address is in (freed) or past the end of (live).
struct BloccoErrore {
    std::uint64_t inizio = 0;
    std::uint64_t dimensione = 0;  // in bytes, as the program asked for it
    bool conAllocato = false;      // the traced line that made it is known
    PostoTraccia allocato;
    bool liberato = false;  // the address is inside it, freed
    PostoTraccia liberatoDove;
    bool conLiberatoDove = false;
    std::uint64_t spostato = 0;  // realloc moved it here (0: it did not)
};
// fuori: the local array of the running frame that an access at an index
// from its start left.
struct ArrayErrore {
    std::string nome;
    std::uint64_t inizio = 0;
    std::uint64_t dimensione = 0;  // in bytes
    std::uint64_t elemento = 0;    // an element's size in bytes
};
struct ErroreMemoria {
    GenereErrore genere = GenereErrore::liberato;
    bool scrittura = false;       // liberato, fuori: a write, else a read
    std::size_t nodo = 0;         // the node's id
    std::string campo;            // liberato, nonImpostato: the member read or written
    PostoTraccia dove;            // the traced line that made it
    std::uint64_t indirizzo = 0;  // fuori: the address reached
    std::size_t byte = 0;         // fuori: how many bytes, 0 when not known
    bool conBlocco = false;       // fuori: a block to tell it by
    BloccoErrore blocco;
    bool conSeguente = false;   // fuori: the address is in the header of the block above
    BloccoErrore seguente;      // fuori: that block, live
    bool conVariabile = false;  // fuori: a local array left, not the heap
    ArrayErrore variabile;
};

enum class EventoTraccia { riga, chiamata, ritorno };

struct PassoTraccia {
    std::size_t passo = 0;
    EventoTraccia evento = EventoTraccia::riga;
    bool conRitorna = false;  // a return with a value (not void)
    std::string ritorna;      // the value as gdb formats it
    // The node a returned pointer designates (its "punta"): assente when
    // the value is no pointer, or the trace did not say.
    Bersaglio ritornaPunta = Bersaglio::assente;
    std::size_t ritornaId = 0;  // when ritornaPunta is nodo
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
    // Every node that exists at this step, alive or freed, in order of id:
    // the reader keeps each node's last record from the steps before. A
    // step read for its changes (soloCambiati) holds only the nodes it
    // recorded, new or changed, and the ids of those gone in rimossi; the
    // others are as they were (nodi_passi.h keeps them).
    std::vector<NodoTraccia> nodi;
    bool soloCambiati = false;
    std::vector<std::size_t> rimossi;    // when soloCambiati, in order of id
    std::size_t quantiNodi = 0;          // when soloCambiati: how many nodes exist at this step
    std::string uscita;                  // what the program wrote on stdout during this step
    std::string errori;                  // and on stderr
    std::vector<ErroreMemoria> memoria;  // made since the step before, in order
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
    std::string uscita;                  // the whole output
    std::string errori;                  // the whole of stderr
    std::vector<ErroreMemoria> memoria;  // made after the last step
};

struct Traccia {
    std::string programma;
    std::vector<SorgenteTraccia> sorgenti;  // in the trace's order
    std::vector<TipoNodo> tipi;             // in order of first appearance
    std::vector<PassoTraccia> passi;        // empty when the steps were read one at a time
    bool conFine = false;                   // the last record was read
    FineTraccia fine;
};

#endif
