/*
 * Makes the bench's test cases, works out what a correct call must leave behind, and turns cases
 * and results into lines of text and back. A case depends only on the function, the seed and its
 * index. One switch, applica, drives the model for both predictions: atteso runs it on the list's
 * values, nodiAttesi on the nodes' starting indices, and the bench compares a real call with the
 * two. For a case that fails, semplificazioni proposes simpler neighbours. The tables of functions
 * and of result types are indexed by enum value, so their order must follow the enums.
 */
#include "casi.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "modello.h"

namespace verifica {

namespace {

// A row must stand at the index equal to its Funzione value, because firma looks it up without
// searching. The third string is the function's Itanium-mangled name: RP9NodoLista is a reference
// to a pointer, i an int, Ri an int reference. ribaltaRicorsivo takes no position, yet its cases
// carry one, so code that asks haPos also tests for that function.
const Firma firme[numeroFunzioni] = {
    {Funzione::InitLista, "InitLista", "_Z9InitListaRP9NodoLista", false, false, false, false},
    {Funzione::InsTesta, "InsTesta", "_Z8InsTestaRP9NodoListai", true, false, false, false},
    {Funzione::InsCoda, "InsCoda", "_Z7InsCodaRP9NodoListai", true, false, false, false},
    {Funzione::InsPos, "InsPos", "_Z6InsPosRP9NodoListaii", true, false, true, false},
    {Funzione::EstrTesta, "EstrTesta", "_Z9EstrTestaRP9NodoListaRi", true, true, false, false},
    {Funzione::EstrCoda, "EstrCoda", "_Z8EstrCodaRP9NodoListaRi", true, true, false, false},
    {Funzione::EstrPos, "EstrPos", "_Z7EstrPosRP9NodoListaRii", true, true, true, false},
    {Funzione::DelTesta, "DelTesta", "_Z8DelTestaRP9NodoLista", false, false, false, false},
    {Funzione::DelCoda, "DelCoda", "_Z7DelCodaRP9NodoLista", false, false, false, false},
    {Funzione::DelPos, "DelPos", "_Z6DelPosRP9NodoListai", false, false, true, false},
    {Funzione::ribaltaIterativo, "ribaltaIterativo", "_Z16ribaltaIterativoRP9NodoLista", false,
     false, false, false},
    {Funzione::ribaltaRicorsivo, "ribaltaRicorsivo", "_Z16ribaltaRicorsivoRP9NodoLista", false,
     false, false, true},
    {Funzione::esiste, "esiste", "_Z6esisteRP9NodoListaRi", true, true, false, true},
    {Funzione::eliminaElemPostoDispari, "eliminaElemPostoDispari",
     "_Z23eliminaElemPostoDispariRP9NodoLista", false, false, false, true},
    {Funzione::eliminaElemPostoPari, "eliminaElemPostoPari", "_Z20eliminaElemPostoPariRP9NodoLista",
     false, false, false, true},
};

// These words are single tokens because leggiEsito reads them with >>, which stops at a space.
const char* const nomiTipi[] = {"ok",   "lista",   "valore", "ritorna",
                                "nodi", "memoria", "crash",  "tempo"};

// SplitMix64: a small generator whose output depends only on its state, so
// that every case is the same on every machine.
struct Generatore {
    std::uint64_t stato;
    // The sums and products wrap modulo 2^64, which unsigned arithmetic defines. Each mixing step
    // can be inverted, so different states give different outputs.
    std::uint64_t prossimo() {
        std::uint64_t z = (stato += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1.
    int sotto(int n) {
        // With n zero or negative it returns 0 and leaves the state alone, so no draw is used up.
        return n > 0 ? static_cast<int>(prossimo() % static_cast<std::uint64_t>(n)) : 0;
    }
};

// Out of 16 draws, on average 4 give 0, 5 give 1 to 3, 2 repeat a value already in the list, 1
// gives -1 to -3, 2 give the int limits and 2 give any int. With nothing to repeat yet, the draws
// 9 and 10 fall through to the small negatives.
int generaValore(Generatore& g, const std::vector<int>& giaVisti) {
    const int scelta = g.sotto(16);
    if (scelta < 4) {
        return 0;
    }
    if (scelta < 9) {
        return 1 + g.sotto(3);
    }
    if (scelta < 11 && !giaVisti.empty()) {
        return giaVisti[static_cast<std::size_t>(g.sotto(static_cast<int>(giaVisti.size())))];
    }
    if (scelta < 12) {
        return -1 - g.sotto(3);
    }
    if (scelta == 12) {
        return INT_MIN;
    }
    if (scelta == 13) {
        return INT_MAX;
    }
    // The sum is done in 64 bits, where it cannot overflow: 0 becomes INT_MIN, 2^31 becomes 0 and
    // 2^32 - 1 becomes INT_MAX.
    return static_cast<int>(static_cast<std::int64_t>(g.prossimo() & 0xffffffffu) + INT_MIN);
}

int generaPosizione(Generatore& g, std::size_t lunghezza) {
    const int scelta = g.sotto(32);
    if (scelta == 0) {
        return INT_MIN;
    }
    if (scelta == 1) {
        return INT_MAX;
    }
    // From -1 to lunghezza + 2, so positions just outside the list come up at both ends: for 3
    // nodes, sotto(7) gives 0 to 6, hence -1 to 5.
    return g.sotto(static_cast<int>(lunghezza) + 4) - 1;
}

// The model's call on any list: the values, or the identities of the nodes.
void applica(Funzione f, modello::Lista& l, int valore, int pos, Risultato& r) {
    // The length before the call, from which the expected allocations and frees are worked out at
    // the end.
    const std::size_t prima = l.size();
    switch (f) {
        case Funzione::InitLista:
            l.clear();
            break;
        case Funzione::InsTesta:
            modello::insTesta(l, valore);
            break;
        case Funzione::InsCoda:
            modello::insCoda(l, valore);
            break;
        case Funzione::InsPos:
            modello::insPos(l, valore, pos);
            break;
        case Funzione::EstrTesta: {
            // The model writes through a reference, so it gets a copy that starts as the case's
            // valore. If the model leaves it alone, the expected valore is the one passed in.
            int v = valore;
            modello::estrTesta(l, v);
            r.valore = v;
            break;
        }
        case Funzione::EstrCoda: {
            int v = valore;
            modello::estrCoda(l, v);
            r.valore = v;
            break;
        }
        case Funzione::EstrPos: {
            int v = valore;
            modello::estrPos(l, v, pos);
            r.valore = v;
            break;
        }
        case Funzione::DelTesta:
            modello::delTesta(l);
            break;
        case Funzione::DelCoda:
            modello::delCoda(l);
            break;
        case Funzione::DelPos:
            modello::delPos(l, pos);
            break;
        case Funzione::ribaltaIterativo:
            modello::ribalta(l);
            break;
        // pos picks the link to reverse from: with 1 2 3 4 5 and pos 3, davanti is 2 and the
        // result is 1 2 5 4 3. A pos below 2 or past the end reverses the whole list. The test pos
        // >= 2 comes before the cast, which would turn a negative pos into a huge size.
        case Funzione::ribaltaRicorsivo: {
            // The nodes before the link stay as they are.
            const std::size_t davanti = pos >= 2 && static_cast<std::size_t>(pos) <= l.size()
                                            ? static_cast<std::size_t>(pos) - 1
                                            : 0;
            modello::Lista resto(l.begin() + static_cast<std::ptrdiff_t>(davanti), l.end());
            modello::ribalta(resto);
            std::copy(resto.begin(), resto.end(), l.begin() + static_cast<std::ptrdiff_t>(davanti));
            // Here 1 means that the call returned the very link it was given, as the bench's
            // chiama encodes it.
            r.ritorna = 1;
            break;
        }
        case Funzione::esiste:
            r.ritorna = modello::esiste(l, valore) ? 1 : 0;
            // The expected valore is the input itself, so a call that writes into it is reported.
            r.valore = valore;
            break;
        case Funzione::eliminaElemPostoDispari:
            r.ritorna = modello::eliminaElemPostoDispari(l);
            break;
        case Funzione::eliminaElemPostoPari:
            r.ritorna = modello::eliminaElemPostoPari(l);
            break;
    }
    // InitLista makes the nodes unreachable without freeing them.
    if (f != Funzione::InitLista) {
        // Only the net change counts: from 5 nodes to 3 is 0 blocks allocated and 2 freed. The
        // comparisons keep the unsigned subtraction from wrapping.
        r.allocati = l.size() > prima ? l.size() - prima : 0;
        r.liberati = prima > l.size() ? prima - l.size() : 0;
    }
}

// The arguments are long long so that the distance of INT_MIN from 0 or 1 fits.
long long distanza(long long a, long long b) { return a > b ? a - b : b - a; }

// a is simpler than b as a value: nearer 0, and a positive one before its
// negative.
bool valorePiuSemplice(long long a, long long b) {
    // The order is strict: 0, 1, -1, 2, -2 and so on. A value is never simpler than itself, so
    // repeated simplification cannot go round in circles.
    return distanza(a, 0) < distanza(b, 0) || (distanza(a, 0) == distanza(b, 0) && a > b);
}

// a is simpler than b as a position: nearer 1, and the larger of two as near.
bool posizionePiuSemplice(long long a, long long b) {
    return distanza(a, 1) < distanza(b, 1) || (distanza(a, 1) == distanza(b, 1) && a > b);
}

// From da towards verso: half way, then a quarter, an eighth... of the way,
// down to one step: the further first, so that a value that must stay large
// (a sum that overflows) comes down in a few steps, not one at a time.
void passiVerso(long long da, long long verso, std::vector<long long>& candidati) {
    // From 100 towards 0 the steps are -50, -25, -12, -6, -3, -1, giving 50, 75, 88, 94, 97, 99.
    for (long long passo = (verso - da) / 2; passo != 0; passo /= 2) {
        candidati.push_back(da + passo);
    }
    // Needed when da is one away from verso, since the loop then adds nothing. Otherwise it may
    // repeat the last candidate, and when da equals verso it moves away; the callers filter out
    // both.
    candidati.push_back(da > verso ? da - 1 : da + 1);
}

// The simpler values to try in place of v, the simplest first: the smallest
// numbers, then half way to 0, a quarter of the way... and one step nearer.
std::vector<int> valoriPiuSemplici(int v) {
    // For v = 5 the result is 0, 1, -1, 2, -2, 3, -3, 4; for v = 0 it is empty.
    std::vector<long long> candidati = {0, 1, -1, 2, -2, 3, -3};
    const long long w = v;
    passiVerso(w, 0, candidati);
    // Tries dropping just the sign. For INT_MIN the opposite is 2147483648, which fits in long
    // long and is then rejected by the range check below.
    if (w < 0) {
        candidati.push_back(-w);
    }
    std::vector<int> scelti;
    for (const long long c : candidati) {
        if (c >= INT_MIN && c <= INT_MAX && valorePiuSemplice(c, w)) {
            bool nuovo = true;
            for (const int s : scelti) {
                nuovo = nuovo && s != c;
            }
            if (nuovo) {
                scelti.push_back(static_cast<int>(c));
            }
        }
    }
    return scelti;
}

// The same scheme centred on 1: for p = 10 the result is 1, 2, 0, 3, -1, 6, 8, 9.
std::vector<int> posizioniPiuSemplici(int p) {
    const long long q = p;
    std::vector<long long> candidati = {1, 2, 0, 3, -1};
    passiVerso(q, 1, candidati);
    std::vector<int> scelti;
    for (const long long c : candidati) {
        if (c >= INT_MIN && c <= INT_MAX && posizionePiuSemplice(c, q)) {
            bool nuovo = true;
            for (const int s : scelti) {
                nuovo = nuovo && s != c;
            }
            if (nuovo) {
                scelti.push_back(static_cast<int>(c));
            }
        }
    }
    return scelti;
}

}  // namespace

const Firma& firma(Funzione f) { return firme[static_cast<std::size_t>(f)]; }

// Returns null for an unknown name, so the caller must test it; otherwise a pointer into the
// static table, which nobody frees.
const Firma* firmaPerNome(const std::string& nome) {
    for (const Firma& f : firme) {
        if (nome == f.nome) {
            return &f;
        }
    }
    return nullptr;
}

const char* nomeTipo(Tipo t) { return nomiTipi[static_cast<std::size_t>(t)]; }

Tipo tipoPerNome(const std::string& nome) {
    for (std::size_t i = 0; i < sizeof nomiTipi / sizeof nomiTipi[0]; ++i) {
        if (nome == nomiTipi[i]) {
            return static_cast<Tipo>(i);
        }
    }
    // An unknown name gives the same answer as "ok". A caller that must tell them apart has to
    // look at the text too, as leggiEsito does.
    return Tipo::nessuno;
}

Caso generaCaso(Funzione f, std::uint64_t seme, std::uint64_t indice) {
    // The function goes in the top byte, so the same seed and index give different states for
    // different functions. As the index is part of the state, a run can start at any index and
    // meet the same cases.
    Generatore g{seme * 0x100000001b3u ^ (static_cast<std::uint64_t>(f) << 56) ^ indice};
    // This draw is discarded, but it counts: adding, removing or reordering draws from here on
    // changes the cases that a seed stands for.
    g.prossimo();
    Caso c;
    const std::size_t lunghezza = static_cast<std::size_t>(g.sotto(9));
    for (std::size_t i = 0; i < lunghezza; ++i) {
        // The values made so far are passed in so that some can be repeated.
        c.lista.push_back(generaValore(g, c.lista));
    }
    const Firma& fi = firma(f);
    if (fi.haValore) {
        // esiste looks for a value of the list one time in two.
        if (f == Funzione::esiste && !c.lista.empty() && g.sotto(2) == 0) {
            // lunghezza is the list's size here, so the index is in range.
            c.valore = c.lista[static_cast<std::size_t>(g.sotto(static_cast<int>(lunghezza)))];
        } else {
            c.valore = generaValore(g, c.lista);
        }
    }
    if (fi.haPos || f == Funzione::ribaltaRicorsivo) {
        c.pos = generaPosizione(g, lunghezza);
    }
    return c;
}

// Must choose the same link as applica does, or the bench would call the function on one link and
// expect the result of another. The upper bound keeps the bench's walk on real nodes: pos 3 in a
// list of 3 takes 2 steps, to the link that leads to the last node.
std::size_t nodiPrimaDelCollegamento(Funzione f, const Caso& c) {
    return f == Funzione::ribaltaRicorsivo && c.pos >= 2 &&
                   static_cast<std::size_t>(c.pos) <= c.lista.size()
               ? static_cast<std::size_t>(c.pos) - 1
               : 0;
}

std::string testoCollegamento(std::size_t nodiPrima) {
    std::string testo = "lista";
    for (std::size_t i = 0; i < nodiPrima; ++i) {
        testo += "->succ";
    }
    return testo;
}

Risultato atteso(Funzione f, const Caso& c) {
    Risultato r;
    r.lista = c.lista;
    // The list is r.lista itself, changed in place, while r receives the other results.
    applica(f, r.lista, c.valore, c.pos, r);
    return r;
}

// Runs the model on 0, 1, 2... in place of the values, so each number tells which node ends up
// where. An inserted node carries -1, the mark the bench gives to new nodes: InsTesta on 3 nodes
// gives -1 0 1 2, and a reversal 2 1 0.
std::vector<int> nodiAttesi(Funzione f, const Caso& c) {
    modello::Lista nodi;
    for (std::size_t i = 0; i < c.lista.size(); ++i) {
        nodi.push_back(static_cast<int>(i));
    }
    Risultato scarto;
    // esiste on the identities would look for an index: it changes nothing.
    if (f != Funzione::esiste) {
        applica(f, nodi, -1, c.pos, scarto);
    }
    return nodi;
}

// Each candidate differs from c in one thing only: a node less, or one simpler number. Shorter
// lists come first. Removing a node leaves pos as it is, so a position that was inside the list
// may fall outside.
std::vector<Caso> semplificazioni(Funzione f, const Caso& c) {
    std::vector<Caso> casi;
    for (std::size_t i = 0; i < c.lista.size(); ++i) {
        Caso piuCorto = c;
        piuCorto.lista.erase(piuCorto.lista.begin() + static_cast<std::ptrdiff_t>(i));
        casi.push_back(piuCorto);
    }
    for (std::size_t i = 0; i < c.lista.size(); ++i) {
        for (const int v : valoriPiuSemplici(c.lista[i])) {
            Caso piuPiccolo = c;
            piuPiccolo.lista[i] = v;
            casi.push_back(piuPiccolo);
        }
    }
    if (firma(f).haValore) {
        for (const int v : valoriPiuSemplici(c.valore)) {
            Caso piuPiccolo = c;
            piuPiccolo.valore = v;
            casi.push_back(piuPiccolo);
        }
    }
    if (firma(f).haPos || f == Funzione::ribaltaRicorsivo) {
        for (const int p : posizioniPiuSemplici(c.pos)) {
            Caso vicino = c;
            vicino.pos = p;
            casi.push_back(vicino);
        }
    }
    return casi;
}

// With valore 5, pos 2 and the list 7 8 the line is "5 2 2 7 8"; the third number is the length,
// which leggiCaso needs before the values.
std::string scriviCaso(const Caso& c) {
    std::ostringstream riga;
    riga << c.valore << ' ' << c.pos << ' ' << c.lista.size();
    for (const int v : c.lista) {
        riga << ' ' << v;
    }
    return riga.str();
}

bool leggiCaso(const std::string& riga, Caso& c) {
    std::istringstream in(riga);
    std::size_t n = 0;
    c = Caso();
    // The limit is checked before resize, so a bad count cannot ask for a huge block. A negative
    // count wraps to a large unsigned number and is refused as well.
    if (!(in >> c.valore >> c.pos >> n) || n > 1000) {
        return false;
    }
    c.lista.resize(n);
    for (int& v : c.lista) {
        if (!(in >> v)) {
            return false;
        }
    }
    return true;
}

// A passed case is only its index and "ok"; the details follow for a failure.
std::string scriviEsito(std::uint64_t indice, Tipo t, const Risultato& r,
                        const std::string& motivo) {
    std::ostringstream riga;
    riga << indice << ' ' << nomeTipo(t);
    if (t != Tipo::nessuno) {
        riga << ' ' << r.lista.size();
        for (const int v : r.lista) {
            riga << ' ' << v;
        }
        // An optional value is written as a 0 or 1 flag and then a number, 0 when absent, so the
        // count of fields stays fixed. motivo goes last because it contains spaces.
        riga << ' ' << (r.valore ? 1 : 0) << ' ' << r.valore.value_or(0) << ' '
             << (r.ritorna ? 1 : 0) << ' ' << r.ritorna.value_or(0) << ' ' << r.allocati << ' '
             << r.liberati << ' ' << motivo;
    }
    return riga.str();
}

bool leggiEsito(const std::string& riga, std::uint64_t& indice, Tipo& t, Risultato& r,
                std::string& motivo) {
    std::istringstream in(riga);
    std::string tipo;
    // The bench's closing "fine N" line fails here, as its first word is not a number, so it is
    // not taken for a result.
    if (!(in >> indice >> tipo)) {
        return false;
    }
    t = tipoPerNome(tipo);
    r = Risultato();
    motivo.clear();
    if (t == Tipo::nessuno) {
        return tipo == "ok";
    }
    std::size_t n = 0;
    if (!(in >> n) || n > 100000) {
        return false;
    }
    r.lista.resize(n);
    // Failed reads are not tested one by one: the stream stays failed, and the check after the
    // remaining fields catches it.
    for (int& v : r.lista) {
        in >> v;
    }
    int haValore = 0;
    int valore = 0;
    int haRitorna = 0;
    long long ritorna = 0;
    in >> haValore >> valore >> haRitorna >> ritorna >> r.allocati >> r.liberati;
    if (!in) {
        return false;
    }
    if (haValore != 0) {
        r.valore = valore;
    }
    if (haRitorna != 0) {
        r.ritorna = ritorna;
    }
    // Skips the separating space, then takes the rest of the line. An absent reason leaves motivo
    // empty and is not an error.
    std::getline(in >> std::ws, motivo);
    return true;
}

}  // namespace verifica
