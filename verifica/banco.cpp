// The bench: the program that ListaVerifica links with a learner's sources
// (built with -fsanitize=address,undefined) and runs in a child process. It
// calls one of the list's functions on many cases, one after the other, and
// checks each call against the model: the values, valore, the returned
// value, which nodes stay, and every block allocated and freed. It writes a
// line per result (casi.h) and, before each case, the case's index into a
// shared progress file, so that when a call crashes or does not return the
// checker knows which case it was.
//
//   banco genera FUNCTION SEED FROM N PROGRESS RESULTS
//       cases FROM to FROM + N - 1 of the seed; stops at the first that fails
//   banco prova FUNCTION CASES PROGRESS RESULTS
//       the cases of the file, one a line; stops at the first that fails
//
// The static initialisation before main gets the same bounds as a call
// (status 125). Each call gets millisecondiPerCaso of CPU time (SIGPROF then ends the
// bench with status 124), secondiPerCaso on the clock (SIGALRM, status 123)
// and byteLimite of memory (status 87). The results file ends with
// "fine N", N the cases it ran. A call that the sanitizers stop (a memory
// error, undefined behaviour, a segfault, a stack overflow) leaves, before the
// bench dies, a line "crash INDEX ..." with the nodes as they were then.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "casi.h"
#include "chiamata.h"
#include "lista.h"

namespace {

using namespace verifica;

// --- Counting allocation -----------------------------------------------------
// While a call runs, every block that operator new hands out and every block
// that operator delete takes back is recorded, in fixed tables so that the
// recording itself allocates nothing. A block that the call allocates and
// frees again is its scratch memory, which the contract allows: counted is
// what the call leaves, the blocks still allocated at its end and the
// blocks it freed that it had not allocated (the list's nodes).

constexpr std::size_t limiteBlocchi = 256;    // blocks a call may allocate
constexpr std::size_t limiteLiberati = 4096;  // blocks of the list a call may free

// What a node held when it was freed, read while it could still be read.
struct Contenuto {
    bool letto = false;  // false: not a node's size, or not readable
    int valore = 0;
    const NodoLista* succ = nullptr;
};

struct Blocco {
    void* indirizzo;
    std::size_t byte;
    bool reso;            // freed again by the call
    Contenuto contenuto;  // when reso
};

bool registrando = false;
std::size_t byteChiesti = 0;  // bytes the call asked for, through any allocator
Blocco nuovi[limiteBlocchi];
std::size_t numeroNuovi = 0;
void* liberati[limiteLiberati];               // blocks freed that the call had not allocated
Contenuto contenutoLiberati[limiteLiberati];  // what each held, when it was a node
std::size_t numeroLiberati = 0;
bool troppiLiberati = false;
std::vector<const void*> resi;  // liberati, sorted once the call is over

// The case under way, for a crash: its nodes, the head variable and its index.
NodoLista* const* nodiDelCaso = nullptr;
std::size_t numeroNodiDelCaso = 0;
NodoLista* const* testaDelCaso = nullptr;
std::uint64_t indiceDelCaso = 0;
int descrittoreEsiti = -1;  // the results file

void iniziaRegistro() {
    byteChiesti = 0;
    numeroNuovi = 0;
    numeroLiberati = 0;
    troppiLiberati = false;
    registrando = true;
}

// Once the call is over: whether it freed p, a block it had not allocated.
bool liberato(const void* p) { return std::binary_search(resi.begin(), resi.end(), p); }

// What the node at p holds, read only where the sanitizer says that memory
// may be read (never a freed node's, in quarantine), so that the reading
// makes no report of its own. p is a block of the heap of a node's size.
__attribute__((no_sanitize("address", "undefined"))) Contenuto leggiNodo(const void* p) {
    Contenuto c;
    if (__asan_region_is_poisoned(const_cast<void*>(p), sizeof(NodoLista)) == nullptr) {
        const auto* nodo = static_cast<const NodoLista*>(p);
        c = Contenuto{true, nodo->valore, nodo->succ};
    }
    return c;
}

// The sanitizer allocator's own answers, declared here as in its
// allocator_interface.h, which not every compiler ships.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __sanitizer_get_ownership(const volatile void* p);
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);

// The same for any block about to be freed: only one of the heap's of a
// node's size is read.
Contenuto leggiBlocco(const void* p) {
    if (__sanitizer_get_ownership(p) == 0 ||
        __sanitizer_get_allocated_size(p) != sizeof(NodoLista)) {
        return {};
    }
    return leggiNodo(p);
}

// --- The per-call memory bound ---------------------------------------------------
// The address space cannot be limited under the sanitizers (their shadow
// memory counts against RLIMIT_AS and RLIMIT_DATA), so the sanitizer's
// allocator tells of every block, malloc's included, and a call that asks
// for more than byteLimite in all ends the bench with status 87.

constexpr std::size_t byteLimite = std::size_t{64} << 20;

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc)(const volatile void*,
                                                                        std::size_t),
                                                         void (*free)(const volatile void*));

extern "C" void bloccoChiesto(const volatile void*, std::size_t byte) {
    if (!registrando) {
        return;
    }
    byteChiesti += byte;
    if (byteChiesti > byteLimite) {
        _exit(87);
    }
}

// A node of the list (one of the case's, or one the call made with new)
// freed with free() rather than delete: the record never sees it go, and
// the bench would free it again after the call, a crash of the bench's own
// that named none of the learner's lines. It is caught here, before it is
// freed, and reported with the stack of the learner's free(), as a crash
// of the call.
// Volatile: free() cannot see a variable of this file, and the compiler
// would otherwise drop the stores around it.
volatile bool nelDelete = false;  // operator delete is freeing its block

extern "C" void scriviNodiAlCrash();

bool fattoConNew(const volatile void* p) {
    if (__sanitizer_get_ownership(p) == 0) {
        return false;
    }
    for (std::size_t i = 0; i < numeroNodiDelCaso; ++i) {
        if (static_cast<const volatile void*>(nodiDelCaso[i]) == p) {
            return true;
        }
    }
    for (std::size_t j = 0; j < numeroNuovi; ++j) {
        if (nuovi[j].indirizzo == p && !nuovi[j].reso) {
            return true;
        }
    }
    return false;
}

extern "C" void bloccoReso(const volatile void* p) {
    if (!registrando || nelDelete || !fattoConNew(p)) {
        return;
    }
    const char messaggio[] =
        "==ListaVerifica: ERROR: free() instead of delete on a node made by new\n";
    if (write(2, messaggio, sizeof messaggio - 1) < 0) {
        _exit(86);
    }
    __sanitizer_print_stack_trace();
    scriviNodiAlCrash();
    _exit(86);
}

// --- The per-call timers --------------------------------------------------------
// 100 ms of CPU time (SIGPROF), and one second on the clock (SIGALRM), for a
// call that waits instead of looping (sleep, a read that blocks).

constexpr long millisecondiPerCaso = 100;
constexpr long secondiPerCaso = 1;

extern "C" void tempoScaduto(int segnale) { _exit(segnale == SIGALRM ? 123 : 124); }

void armaTimer(bool arma) {
    itimerval cpu{};
    cpu.it_value.tv_usec = arma ? millisecondiPerCaso * 1000 : 0;
    setitimer(ITIMER_PROF, &cpu, nullptr);
    itimerval orologio{};
    orologio.it_value.tv_sec = arma ? secondiPerCaso : 0;
    setitimer(ITIMER_REAL, &orologio, nullptr);
}

// --- Before main ---------------------------------------------------------------
// The learner's globals are initialised before the bench's main, under the
// same bounds as a call: an initialiser that never ends ends the bench with
// status 125 within 100 ms of CPU time or 1 s on the clock. A constructor of
// priority 101 runs before every initialiser of the default priority, in
// whichever file.

extern "C" void inizioScaduto(int) { _exit(125); }

__attribute__((constructor(101))) void armaInizio() {
    struct sigaction azione {};
    azione.sa_handler = inizioScaduto;
    sigaction(SIGPROF, &azione, nullptr);
    sigaction(SIGALRM, &azione, nullptr);
    armaTimer(true);
}

// --- One call --------------------------------------------------------------------

struct Esito {
    Tipo tipo = Tipo::nessuno;
    Risultato ottenuto;
    std::string motivo;
};

std::string testo(long long v) { return std::to_string(v); }

// Calls the function on the list and fills the result's valore and ritorna.
void chiama(Funzione f, NodoLista*& testa, const Caso& c, Risultato& r) {
    const operazioni::Voce& voce = operazioni::voce(f);
    // The head, or the succ of a node: whatever link it is given
    // (ribaltaRicorsivo's case says which). The cases ask only for links that
    // exist; the walk stops at the end all the same.
    NodoLista** collegamento = &testa;
    for (std::size_t i = nodiPrimaDelCollegamento(f, c); i > 0 && *collegamento != nullptr; --i) {
        collegamento = &(*collegamento)->succ;
    }
    int valore = c.valore;
    const operazioni::Ritorno ritorno = operazioni::chiama(f, *collegamento, valore, c.pos);
    if (voce.valore == operazioni::Valore::perRiferimento) {
        r.valore = valore;
    }
    switch (voce.restituisce) {
        case operazioni::Restituisce::niente:
            break;
        case operazioni::Restituisce::booleano:
            r.ritorna = ritorno.numero != 0 ? 1 : 0;
            break;
        case operazioni::Restituisce::intero:
            r.ritorna = ritorno.numero;
            break;
        case operazioni::Restituisce::riferimento:
            r.ritorna = ritorno.riferimento == collegamento ? 1 : 0;
            break;
    }
}

// Why the lists of values differ, in words.
std::string diversiValori(const std::vector<int>& ottenuti, const std::vector<int>& attesi) {
    for (std::size_t i = 0; i < ottenuti.size() && i < attesi.size(); ++i) {
        if (ottenuti[i] != attesi[i]) {
            return "the values differ: index " + testo(static_cast<long long>(i)) + " holds " +
                   testo(ottenuti[i]) + ", expected " + testo(attesi[i]);
        }
    }
    const auto valori = [](std::size_t n) {
        return testo(static_cast<long long>(n)) + (n == 1 ? " value" : " values");
    };
    return "the values differ: the list has " + valori(ottenuti.size()) + ", expected " +
           valori(attesi.size());
}

// The case's list, built outside the record: its nodes are those of the
// case, originali[i] the one at index i.
NodoLista* costruisciLista(const Caso& c, std::vector<NodoLista*>& originali) {
    originali.assign(c.lista.size(), nullptr);
    NodoLista* testa = nullptr;
    for (std::size_t i = c.lista.size(); i-- > 0;) {
        testa = new NodoLista{c.lista[i], testa};
        originali[i] = testa;
    }
    return testa;
}

// Calls f under the record and the timers; an exception it threw is
// described in e. Returns whether it threw. What the call threw is noted
// without allocating: the record still runs until the exception is gone, so
// that the blocks of the exception are the call's, and the reason is written
// once it has stopped.
bool chiamaRegistrando(Funzione f, NodoLista*& testa, const Caso& c, Esito& e) {
    Risultato& r = e.ottenuto;
    enum class Lancio { niente, memoria, eccezione, altro };
    Lancio lancio = Lancio::niente;
    char messaggio[200] = {};
    iniziaRegistro();
    armaTimer(true);
    try {
        chiama(f, testa, c, r);
    } catch (const std::bad_alloc&) {
        lancio = Lancio::memoria;
    } catch (const std::exception& x) {
        lancio = Lancio::eccezione;
        std::strncpy(messaggio, x.what(), sizeof messaggio - 1);
    } catch (...) {
        lancio = Lancio::altro;
    }
    armaTimer(false);
    registrando = false;
    if (lancio == Lancio::memoria) {
        e.tipo = Tipo::memoria;
        e.motivo = numeroNuovi >= limiteBlocchi
                       ? "it allocated more than " + testo(limiteBlocchi) + " blocks in one call"
                       : "it threw std::bad_alloc";
    } else if (lancio == Lancio::eccezione) {
        e.tipo = Tipo::crash;
        e.motivo = std::string("it threw an exception: ") + messaggio;
    } else if (lancio == Lancio::altro) {
        e.tipo = Tipo::crash;
        e.motivo = "it threw an exception";
    }
    r.allocati = 0;
    for (std::size_t j = 0; j < numeroNuovi; ++j) {
        r.allocati += nuovi[j].reso ? 0 : 1;
    }
    r.liberati = numeroLiberati;
    resi.assign(liberati, liberati + numeroLiberati);
    std::sort(resi.begin(), resi.end());
    return lancio != Lancio::niente;
}

// A node as the pictures and the trace number it: #1 the case's head, #2 the
// next..., then the nodes the call allocated, in order. chi is its place
// in the walk's tables: the case's index, or n + its index among the call's
// blocks.
std::string nomeNodo(std::size_t chi, std::size_t n) {
    if (chi < n) {
        return "#" + testo(static_cast<long long>(chi) + 1);
    }
    std::size_t prima = 0;
    for (std::size_t j = 0; j < chi - n && j < numeroNuovi; ++j) {
        prima += nuovi[j].byte == sizeof(NodoLista) ? 1 : 0;
    }
    return "#" + testo(static_cast<long long>(n + prima) + 1);
}

// Walks the list a call left, with a bound: each link must lead to a live
// node, one of the case's or one that the call allocated, and none twice.
// Fills r.lista with its values, nodi with where each node was (its index
// in originali, -1 for a new one), chiVisti with each one's place (for
// nomeNodo) and vistoA with the index at which the walk met each of the
// case's nodes (-1: not met); what is wrong with it goes into problemaLista
// or problemaMemoria, in the trace's words, and the walk stops there. The
// nodes are found by address in sorted tables, for the long lists.
void percorriLista(const NodoLista* testa, const std::vector<NodoLista*>& originali, Risultato& r,
                   std::vector<int>& nodi, std::vector<std::size_t>& chiVisti,
                   std::vector<long long>& vistoA, std::string& problemaLista,
                   std::string& problemaMemoria) {
    const std::size_t n = originali.size();
    std::vector<std::pair<const NodoLista*, std::size_t>> perIndirizzo(n);
    for (std::size_t i = 0; i < n; ++i) {
        perIndirizzo[i] = {originali[i], i};
    }
    std::sort(perIndirizzo.begin(), perIndirizzo.end());
    vistoA.assign(n + limiteBlocchi, -1);
    for (const NodoLista* p = testa; p != nullptr; p = p->succ) {
        // The link that leads here: the head, or the succ of the node before.
        const std::string collegamento =
            chiVisti.empty() ? std::string("lista") : "the succ of " + nomeNodo(chiVisti.back(), n);
        const auto trovato = std::lower_bound(perIndirizzo.begin(), perIndirizzo.end(),
                                              std::make_pair(p, std::size_t{0}));
        std::size_t chi = 0;  // the node's place in vistoA
        int id = -2;          // -1 a node the call allocated, -3 a block of another size
        bool resoDallaChiamata = false;
        if (trovato != perIndirizzo.end() && trovato->first == p) {
            chi = trovato->second;
            id = static_cast<int>(chi);
        }
        for (std::size_t j = 0; j < numeroNuovi && id == -2; ++j) {
            if (nuovi[j].indirizzo == p && !nuovi[j].reso) {
                chi = n + j;
                id = nuovi[j].byte == sizeof(NodoLista) ? -1 : -3;
            }
            resoDallaChiamata = resoDallaChiamata || (nuovi[j].indirizzo == p && nuovi[j].reso);
        }
        if (id >= 0 && liberato(p)) {
            problemaMemoria =
                collegamento + " was left pointing to " + nomeNodo(chi, n) + ", which is freed";
            break;
        }
        if (id == -2 && resoDallaChiamata) {
            problemaMemoria =
                collegamento + " was left pointing to a node that the call allocated and freed";
            break;
        }
        if (id < -1) {
            problemaLista = collegamento + " points to memory that is not a node of the list";
            break;
        }
        if (vistoA[chi] >= 0) {
            problemaLista = "the list has a cycle: " + collegamento + " points back to " +
                            nomeNodo(chi, n) + ", at index " + testo(vistoA[chi]);
            break;
        }
        vistoA[chi] = static_cast<long long>(r.lista.size());
        chiVisti.push_back(chi);
        nodi.push_back(id);
        r.lista.push_back(p->valore);
    }
}

std::string blocchi(std::size_t n) {
    return testo(static_cast<long long>(n)) + (n == 1 ? " block" : " blocks");
}

// Why the nodes differ, in words: the first that is not where it should be.
std::string diversiNodi(const std::vector<int>& nodi, const std::vector<std::size_t>& chiVisti,
                        const std::vector<int>& nodiAtt, std::size_t n) {
    for (std::size_t i = 0; i < nodi.size(); ++i) {
        if (nodi[i] == nodiAtt[i]) {
            continue;
        }
        std::string perche = nodiAtt[i] == -1 ? std::string("a new node")
                                              : nomeNodo(static_cast<std::size_t>(nodiAtt[i]), n);
        perche += " should be at index " + testo(static_cast<long long>(i));
        if (nodiAtt[i] != -1 && nodi[i] == -1) {
            perche += ", but a new node, ";
            perche += nomeNodo(chiVisti[i], n);
            perche += ", is there: values were copied instead of nodes relinked";
        } else {
            perche += ", but ";
            perche += nomeNodo(chiVisti[i], n);
            perche += " is there";
        }
        return perche;
    }
    return {};
}

// Why the returned value differs, in words.
std::string diversoRitorno(Funzione f, const Caso& c, const Risultato& r, const Risultato& att) {
    if (f == Funzione::ribaltaRicorsivo) {
        return "it did not return the reference it was given";
    }
    if (f == Funzione::esiste) {
        for (std::size_t i = 0; i < c.lista.size(); ++i) {
            if (c.lista[i] == c.valore) {
                return "it returned false, but #" + testo(static_cast<long long>(i) + 1) +
                       " holds " + testo(c.valore);
            }
        }
        return "it returned true, but no node holds " + testo(c.valore);
    }
    const std::size_t n = c.lista.size();
    return "it returned " + testo(*r.ritorna) + ", expected " + testo(*att.ritorna) +
           ": the nodes at " +
           (f == Funzione::eliminaElemPostoPari ? "even indices (0, 2...)"
                                                : "odd indices (1, 3...)") +
           " of a list of " + testo(static_cast<long long>(n)) + (n == 1 ? " node" : " nodes");
}

// Why what the call left differs, in words.
std::string diversaMemoria(const Caso& c, const std::vector<NodoLista*>& originali,
                           const std::vector<long long>& vistoA, const Risultato& r,
                           const Risultato& att) {
    if (r.allocati > att.allocati) {
        return "it left " + blocchi(r.allocati) + " allocated, expected " +
               testo(static_cast<long long>(att.allocati));
    }
    if (r.liberati < att.liberati) {
        for (std::size_t i = 0; i < originali.size(); ++i) {
            if (vistoA[i] < 0 && !liberato(originali[i])) {
                return "#" + testo(static_cast<long long>(i) + 1) + " (value " + testo(c.lista[i]) +
                       ") was unlinked but never freed: it leaked";
            }
        }
        return {};
    }
    return "it freed " + blocchi(r.liberati) + " of the list, expected " +
           testo(static_cast<long long>(att.liberati));
}

// The nodes the call left, for the pictures (Risultato's nodi): from the
// head, each live node once, following the links up to a node met already
// (a cycle), a freed one or memory that is no node; then the live nodes that
// nothing reached, the case's and the call's; then the case's freed nodes.
// Only live memory is read. A node the call allocated and freed again has no
// value left to tell, and a link to it counts as memory that is no node.
void rilevaNodi(const NodoLista* testa, const std::vector<NodoLista*>& originali, const Caso& c,
                Risultato& r) {
    const std::size_t n = originali.size();
    // Where p is: its place (nomeNodo's chi) and whether it is live.
    const auto dove = [&](const NodoLista* p, std::size_t& chi) {
        for (std::size_t i = 0; i < n; ++i) {
            if (originali[i] == p) {
                chi = i;
                return liberato(p) ? 1 : 2;
            }
        }
        for (std::size_t j = numeroNuovi; j-- > 0;) {
            if (nuovi[j].indirizzo == p && nuovi[j].byte == sizeof(NodoLista) && !nuovi[j].reso) {
                chi = n + j;
                return 2;
            }
        }
        return 0;  // no node: null, or memory that is no node
    };
    const auto id = [&](std::size_t chi) { return std::stoll(nomeNodo(chi, n).substr(1)); };
    const auto collegamento = [&](const NodoLista* p) -> long long {
        std::size_t chi = 0;
        if (p == nullptr) {
            return 0;
        }
        return dove(p, chi) == 0 ? -1 : id(chi);
    };
    std::vector<bool> rilevato(n + numeroNuovi, false);
    const auto aggiungi = [&](const NodoLista* p, std::size_t chi, StatoRimasto stato) {
        rilevato[chi] = true;
        r.nodi.push_back(NodoRimasto{id(chi), p->valore, collegamento(p->succ), stato});
    };
    r.testa = collegamento(testa);
    std::size_t chi = 0;
    for (const NodoLista* p = testa; p != nullptr && dove(p, chi) == 2 && !rilevato[chi];
         p = p->succ) {
        aggiungi(p, chi, StatoRimasto::collegato);
    }
    for (std::size_t i = 0; i < n + numeroNuovi; ++i) {
        const NodoLista* p = i < n ? originali[i] : static_cast<NodoLista*>(nuovi[i - n].indirizzo);
        if (!rilevato[i] && dove(p, chi) == 2 && chi == i) {
            aggiungi(p, i, StatoRimasto::perso);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (liberato(originali[i])) {
            r.nodi.push_back(NodoRimasto{id(i), c.lista[i], 0, StatoRimasto::liberato});
        }
    }
}

// Calls f on the case and checks the call against the model: the values,
// valore, the returned value, which nodes stay, and every block allocated
// and freed. The first difference found, in that order, is the outcome.
Esito provaCaso(Funzione f, const Caso& c) {
    Esito e;
    const Risultato att = atteso(f, c);
    const std::vector<int> nodiAtt = nodiAttesi(f, c);
    std::vector<NodoLista*> originali;
    NodoLista* testa = costruisciLista(c, originali);
    nodiDelCaso = originali.data();
    numeroNodiDelCaso = originali.size();
    testaDelCaso = &testa;
    std::vector<int> nodi;
    std::vector<std::size_t> chiVisti;
    std::vector<long long> vistoA;
    nodi.reserve(c.lista.size() + limiteBlocchi);
    chiVisti.reserve(c.lista.size() + limiteBlocchi);
    Risultato& r = e.ottenuto;
    r.lista.reserve(c.lista.size() + limiteBlocchi);
    const bool eccezione = chiamaRegistrando(f, testa, c, e);
    std::string problemaLista;
    std::string problemaMemoria;
    if (!eccezione) {
        percorriLista(testa, originali, r, nodi, chiVisti, vistoA, problemaLista, problemaMemoria);
    }

    if (eccezione) {
        // Already described.
    } else if (!problemaLista.empty()) {
        e.tipo = Tipo::lista;
        e.motivo = problemaLista;
    } else if (!problemaMemoria.empty()) {
        e.tipo = Tipo::memoria;
        e.motivo = problemaMemoria;
    } else if (r.lista != att.lista) {
        e.tipo = Tipo::lista;
        e.motivo = diversiValori(r.lista, att.lista);
    } else if (r.valore != att.valore) {
        e.tipo = Tipo::valore;
        e.motivo = f == Funzione::esiste
                       ? "it wrote " + testo(*r.valore) + " into valore, which it must only read"
                   : *att.valore == c.valore
                       ? "it wrote " + testo(*r.valore) +
                             " into valore, which the contract leaves as it was here"
                       : "valore is " + testo(*r.valore) + ", expected " + testo(*att.valore);
    } else if (r.ritorna != att.ritorna) {
        e.tipo = Tipo::ritorna;
        e.motivo = diversoRitorno(f, c, r, att);
    } else if (nodi != nodiAtt) {
        e.tipo = Tipo::nodi;
        e.motivo = diversiNodi(nodi, chiVisti, nodiAtt, c.lista.size());
    } else if (r.allocati != att.allocati || r.liberati != att.liberati || troppiLiberati) {
        e.tipo = Tipo::memoria;
        e.motivo = diversaMemoria(c, originali, vistoA, r, att);
    }
    // After an exception too: the nodes as the call left them when it threw.
    if (e.tipo != Tipo::nessuno) {
        rilevaNodi(testa, originali, c, r);
    }

    // Free what is left: the case's nodes and the call's blocks not freed.
    for (NodoLista* n : originali) {
        if (!liberato(n)) {
            ::operator delete(n);
        }
    }
    for (std::size_t j = 0; j < numeroNuovi; ++j) {
        if (!nuovi[j].reso) {
            ::operator delete(nuovi[j].indirizzo);
        }
    }
    return e;
}

// --- The nodes when a call crashes ------------------------------------------------
// The sanitizers call scriviNodiAlCrash as they end the bench (status 86)
// after their report: a memory error, undefined behaviour, a segfault or a
// stack overflow, caught while a call runs. It writes the line
//   crash INDEX K TESTA NODI
// (casi.h), the nodes as they were then: from the head along the links, each
// live node once; then the live nodes that nothing reached, the case's and
// the call's; then the freed ones, as they were when freed; then those whose
// memory cannot be read, marked so (i) rather than guessed. Only memory the
// sanitizer says may be read is read; a freed node's is never read again, in
// quarantine: what it held was read as it was freed. It allocates nothing
// and needs little stack (after a stack overflow it runs on the signal
// stack): fixed tables, and a list longer than limiteNodiAlCrash is left
// undrawn (no line).

constexpr std::size_t limiteNodiAlCrash = 2048;
constexpr std::size_t limiteAlCrash = limiteNodiAlCrash + limiteBlocchi;

// Each node's place (nomeNodo's chi): what it held, and whether it is live
// and read ('v'), freed ('l'), unreadable ('i') or no node at all (0).
Contenuto contenutoAlCrash[limiteAlCrash];
char statoAlCrash[limiteAlCrash];
bool rilevatoAlCrash[limiteAlCrash];

// The line, written in pieces through a fixed buffer.
char bufferAlCrash[4096];
std::size_t pienoAlCrash = 0;

void svuotaAlCrash() {
    std::size_t fatto = 0;
    while (fatto < pienoAlCrash) {
        const ssize_t n = write(descrittoreEsiti, bufferAlCrash + fatto, pienoAlCrash - fatto);
        if (n <= 0) {
            break;
        }
        fatto += static_cast<std::size_t>(n);
    }
    pienoAlCrash = 0;
}

void scriviAlCrash(const char* testo) {
    for (; *testo != '\0'; ++testo) {
        if (pienoAlCrash == sizeof bufferAlCrash) {
            svuotaAlCrash();
        }
        bufferAlCrash[pienoAlCrash++] = *testo;
    }
}

void numeroAlCrash(long long v) {
    char cifre[24];
    std::size_t k = sizeof cifre;
    cifre[--k] = '\0';
    const bool negativo = v < 0;
    unsigned long long u =
        negativo ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        cifre[--k] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negativo) {
        cifre[--k] = '-';
    }
    scriviAlCrash(" ");
    scriviAlCrash(cifre + k);
}

// The place of the node at p among the case's nodes and the call's blocks
// of a node's size, or limiteAlCrash for no node (null included).
std::size_t postoAlCrash(const NodoLista* p) {
    const std::size_t n = numeroNodiDelCaso;
    for (std::size_t i = 0; i < n && p != nullptr; ++i) {
        if (nodiDelCaso[i] == p) {
            return i;
        }
    }
    for (std::size_t j = numeroNuovi; j-- > 0 && p != nullptr;) {
        if (nuovi[j].indirizzo == p && statoAlCrash[n + j] != 0) {
            return n + j;
        }
    }
    return limiteAlCrash;
}

long long idAlCrash(std::size_t chi) {
    const std::size_t n = numeroNodiDelCaso;
    std::size_t prima = 0;
    for (std::size_t j = 0; chi >= n && j < chi - n; ++j) {
        prima += nuovi[j].byte == sizeof(NodoLista) ? 1 : 0;
    }
    return static_cast<long long>(chi < n ? chi : n + prima) + 1;
}

// A link as the line writes it: a node's id, 0 for null, -1 for memory that
// is no node.
long long collegamentoAlCrash(const NodoLista* p) {
    if (p == nullptr) {
        return 0;
    }
    const std::size_t chi = postoAlCrash(p);
    return chi == limiteAlCrash ? -1 : idAlCrash(chi);
}

extern "C" void scriviNodiAlCrash() {
    const std::size_t n = numeroNodiDelCaso;
    if (!registrando || descrittoreEsiti < 0 || testaDelCaso == nullptr || n > limiteNodiAlCrash) {
        return;
    }
    // No timer may end the bench now, nor the record count what follows.
    registrando = false;
    armaTimer(false);
    const std::size_t tutti = n + numeroNuovi;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t k = 0;
        while (k < numeroLiberati && liberati[k] != nodiDelCaso[i]) {
            ++k;
        }
        if (k < numeroLiberati) {
            contenutoAlCrash[i] = contenutoLiberati[k];
            statoAlCrash[i] = contenutoLiberati[k].letto ? 'l' : 'i';
        } else {
            contenutoAlCrash[i] = leggiNodo(nodiDelCaso[i]);
            statoAlCrash[i] = contenutoAlCrash[i].letto ? 'v' : 'i';
        }
    }
    for (std::size_t j = 0; j < numeroNuovi; ++j) {
        const Blocco& b = nuovi[j];
        contenutoAlCrash[n + j] = b.reso ? b.contenuto : leggiNodo(b.indirizzo);
        statoAlCrash[n + j] = b.byte != sizeof(NodoLista)     ? '\0'
                              : contenutoAlCrash[n + j].letto ? (b.reso ? 'l' : 'v')
                                                              : 'i';
    }
    // Every node is written once, in one of the four groups.
    std::size_t k = 0;
    for (std::size_t chi = 0; chi < tutti; ++chi) {
        rilevatoAlCrash[chi] = false;
        k += statoAlCrash[chi] != '\0' ? 1 : 0;
    }
    const NodoLista* testa = *testaDelCaso;
    scriviAlCrash("crash");
    numeroAlCrash(static_cast<long long>(indiceDelCaso));
    numeroAlCrash(static_cast<long long>(k));
    numeroAlCrash(collegamentoAlCrash(testa));
    // "ID STATO VALORE SUCC"; a link only for a live node.
    const auto aggiungi = [&](std::size_t chi, char stato) {
        rilevatoAlCrash[chi] = true;
        const Contenuto& c = contenutoAlCrash[chi];
        numeroAlCrash(idAlCrash(chi));
        const char parola[] = {' ', stato, '\0'};
        scriviAlCrash(parola);
        numeroAlCrash(stato == 'i' ? 0 : c.valore);
        numeroAlCrash(stato == 'c' || stato == 'p' ? collegamentoAlCrash(c.succ) : 0);
    };
    for (std::size_t chi = postoAlCrash(testa);
         chi != limiteAlCrash && statoAlCrash[chi] == 'v' && !rilevatoAlCrash[chi];
         chi = postoAlCrash(contenutoAlCrash[chi].succ)) {
        aggiungi(chi, 'c');
    }
    // Then the live ones nothing reached (lost), the freed, the unreadable.
    for (const auto& [stato, segno] :
         {std::pair{'p', 'v'}, std::pair{'l', 'l'}, std::pair{'i', 'i'}}) {
        for (std::size_t chi = 0; chi < tutti; ++chi) {
            if (!rilevatoAlCrash[chi] && statoAlCrash[chi] == segno) {
                aggiungi(chi, stato);
            }
        }
    }
    scriviAlCrash("\n");
    svuotaAlCrash();
}

// Under g++ the two sanitizers are two runtimes (libasan and libubsan), each
// with a death callback of its own; under clang++ they are one, linked into
// the program. Each loaded object that has one is given scriviNodiAlCrash.
int armaAlCrash(dl_phdr_info* info, std::size_t, void*) {
    void* oggetto =
        dlopen(info->dlpi_name[0] == '\0' ? nullptr : info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
    if (oggetto != nullptr) {
        using Imposta = void (*)(void (*)());
        const auto imposta =
            reinterpret_cast<Imposta>(dlsym(oggetto, "__sanitizer_set_death_callback"));
        if (imposta != nullptr) {
            imposta(scriviNodiAlCrash);
        }
        dlclose(oggetto);
    }
    return 0;
}

// --- The bench's main ------------------------------------------------------------

struct Scrittore {
    int fd;
    void riga(const std::string& s) const {
        const std::string t = s + "\n";
        std::size_t fatto = 0;
        while (fatto < t.size()) {
            const ssize_t n = write(fd, t.data() + fatto, t.size() - fatto);
            if (n <= 0) {
                _exit(3);
            }
            fatto += static_cast<std::size_t>(n);
        }
    }
};

volatile std::uint64_t* apriProgresso(const char* nome) {
    const int fd = open(nome, O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(std::uint64_t)) != 0) {
        return nullptr;
    }
    void* p = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<volatile std::uint64_t*>(p);
}

int banco(int argc, char** argv) {
    armaTimer(false);
    const std::string modo = argc > 1 ? argv[1] : "";
    if (argc != (modo == "genera" ? 8 : 6)) {
        return 2;
    }
    const Firma* fi = firmaPerNome(argv[2]);
    volatile std::uint64_t* progresso = apriProgresso(argv[modo == "genera" ? 6 : 4]);
    const int fd = open(argv[modo == "genera" ? 7 : 5], O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fi == nullptr || progresso == nullptr || fd < 0) {
        return 2;
    }
    const Scrittore uscita{fd};
    armaTimer(false);
    __sanitizer_install_malloc_and_free_hooks(bloccoChiesto, bloccoReso);
    descrittoreEsiti = fd;
    __sanitizer_set_death_callback(scriviNodiAlCrash);
    dl_iterate_phdr(armaAlCrash, nullptr);
    struct sigaction azione {};
    azione.sa_handler = tempoScaduto;
    sigaction(SIGPROF, &azione, nullptr);
    sigaction(SIGALRM, &azione, nullptr);

    std::uint64_t fatti = 0;
    if (modo == "genera") {
        const std::uint64_t seme = std::strtoull(argv[3], nullptr, 10);
        const std::uint64_t da = std::strtoull(argv[4], nullptr, 10);
        const std::uint64_t n = std::strtoull(argv[5], nullptr, 10);
        for (std::uint64_t i = da; i < da + n; ++i) {
            *progresso = i;
            indiceDelCaso = i;
            const Esito e = provaCaso(fi->funzione, generaCaso(fi->funzione, seme, i));
            ++fatti;
            if (e.tipo != Tipo::nessuno) {
                uscita.riga(scriviEsito(i, e.tipo, e.ottenuto, e.motivo));
                break;
            }
        }
    } else if (modo == "prova") {
        std::ifstream casi(argv[3]);
        std::string riga;
        for (std::uint64_t i = 0; std::getline(casi, riga); ++i) {
            Caso c;
            if (!leggiCaso(riga, c)) {
                return 2;
            }
            *progresso = i;
            indiceDelCaso = i;
            const Esito e = provaCaso(fi->funzione, c);
            ++fatti;
            uscita.riga(scriviEsito(i, e.tipo, e.ottenuto, e.motivo));
            if (e.tipo != Tipo::nessuno) {
                break;
            }
        }
    } else {
        return 2;
    }
    uscita.riga("fine " + std::to_string(fatti));
    return 0;
}

}  // namespace

// Every allocation goes through these two (the array and sized forms call
// them), so that the record sees every block a call allocates or frees.
void* operator new(std::size_t n) {
    if (registrando && numeroNuovi >= limiteBlocchi) {
        throw std::bad_alloc();
    }
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    if (registrando) {
        nuovi[numeroNuovi++] = Blocco{p, n, false, Contenuto{}};
    }
    return p;
}

void operator delete(void* p) noexcept {
    if (p != nullptr && registrando) {
        // One of the call's own blocks (the latest at that address), or not.
        std::size_t j = numeroNuovi;
        while (j > 0 && !(nuovi[j - 1].indirizzo == p && !nuovi[j - 1].reso)) {
            --j;
        }
        if (j > 0) {
            nuovi[j - 1].reso = true;
            nuovi[j - 1].contenuto =
                nuovi[j - 1].byte == sizeof(NodoLista) ? leggiNodo(p) : Contenuto{};
        } else if (numeroLiberati < limiteLiberati) {
            contenutoLiberati[numeroLiberati] = leggiBlocco(p);
            liberati[numeroLiberati++] = p;
        } else {
            troppiLiberati = true;
        }
    }
    nelDelete = true;
    std::free(p);
    nelDelete = false;
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// The sanitizer has nothrow forms of its own, which do not call the two
// above (std::stable_sort's buffer is one of them).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return operator new(n, std::nothrow);
}

void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

int main(int argc, char** argv) { return banco(argc, argv); }
