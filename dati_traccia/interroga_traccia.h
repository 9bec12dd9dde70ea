// The questions that the pictures, the sentences and the checker ask of a
// trace's records (dati_traccia.h), answered once: the frames of a step, its
// nodes by id, a node's links and values, the list a pointer heads, and what
// changed from one step to the next.
#ifndef LISTA_INTERROGA_TRACCIA_H
#define LISTA_INTERROGA_TRACCIA_H

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "dati_traccia.h"

// The number of traced frames of a step, the omitted ones included.
inline std::size_t profonditaPasso(const PassoTraccia& passo) {
    return passo.pila.size() + passo.omesse;
}

// The frames a step's arrows leave from: its pila, innermost first, then the
// globals' pseudo-frame when it has one.
std::vector<const CorniceTraccia*> corniciDi(const PassoTraccia& passo);

// The frame of the step at daFuori frames from the outermost, or null when
// the trace left it out or there is none.
const CorniceTraccia* corniceDaFuori(const PassoTraccia& passo, std::size_t daFuori);

// A frame's level: 0 for the innermost, counting the frames the trace left
// out of a deep stack.
std::size_t livelloDi(const PassoTraccia& passo, std::size_t i);

// The frame of prima that is frame i of corniciDi(passo): at the same depth
// from the outermost and running the same function, or the globals; null
// when prima has none.
const CorniceTraccia* stessaCornice(const PassoTraccia& passo, const PassoTraccia& prima,
                                    std::size_t i);

// The variable (or member) named nome of a list of them, or null.
const VariabileTraccia* variabileIn(const std::vector<VariabileTraccia>& variabili,
                                    const std::string& nome);

// A step's nodes by id.
using PerId = std::unordered_map<std::size_t, const NodoTraccia*>;
PerId perId(const PassoTraccia& passo);

// The node of that id, or null.
const NodoTraccia* trova(const PerId& nodi, std::size_t id);

// Whether the node exists and is freed.
bool liberato(const NodoTraccia* nodo);

// The node type named nome in the trace's header, or null.
const TipoNodo* tipoDi(const Traccia& traccia, const std::string& nome);

// Whether a member is a link: it points somewhere, a node, null or "?".
inline bool collegamento(const VariabileTraccia& campo) {
    return campo.punta != Bersaglio::assente;
}

// The node's member named nome, or null.
const VariabileTraccia* campoDi(const NodoTraccia& nodo, const std::string& nome);

// A value member as the pictures and sentences show it, whole: its valore;
// a nested struct as "{a 1, b 2}"; "?" when not set.
std::string testoCampo(const VariabileTraccia& campo);

// The node's values as a sentence names them: "value 4" for a node with one
// value member, "val 2.5, nome \"ciao\"" for several, "value not set" for
// one never written; empty for none.
std::string valoriDetti(const NodoTraccia& nodo);

// A node as a sentence names it: "#3 (value 4)", or "#3" when it has no
// values or is not in nodi.
std::string nodoDetto(const PerId& nodi, std::size_t id);

// Whether c can be part of a C++ name: a letter, a digit or '_'.
bool carattereDiNome(char c);

// Whether nome stands in testo as a whole identifier: "p" in "p->next",
// not in "prec".
bool haParola(const std::string& testo, const std::string& nome);

// Whether a node type of the header is the program's own, or one it uses:
// a learner's source names it, or no source of the library's does (so the
// library's NodoLista is the program's only when the program names it).
bool tipoDelProgramma(const Traccia& traccia, const std::string& nome);

// The chain from node id along its link campo, each node once, without freed
// nodes: the ids in order.
std::vector<std::size_t> catena(const PerId& nodi, std::size_t id, const std::string& campo);

// The forward link of each node type whose lists have shown it, by type.
using Avanti = std::map<std::string, std::string>;

// The link that a list from node id follows: its type's in scelti, when
// scelti has it; else, of the links of its type, the one whose chain is
// longest (the first of them on a tie); empty when it has none.
std::string collegamentoAvanti(const PerId& nodi, std::size_t id, const Avanti* scelti = nullptr);

// Learns from a chain headed by node id the forward link of its type, into
// scelti: the link whose chain is longest, when it is longer than every
// other link's and than one node. A type's forward link, once learnt, stays.
void impara(Avanti& scelti, const PerId& nodi, std::size_t id);

// The first pointer variable of the outermost frame, or the first that a
// struct variable of it holds, or its first variable of a node type (a
// dummy head): the list as the program holds it; null when it has none.
const VariabileTraccia* testaDi(const PassoTraccia& passo);

// The node a list's head designates: the node a pointer points to, or the
// node a variable of a node type is; 0 for none.
std::size_t nodoDiTesta(const VariabileTraccia& testa);

// The ids of the list from testaDi, in order, each once, without freed nodes.
std::vector<std::size_t> ordineLista(const PassoTraccia& passo);
// The same, with the step's nodes by id.
std::vector<std::size_t> ordineLista(const PassoTraccia& passo, const PerId& nodi);

// The fields of the struct and array variables of every frame of passo as
// rows of their own, each after its variable (which keeps them too), named
// as the source names them: "l.testa", "teste[0]", "l.nodi[1].x". The
// pictures and sentences read a step so, as a frame shows its variables.
void campiInRiga(PassoTraccia& passo);

// Whether two records of a variable (or member) say the same: value, target,
// reference, cell and fields.
bool stessaVariabile(const VariabileTraccia& a, const VariabileTraccia& b);

// Whether two records of a node say the same.
bool stessoNodo(const NodoTraccia& a, const NodoTraccia& b);

#endif
