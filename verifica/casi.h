// The cases that ListaVerifica runs against a learner's functions, shared by
// the checker (which generates, shrinks and reports them) and the bench that
// runs them (banco.cpp, linked with the learner's code): what each function
// takes, how a case is generated from a seed, what the model says it should
// give, which simpler cases shrinking tries, and the text lines in which the
// two sides pass cases and results to each other.
#ifndef LISTA_VERIFICA_CASI_H
#define LISTA_VERIFICA_CASI_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "operazioni.h"

namespace verifica {

// The library's functions, in the order lista.h declares them: the table of
// the operations' (operazioni.h).
using Funzione = operazioni::Id;
constexpr std::size_t numeroFunzioni = operazioni::numeroOperazioni;

// What a function takes and gives, from its row of the table.
struct Firma {
    const char* nome;
    std::string simbolo;  // the mangled name of the header's signature
    Funzione funzione;
    bool haValore;      // an int valore parameter (by value or int&)
    bool valoreUscita;  // valore is an int& whose final value is checked
    bool haPos;         // an int pos parameter
    bool ritorna;       // returns a value (bool, int, or the reference)
};

const Firma& firma(Funzione f);
const Firma* firmaPerNome(const std::string& nome);

// One call: the list it is made on, and its arguments (valore and pos are
// used only by the functions that take them).
struct Caso {
    std::vector<int> lista;
    int valore = 0;
    int pos = 0;
};

// A node that a call left, numbered as the pictures and the trace number
// them (#1 the case's head, #2 the next..., then the nodes the call
// allocated): reached from the head, unreachable, freed, or one whose memory
// could not be read (ignoto: its valore and succ are not known). A link is a
// node's id (maybe a freed one's), 0 for null, -1 for memory that is no node
// of the list.
enum class StatoRimasto { collegato, perso, liberato, ignoto };
struct NodoRimasto {
    long long id = 0;
    int valore = 0;
    long long succ = 0;  // not for a freed node, nor an ignoto one
    StatoRimasto stato = StatoRimasto::collegato;
};

// What a call gave, or should give: the list's values, the out-parameter
// valore (Estr*, esiste), the returned value (esiste and the eliminaElem*
// counts; 1 for ribaltaRicorsivo when it returned the reference it was given,
// 0 otherwise), and how many blocks it allocated and freed. For a call that
// failed, also the nodes it left: those reached from the head in list order,
// then the unreachable ones, then the freed ones, and where the head points.
struct Risultato {
    std::vector<int> lista;
    std::optional<int> valore;
    std::optional<long long> ritorna;
    std::size_t allocati = 0;
    std::size_t liberati = 0;
    long long testa = 0;
    std::vector<NodoRimasto> nodi;
};

// How a case failed, in the order they are checked.
enum class Tipo { nessuno, lista, valore, ritorna, nodi, memoria, crash, tempo };
const char* nomeTipo(Tipo t);
Tipo tipoPerNome(const std::string& nome);

// The order of simplicity, the same whatever the kind of failure: a is
// simpler than b when its list is shorter; then when it has fewer distinct
// values (the list's and valore); then when its values are nearer 0 (the
// largest first, then one by one from the head; every value >= 0 is nearer
// than any negative one); then when its position is nearer the start (0, 1,
// -1, 2, -2...).
bool piuSemplice(Funzione f, const Caso& a, const Caso& b);

// The small cases, which come first: every list of up to 4 nodes with values
// 0, 1 and 2, with valore 0, 1 or 2 and every position from -(length + 1) to
// length + 1, for the arguments the function takes, in the order of
// simplicity. The same for every seed.
std::uint64_t numeroPiccoli(Funzione f);

// The cases of interest simpler than c, in the order of simplicity: those of
// up to 4 nodes that the small cases miss for a number of interest (3, 4, 8,
// 16, 128, 256, 32768, 65536, 2^30, INT_MAX - 1, INT_MAX, -1, -2, -3,
// INT_MIN + 1, INT_MIN). Either the values (the list's and valore) are 0, 1,
// 2 and one number of interest, in any number of places, or two of them in a
// case of up to 3 values, with at most 2 distinct values on 4 nodes and a
// position from -1 to length + 1; or a small
// case's list and valore have one of those numbers as the position, beyond
// -(length + 1) to length + 1. The same for every seed; tried once a function
// has failed, so that the first of them that fails takes the failure's
// place.
std::vector<Caso> interessantiPrima(Funzione f, const Caso& c);

// The index-th case of a function for a seed: the small cases first (the
// seed does not matter), then random ones: lists of 0 to 8 values and now
// and then of up to 1,024, leaning towards 0, small numbers, repeats and the
// int extremes; positions from -1 to the length + 2, and now and then
// INT_MIN or INT_MAX.
Caso generaCaso(Funzione f, std::uint64_t seme, std::uint64_t indice);

// The link a call is given, as the number of nodes before it: 0 for the
// list's head. ribaltaRicorsivo takes any link (a head or a node's succ), and
// its case's pos says where the part it reverses starts: with 2 <= pos <= the
// length, the call is on the succ of the node at pos - 1; otherwise, and for
// every other function, on the head.
std::size_t nodiPrimaDelCollegamento(Funzione f, const Caso& c);

// The link as the call writes it: lista, lista->succ, lista->succ->succ...
std::string testoCollegamento(std::size_t nodiPrima);

// What the contract says the call gives.
Risultato atteso(Funzione f, const Caso& c);

// Which nodes the list holds after the call, by their index before it; -1
// for a node the call allocates.
std::vector<int> nodiAttesi(Funzione f, const Caso& c);

// Lists of up to this many nodes have their values made simpler one by one;
// longer ones all at once, or a half, a quarter ... at a time.
constexpr std::size_t nodiValoreAValore = 64;

// Cases simpler than c and near it, the simplest first: parts of the list
// removed (halves, quarters... single nodes), values made nearer 0 or equal
// to another (on a longer list, all of them or a part at once), a position
// nearer the start. Every one is simpler than c.
std::vector<Caso> semplificazioni(Funzione f, const Caso& c);

// A case as one line of text, and back.
std::string scriviCaso(const Caso& c);
bool leggiCaso(const std::string& riga, Caso& c);

// A result as text: the bench writes one line per case that it checked,
//   INDEX ok
//   INDEX TIPO N v1..vN V valore R ritorna ALLOCATI LIBERATI K TESTA NODI motivo...
// where V and R are 0 when there is no value (and the value is then 0), and
// NODI is K nodes left, each "ID STATO VALORE SUCC" (STATO c, p, l or i).
std::string scriviEsito(std::uint64_t indice, Tipo t, const Risultato& r,
                        const std::string& motivo);
bool leggiEsito(const std::string& riga, std::uint64_t& indice, Tipo& t, Risultato& r,
                std::string& motivo);

// The nodes as they were when a call crashed, which the bench writes from
// the sanitizers' death callback before it dies:
//   crash INDEX K TESTA NODI
// with TESTA and NODI as in a result line. Fills r's testa and nodi.
bool leggiCrash(const std::string& riga, std::uint64_t& indice, Risultato& r);

}  // namespace verifica

#endif
