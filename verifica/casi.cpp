#include "casi.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <tuple>
#include <utility>

#include "modello.h"

namespace verifica {

namespace {

// Every function's Firma, by its row of the table.
const std::vector<Firma>& firme() {
    static const std::vector<Firma> tutte = [] {
        std::vector<Firma> f;
        for (const operazioni::Voce& v : operazioni::voci) {
            f.push_back(Firma{v.nome.data(), operazioni::simbolo(v), v.id,
                              v.valore != operazioni::Valore::nessuno,
                              v.valore == operazioni::Valore::perRiferimento, v.pos,
                              v.restituisce != operazioni::Restituisce::niente});
        }
        return f;
    }();
    return tutte;
}

constexpr std::size_t lunghezzaMassima = 1024;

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

// A value's place in the order: 0, 1, 2... INT_MAX, then -1, -2... INT_MIN.
long long costoValore(int v) {
    return v >= 0 ? v : static_cast<long long>(INT_MAX) - static_cast<long long>(v);
}

// A position's place in the order: 0, 1, -1, 2, -2...
long long costoPosizione(int p) {
    const long long q = p;
    return q >= 0 ? 2 * q : -2 * q + 1;
}

bool prendePosizione(Funzione f) { return firma(f).haPos || f == Funzione::ribaltaRicorsivo; }

// The values of a case that the order weighs: the list's, then valore.
std::vector<long long> costi(Funzione f, const Caso& c) {
    std::vector<long long> k;
    k.reserve(c.lista.size() + 1);
    for (const int v : c.lista) {
        k.push_back(costoValore(v));
    }
    if (firma(f).haValore) {
        k.push_back(costoValore(c.valore));
    }
    return k;
}

// A case's place in the order of simplicity (casi.h's piuSemplice), to
// compare as a tuple.
struct Chiave {
    std::size_t nodi;
    std::size_t distinti;
    std::vector<long long> ordinati;  // the values' costs, the largest first
    std::vector<long long> costi;     // the same in the case's order
    long long posizione;

    bool operator<(const Chiave& altra) const {
        return std::tie(nodi, distinti, ordinati, costi, posizione) <
               std::tie(altra.nodi, altra.distinti, altra.ordinati, altra.costi, altra.posizione);
    }
};

Chiave chiave(Funzione f, const Caso& c) {
    Chiave k{c.lista.size(), 0, {}, costi(f, c), prendePosizione(f) ? costoPosizione(c.pos) : 0};
    k.ordinati = k.costi;
    std::sort(k.ordinati.rbegin(), k.ordinati.rend());
    k.distinti = static_cast<std::size_t>(std::unique(k.ordinati.begin(), k.ordinati.end()) -
                                          k.ordinati.begin());
    k.ordinati = k.costi;
    std::sort(k.ordinati.rbegin(), k.ordinati.rend());
    return k;
}

// The cases in the order of simplicity, those as simple as another one
// before them left out.
std::vector<Caso> ordina(Funzione f, std::vector<Caso> casi) {
    std::vector<std::pair<Chiave, std::size_t>> chiavi;
    chiavi.reserve(casi.size());
    for (std::size_t i = 0; i < casi.size(); ++i) {
        chiavi.emplace_back(chiave(f, casi[i]), i);
    }
    std::sort(chiavi.begin(), chiavi.end());
    std::vector<Caso> ordinati;
    ordinati.reserve(casi.size());
    for (std::size_t i = 0; i < chiavi.size(); ++i) {
        if (i == 0 || chiavi[i - 1].first < chiavi[i].first) {
            ordinati.push_back(std::move(casi[chiavi[i].second]));
        }
    }
    return ordinati;
}

// Candidate values nearer 0 than v: the smallest numbers, then from v
// towards 0 half way, a quarter of the way... down to one step, so that a
// value that must stay large (two that overflow a sum) comes down in a few
// steps rather than one at a time.
std::vector<int> valoriPiuSemplici(int v) {
    std::vector<long long> candidati = {0, 1, 2, 3};
    const long long w = v;
    for (long long passo = -w / 2; passo != 0; passo /= 2) {
        candidati.push_back(w + passo);
    }
    candidati.push_back(w > 0 ? w - 1 : w + 1);
    if (w < 0) {
        candidati.push_back(-w);
        candidati.push_back(-w - 1);
    }
    std::vector<int> scelti;
    for (const long long c : candidati) {
        if (c >= INT_MIN && c <= INT_MAX && costoValore(static_cast<int>(c)) < costoValore(v)) {
            scelti.push_back(static_cast<int>(c));
        }
    }
    return scelti;
}

std::vector<int> posizioniPiuSemplici(int p) {
    const long long q = p;
    std::vector<long long> candidati = {0, 1, -1, 2, -2, 3, -3, -q};
    for (long long passo = -q / 2; passo != 0; passo /= 2) {
        candidati.push_back(q + passo);
    }
    candidati.push_back(q > 0 ? q - 1 : q + 1);
    std::vector<int> scelti;
    for (const long long c : candidati) {
        if (c >= INT_MIN && c <= INT_MAX &&
            costoPosizione(static_cast<int>(c)) < costoPosizione(p)) {
            scelti.push_back(static_cast<int>(c));
        }
    }
    return scelti;
}

constexpr int valoriPiccoli = 3;  // 0, 1 and 2
constexpr std::size_t nodiPiccoli = 4;

// The small cases of a function, in the order of simplicity; made once.
const std::vector<Caso>& piccoli(Funzione f) {
    static std::vector<Caso> tabella[numeroFunzioni];
    std::vector<Caso>& casi = tabella[static_cast<std::size_t>(f)];
    if (!casi.empty()) {
        return casi;
    }
    for (std::size_t n = 0; n <= nodiPiccoli; ++n) {
        std::size_t liste = 1;
        for (std::size_t i = 0; i < n; ++i) {
            liste *= valoriPiccoli;
        }
        for (std::size_t codice = 0; codice < liste; ++codice) {
            Caso c;
            for (std::size_t i = 0, resto = codice; i < n; ++i, resto /= valoriPiccoli) {
                c.lista.push_back(static_cast<int>(resto % valoriPiccoli));
            }
            const int ultimoValore = firma(f).haValore ? valoriPiccoli - 1 : 0;
            const int ultimaPos = prendePosizione(f) ? static_cast<int>(n) + 1 : 0;
            for (c.valore = 0; c.valore <= ultimoValore; ++c.valore) {
                for (c.pos = -ultimaPos; c.pos <= ultimaPos; ++c.pos) {
                    casi.push_back(c);
                }
            }
        }
    }
    casi = ordina(f, casi);
    return casi;
}

// The numbers of interest beyond 0, 1 and 2: where a mistake that none of
// the small cases shows tends to start (a sentinel, the edge of a char or a
// short, a sum that overflows, the int extremes).
constexpr int valoriInteressanti[] = {3,     4,     8,           16,          128,     256,
                                      32768, 65536, 1 << 30,     INT_MAX - 1, INT_MAX, -1,
                                      -2,    -3,    INT_MIN + 1, INT_MIN};

}  // namespace

const Firma& firma(Funzione f) { return firme()[static_cast<std::size_t>(f)]; }

const Firma* firmaPerNome(const std::string& nome) {
    for (const Firma& f : firme()) {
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

bool piuSemplice(Funzione f, const Caso& a, const Caso& b) { return chiave(f, a) < chiave(f, b); }

std::uint64_t numeroPiccoli(Funzione f) { return piccoli(f).size(); }

std::vector<Caso> interessantiPrima(Funzione f, const Caso& c) {
    const Chiave limite = chiave(f, c);
    const bool conValore = firma(f).haValore;
    const bool conPos = prendePosizione(f);
    std::vector<Caso> casi;
    const auto aggiungi = [&](const Caso& k) {
        if (chiave(f, k) < limite) {
            casi.push_back(k);
        }
    };
    // The numbers of interest that a case holds besides 0, 1 and 2: one, or
    // two in a case of up to 3 values.
    std::vector<std::vector<int>> altri;
    for (std::size_t i = 0; i < std::size(valoriInteressanti); ++i) {
        altri.push_back({valoriInteressanti[i]});
        for (std::size_t j = i + 1; j < std::size(valoriInteressanti); ++j) {
            altri.push_back({valoriInteressanti[i], valoriInteressanti[j]});
        }
    }
    for (std::size_t n = 0; n <= std::min(nodiPiccoli, c.lista.size()); ++n) {
        const std::size_t posti = n + (conValore ? 1 : 0);
        const int ultimaPos = conPos ? static_cast<int>(n) + 1 : 0;
        for (const std::vector<int>& x : altri) {
            if (x.size() == 2 && posti > 3) {
                continue;
            }
            // Each place holds 0, 1, 2 or one of x, every one of x somewhere.
            const std::size_t piccole = static_cast<std::size_t>(valoriPiccoli);
            const std::size_t cifre = piccole + x.size();
            std::size_t combinazioni = 1;
            for (std::size_t i = 0; i < posti; ++i) {
                combinazioni *= cifre;
            }
            for (std::size_t codice = 0; codice < combinazioni; ++codice) {
                Caso k;
                std::vector<bool> presenti(x.size(), false);
                std::size_t resto = codice;
                for (std::size_t i = 0; i < posti; ++i, resto /= cifre) {
                    const std::size_t cifra = resto % cifre;
                    int v = static_cast<int>(cifra);
                    if (cifra >= piccole) {
                        v = x[cifra - piccole];
                        presenti[cifra - piccole] = true;
                    }
                    if (i < n) {
                        k.lista.push_back(v);
                    } else {
                        k.valore = v;
                    }
                }
                // On 4 nodes, up to 2 distinct values: one with 3 comes after
                // every small case of 4 nodes (none has more), and they would
                // be most of the cases to run.
                if (std::find(presenti.begin(), presenti.end(), false) != presenti.end() ||
                    (n == nodiPiccoli && chiave(f, k).distinti > 2)) {
                    continue;
                }
                for (k.pos = conPos ? -1 : 0; k.pos <= ultimaPos; ++k.pos) {
                    aggiungi(k);
                }
            }
        }
    }
    // A position of interest on a small case's list and valore.
    if (conPos) {
        for (const Caso& piccolo : piccoli(f)) {
            const long long fuori = static_cast<long long>(piccolo.lista.size()) + 1;
            if (piccolo.pos != 0 || piccolo.lista.size() > c.lista.size()) {
                continue;
            }
            for (const int p : valoriInteressanti) {
                if (p > fuori || p < -fuori) {
                    Caso k = piccolo;
                    k.pos = p;
                    aggiungi(k);
                }
            }
        }
    }
    return ordina(f, std::move(casi));
}

Caso generaCaso(Funzione f, std::uint64_t seme, std::uint64_t indice) {
    const std::vector<Caso>& tabella = piccoli(f);
    if (indice < tabella.size()) {
        return tabella[indice];
    }
    indice -= tabella.size();
    Generatore g{seme * 0x100000001b3u ^ (static_cast<std::uint64_t>(f) << 56) ^ indice};
    g.prossimo();
    Caso c;
    // A long list one time in sixteen.
    const std::size_t lunghezza = static_cast<std::size_t>(
        g.sotto(16) == 0 ? 9 + g.sotto(static_cast<int>(lunghezzaMassima) - 8) : g.sotto(9));
    for (std::size_t i = 0; i < lunghezza; ++i) {
        c.lista.push_back(generaValore(g, c.lista));
    }
    const Firma& fi = firma(f);
    if (fi.haValore) {
        // esiste looks for a value of the list one time in two.
        if (f == Funzione::esiste && !c.lista.empty() && g.sotto(2) == 0) {
            c.valore = c.lista[static_cast<std::size_t>(g.sotto(static_cast<int>(lunghezza)))];
        } else {
            c.valore = generaValore(g, c.lista);
        }
    }
    if (prendePosizione(f)) {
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

std::vector<Caso> semplificazioni(Funzione f, const Caso& c) {
    std::vector<Caso> casi;
    const std::size_t n = c.lista.size();
    // Parts removed: the whole list, halves, quarters... single nodes.
    for (std::size_t parte = n; parte > 0; parte /= 2) {
        for (std::size_t da = 0; da < n; da += parte) {
            Caso piuCorto = c;
            const auto inizio = piuCorto.lista.begin() + static_cast<std::ptrdiff_t>(da);
            piuCorto.lista.erase(inizio,
                                 inizio + static_cast<std::ptrdiff_t>(std::min(parte, n - da)));
            casi.push_back(piuCorto);
        }
    }
    // Values, on lists short enough for one candidate a value and a choice.
    if (n <= nodiValoreAValore) {
        std::vector<int> presenti = c.lista;
        if (firma(f).haValore) {
            presenti.push_back(c.valore);
        }
        const auto cambia = [&](int& dove, const Caso& base, std::vector<int> scelte) {
            scelte.insert(scelte.end(), presenti.begin(), presenti.end());
            for (const int v : scelte) {
                const int prima = dove;
                dove = v;
                casi.push_back(base);
                dove = prima;
            }
        };
        Caso lavoro = c;
        for (std::size_t i = 0; i < n; ++i) {
            cambia(lavoro.lista[i], lavoro, valoriPiuSemplici(c.lista[i]));
        }
        if (firma(f).haValore) {
            cambia(lavoro.valore, lavoro, valoriPiuSemplici(c.valore));
        }
    }
    // On a longer list, the values all at once or in parts: every value of
    // the list made one of 0 to 3 (and valore too), each half, quarter ...
    // each single value made 0, and valore alone nearer 0; about as many
    // candidates as the parts removed above, whatever the values.
    const bool conValore = firma(f).haValore;
    if (n > nodiValoreAValore) {
        for (int uguale = 0; uguale <= 3; ++uguale) {
            Caso uniforme = c;
            std::fill(uniforme.lista.begin(), uniforme.lista.end(), uguale);
            casi.push_back(uniforme);
            for (int v = 0; conValore && v <= 3; ++v) {
                uniforme.valore = v;
                casi.push_back(uniforme);
            }
        }
        for (std::size_t parte = n; parte > 0; parte /= 2) {
            for (std::size_t da = 0; da < n; da += parte) {
                Caso azzerato = c;
                const auto inizio = azzerato.lista.begin() + static_cast<std::ptrdiff_t>(da);
                std::fill(inizio, inizio + static_cast<std::ptrdiff_t>(std::min(parte, n - da)), 0);
                casi.push_back(azzerato);
            }
        }
        for (int v : conValore ? valoriPiuSemplici(c.valore) : std::vector<int>()) {
            Caso altro = c;
            altro.valore = v;
            casi.push_back(altro);
        }
    }
    // Every occurrence of a value changed at once (the distinct values stay
    // as few), and every negative value made positive; on a longer list, only
    // while it has few distinct values.
    std::vector<int> presenti = c.lista;
    if (conValore) {
        presenti.push_back(c.valore);
    }
    std::sort(presenti.begin(), presenti.end());
    presenti.erase(std::unique(presenti.begin(), presenti.end()), presenti.end());
    if (n <= nodiValoreAValore || presenti.size() <= 16) {
        const auto sostituisci = [&c, &f](const auto& nuovo) {
            Caso altro = c;
            for (int& v : altro.lista) {
                v = nuovo(v);
            }
            if (firma(f).haValore) {
                altro.valore = nuovo(altro.valore);
            }
            return altro;
        };
        for (const int vecchio : presenti) {
            for (const int v : valoriPiuSemplici(vecchio)) {
                casi.push_back(sostituisci([vecchio, v](int x) { return x == vecchio ? v : x; }));
            }
        }
        casi.push_back(sostituisci([](int x) { return x >= 0 ? x : x == INT_MIN ? INT_MAX : -x; }));
    }
    // Two values brought together, their sum kept: the larger comes down
    // where the failure needs only the total (a sum that overflows).
    if (n <= 16) {
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                const long long a = c.lista[i];
                const long long b = c.lista[j];
                if (i != j && a > b && b >= 0) {
                    Caso pari = c;
                    pari.lista[i] = static_cast<int>(a - (a - b) / 2);
                    pari.lista[j] = static_cast<int>(b + (a - b) / 2);
                    casi.push_back(pari);
                }
            }
        }
    }
    if (prendePosizione(f)) {
        for (const int p : posizioniPiuSemplici(c.pos)) {
            Caso vicino = c;
            vicino.pos = p;
            casi.push_back(vicino);
        }
    }
    const Chiave questo = chiave(f, c);
    std::vector<Caso> scelti;
    for (Caso& candidato : casi) {
        if (chiave(f, candidato) < questo) {
            scelti.push_back(std::move(candidato));
        }
    }
    return ordina(f, std::move(scelti));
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
    if (!(in >> c.valore >> c.pos >> n) || n > 100000) {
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

std::string scriviEsito(std::uint64_t indice, Tipo t, const Risultato& r,
                        const std::string& motivo) {
    std::ostringstream riga;
    riga << indice << ' ' << nomeTipo(t);
    if (t != Tipo::nessuno) {
        riga << ' ' << r.lista.size();
        for (const int v : r.lista) {
            riga << ' ' << v;
        }
        riga << ' ' << (r.valore ? 1 : 0) << ' ' << r.valore.value_or(0) << ' '
             << (r.ritorna ? 1 : 0) << ' ' << r.ritorna.value_or(0) << ' ' << r.allocati << ' '
             << r.liberati << ' ' << r.nodi.size() << ' ' << r.testa;
        for (const NodoRimasto& nodo : r.nodi) {
            const char stato = nodo.stato == StatoRimasto::collegato ? 'c'
                               : nodo.stato == StatoRimasto::perso   ? 'p'
                               : nodo.stato == StatoRimasto::ignoto  ? 'i'
                                                                     : 'l';
            riga << ' ' << nodo.id << ' ' << stato << ' ' << nodo.valore << ' ' << nodo.succ;
        }
        riga << ' ' << motivo;
    }
    return riga.str();
}

namespace {

// "K TESTA NODI" of a result or crash line, into r's testa and nodi.
bool leggiNodi(std::istream& in, Risultato& r) {
    std::size_t rimasti = 0;
    if (!(in >> rimasti >> r.testa) || rimasti > 200000) {
        return false;
    }
    r.nodi.resize(rimasti);
    for (NodoRimasto& nodo : r.nodi) {
        char stato = 0;
        in >> nodo.id >> stato >> nodo.valore >> nodo.succ;
        nodo.stato = stato == 'c'   ? StatoRimasto::collegato
                     : stato == 'p' ? StatoRimasto::perso
                     : stato == 'i' ? StatoRimasto::ignoto
                                    : StatoRimasto::liberato;
    }
    return static_cast<bool>(in);
}

}  // namespace

bool leggiEsito(const std::string& riga, std::uint64_t& indice, Tipo& t, Risultato& r,
                std::string& motivo) {
    std::istringstream in(riga);
    std::string tipo;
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
    for (int& v : r.lista) {
        in >> v;
    }
    int haValore = 0;
    int valore = 0;
    int haRitorna = 0;
    long long ritorna = 0;
    in >> haValore >> valore >> haRitorna >> ritorna >> r.allocati >> r.liberati;
    if (!leggiNodi(in, r)) {
        return false;
    }
    if (haValore != 0) {
        r.valore = valore;
    }
    if (haRitorna != 0) {
        r.ritorna = ritorna;
    }
    std::getline(in >> std::ws, motivo);
    return true;
}

bool leggiCrash(const std::string& riga, std::uint64_t& indice, Risultato& r) {
    std::istringstream in(riga);
    std::string parola;
    r = Risultato();
    return in >> parola >> indice && parola == "crash" && leggiNodi(in, r);
}

}  // namespace verifica
