// The picture of a trace step. As the pictures of ListaShell, it needs no
// layout engine: the frames are boxes in a column, one row a variable, and the
// nodes sit in slots in rows; every size follows from the widest text at a
// fixed width per character, so the picture has the same bytes on every
// machine, whatever its fonts.
//
// The places of the nodes are fixed for a group of steps: while one call from
// the program's outermost frame runs, and, outside such calls, for each step
// alone. A group lays its nodes out in list order from the first pointer
// variable of the outermost frame, then the other chains that its variables
// reach, then any other node; a node allocated during the group takes the
// next free slot. So a reversal turns arrows between boxes that stay put.
#include "traccia.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "nodo_svg.h"
#include "risorse.h"
#include "testo.h"

namespace {

// Every size of the picture, in SVG user units. Text widths are counted at
// a fixed width per character, a little more than a monospace font's at
// each size (DejaVu Sans Mono: 0.602 em).
constexpr long margine = 16;
constexpr long inizioY = 52;  // below the two lines of the caption
constexpr long altezzaBox = static_cast<long>(altezzaNodo);
constexpr long larghezzaSucc = static_cast<long>(cellaSucc);
constexpr long spazio = 40;          // between two slots: the arrow
constexpr long sopraNodo = 22;       // room for the identity label above a box
constexpr long altezzaRiga = 96;     // label, box, index label, arrows below
constexpr long carattere = 9;        // of the 14px text in the cells
constexpr long carattereNome = 8;    // of the 13px names and headers
constexpr long bordo = 16;           // room around a cell's text
constexpr long minimoCifre = 4;      // a node's cell holds 4 characters at least
constexpr long massimoValore = 14;   // code points of a variable's value shown
constexpr long massimoNome = 16;     // code points of a variable's name shown
constexpr long testataCornice = 26;  // a frame's header
constexpr long rigaVariabile = 28;   // one variable in a frame
constexpr long cellaVariabile = 22;  // the height of a variable's cell
constexpr long cellaPuntatore = 28;  // the width of a pointer's cell
constexpr long traCornici = 10;      // between two frames
constexpr long corridoio = 72;       // between the frames and the nodes: the arrows
constexpr long massimoPerRiga = 7;   // slots in a row, at most
constexpr long massimoCornici = 9;   // frames drawn; in a deeper stack, the middle ones are hidden

std::string n(long numero) { return std::to_string(numero); }

long puntiDi(const std::string& testo) {
    return static_cast<long>(std::count_if(testo.begin(), testo.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

struct Punto {
    long x = 0;
    long y = 0;
};

// Coordinates here are never negative: the picture's origin is its top left.
std::size_t u(long coordinata) { return static_cast<std::size_t>(std::max(0L, coordinata)); }

void scritta(std::string& svg, std::string_view classe, long x, long y,
             const std::string& contenuto, bool centrato = false) {
    testo(svg, classe, u(x), u(y), contenuto, centrato);
}

// A box anywhere, of any height.
void riquadro(std::string& svg, std::string_view classe, long x, long y, long w, long h) {
    svg += "<rect class=\"";
    svg += classe;
    svg += "\" x=\"" + n(x) + "\" y=\"" + n(y) + "\" width=\"" + n(w) + "\" height=\"" + n(h) +
           "\"/>\n";
}

void tratto(std::string& svg, std::string_view classe, long x1, long y1, long x2, long y2) {
    linea(svg, classe, u(x1), u(y1), u(x2), u(y2));
}

// A dot of the given class (punto is the one an arrow leaves from).
void pallino(std::string& svg, std::string_view classe, long x, long y) {
    svg += "<circle class=\"";
    svg += classe;
    svg += "\" cx=\"" + n(x) + "\" cy=\"" + n(y) + "\" r=\"3\"/>\n";
}

enum class Verso { destra, sinistra, su };

// An arrow's head with its tip at (x, y), pointing verso.
void testaFreccia(std::string& svg, long x, long y, Verso verso) {
    svg += "<polygon points=\"" + n(x) + "," + n(y) + " ";
    if (verso == Verso::destra) {
        svg += n(x - 8) + "," + n(y - 4) + " " + n(x - 8) + "," + n(y + 4);
    } else if (verso == Verso::sinistra) {
        svg += n(x + 8) + "," + n(y - 4) + " " + n(x + 8) + "," + n(y + 4);
    } else {
        svg += n(x - 4) + "," + n(y + 8) + " " + n(x + 4) + "," + n(y + 8);
    }
    svg += "\"/>\n";
}

// The sizes of every picture of one trace, from its widest texts, so that
// the pictures of a page line up from step to step.
struct Misure {
    long cellaValore = 0;     // a node's value cell
    long larghezzaNodo = 0;   // a node's box
    long passoX = 0;          // from one slot to the next
    long perRiga = 0;         // slots in a row
    long larghezzaNome = 0;   // the names' column in a frame
    long larghezzaCella = 0;  // a variable's cell
    long larghezzaCornice = 0;
    long inizioXNodi = 0;  // the first slot of a row
    long larghezza = 0;    // of the picture
};

std::string testoVariabile(const VariabileTraccia& v) {
    return v.inizializzata ? accorcia(testoValido(v.valore), massimoValore) : "?";
}

// A reference that names its cell is drawn as an arrow to that cell; any
// other as what it refers to, a pointer or a value.
bool riferita(const VariabileTraccia& v) {
    return v.rif == Riferimento::variabile || v.rif == Riferimento::succ;
}

bool puntatore(const VariabileTraccia& v) { return v.punta != Bersaglio::assente || riferita(v); }

// A group of steps whose nodes keep their places.
struct Impianto {
    std::unordered_map<std::size_t, long> posto;  // node id -> slot
    long posti = 0;
};

// The step's nodes by id.
using PerId = std::unordered_map<std::size_t, const NodoTraccia*>;

PerId perId(const PassoTraccia& passo) {
    PerId nodi;
    for (const NodoTraccia& nodo : passo.nodi) {
        nodi.emplace(nodo.id, &nodo);
    }
    return nodi;
}

// The chain from the node a pointer designates, as far as its links lead to
// nodes, each once.
std::vector<std::size_t> catena(const PerId& nodi, Bersaglio b, std::size_t id) {
    std::vector<std::size_t> ordine;
    std::unordered_set<std::size_t> visti;
    while (b == Bersaglio::nodo && visti.insert(id).second) {
        const auto trovato = nodi.find(id);
        if (trovato == nodi.end()) {
            break;
        }
        ordine.push_back(id);
        b = trovato->second->succ;
        id = trovato->second->succId;
    }
    return ordine;
}

// The first pointer variable of the outermost frame: the list as the program
// holds it.
const VariabileTraccia* testaDi(const PassoTraccia& passo) {
    if (passo.pila.empty()) {
        return nullptr;
    }
    for (const VariabileTraccia& v : passo.pila.back().variabili) {
        if (v.punta != Bersaglio::assente && v.inizializzata) {
            return &v;
        }
    }
    return nullptr;
}

bool liberato(const NodoTraccia& nodo) { return nodo.stato == StatoNodoTraccia::liberato; }

// The freed nodes that step passo draws: those a pointer or a link still
// reaches, and those freed since prima (the step before, or null).
std::unordered_set<std::size_t> fantasmi(const PassoTraccia& passo, const PerId& nodi,
                                         const PassoTraccia* prima) {
    std::unordered_set<std::size_t> scelti;
    const auto seLiberato = [&](std::size_t id) {
        const auto nodo = nodi.find(id);
        if (nodo != nodi.end() && liberato(*nodo->second)) {
            scelti.insert(id);
        }
    };
    for (const CorniceTraccia& cornice : passo.pila) {
        for (const VariabileTraccia& v : cornice.variabili) {
            if (v.inizializzata && v.punta == Bersaglio::nodo) {
                seLiberato(v.puntaId);
            }
        }
    }
    for (const NodoTraccia& nodo : passo.nodi) {
        if (!liberato(nodo) && nodo.succ == Bersaglio::nodo) {
            seLiberato(nodo.succId);
        }
    }
    if (prima != nullptr) {
        for (const NodoTraccia& vecchio : prima->nodi) {
            if (!liberato(vecchio)) {
                seLiberato(vecchio.id);
            }
        }
    }
    return scelti;
}

void aggiungi(Impianto& impianto, std::size_t id) {
    if (impianto.posto.emplace(id, impianto.posti).second) {
        ++impianto.posti;
    }
}

// The layout of a group that begins at passo (prima is the step before, or
// null). A freed node takes a slot only while it is drawn, so that the
// ghosts of a long run do not push the nodes it makes out of the picture.
Impianto impiantoDi(const PassoTraccia& passo, const PassoTraccia* prima) {
    Impianto impianto;
    const PerId nodi = perId(passo);
    const auto segui = [&](const VariabileTraccia& v) {
        if (!v.inizializzata) {
            return;
        }
        for (const std::size_t id : catena(nodi, v.punta, v.puntaId)) {
            aggiungi(impianto, id);
        }
    };
    if (const VariabileTraccia* testa = testaDi(passo)) {
        segui(*testa);
    }
    for (auto cornice = passo.pila.rbegin(); cornice != passo.pila.rend(); ++cornice) {
        for (const VariabileTraccia& v : cornice->variabili) {
            segui(v);
        }
    }
    for (const NodoTraccia& nodo : passo.nodi) {
        if (nodo.stato == StatoNodoTraccia::liberato) {
            continue;
        }
        for (const std::size_t id : catena(nodi, Bersaglio::nodo, nodo.id)) {
            aggiungi(impianto, id);
        }
    }
    // Freed nodes last: only those drawn.
    const std::unordered_set<std::size_t> disegnati = fantasmi(passo, nodi, prima);
    for (const NodoTraccia& nodo : passo.nodi) {
        if (disegnati.count(nodo.id) != 0) {
            aggiungi(impianto, nodo.id);
        }
    }
    return impianto;
}

// Whether step s begins a group of its own: a step in the outermost frame
// (main, or the shell running a script), but the return into it, which ends
// a call; and each call from the outermost frame.
bool iniziaGruppo(const Traccia& traccia, std::size_t s) {
    if (s == 0) {
        return true;
    }
    const PassoTraccia& passo = traccia.passi[s];
    const std::size_t profondita = passo.pila.size();
    return (profondita <= 1 && passo.evento != EventoTraccia::ritorno) ||
           (profondita == 2 && passo.evento == EventoTraccia::chiamata);
}

// The group's layout, carried to step passo: the nodes it allocated, and a
// ghost that a pointer reaches again, in the next free slots.
void estendi(Impianto& impianto, const PassoTraccia& passo, const PassoTraccia& prima) {
    const PerId nodi = perId(passo);
    const std::unordered_set<std::size_t> disegnati = fantasmi(passo, nodi, &prima);
    for (const NodoTraccia& nodo : passo.nodi) {
        if (!liberato(nodo) || disegnati.count(nodo.id) != 0) {
            aggiungi(impianto, nodo.id);
        }
    }
}

Misure misureDi(const Traccia& traccia) {
    long cifre = minimoCifre;
    long nome = 4;
    long valore = 1;
    long testata = 8;
    long posti = 1;
    bool conPuntatori = false;
    for (const PassoTraccia& passo : traccia.passi) {
        for (const NodoTraccia& nodo : passo.nodi) {
            cifre = std::max(cifre, static_cast<long>(std::to_string(nodo.valore).size()));
        }
        posti = std::max(posti, static_cast<long>(passo.nodi.size()));
        for (const CorniceTraccia& cornice : passo.pila) {
            testata = std::max(
                testata, puntiDi(accorcia(testoValido(cornice.funzione), 24)) + 2 +
                             static_cast<long>(n(static_cast<long>(cornice.riga)).size()) + 5);
            for (const VariabileTraccia& v : cornice.variabili) {
                nome = std::max(nome, puntiDi(accorcia(testoValido(v.nome), massimoNome)));
                if (puntatore(v)) {
                    conPuntatori = true;
                } else {
                    valore = std::max(valore, puntiDi(testoVariabile(v)));
                }
            }
        }
    }
    Misure m;
    m.cellaValore = cifre * carattere + bordo;
    m.larghezzaNodo = m.cellaValore + larghezzaSucc;
    m.passoX = m.larghezzaNodo + spazio;
    m.perRiga = std::min(massimoPerRiga, std::max<long>(posti, 4));
    m.larghezzaNome = nome * carattereNome;
    m.larghezzaCella = std::max(valore * carattere + 12, conPuntatori ? cellaPuntatore : 0);
    m.larghezzaCornice =
        std::max(8 + m.larghezzaNome + 10 + m.larghezzaCella + 8, testata * carattereNome + 16);
    m.inizioXNodi = margine + m.larghezzaCornice + corridoio;
    m.larghezza = m.inizioXNodi + m.perRiga * m.passoX - spazio + margine;
    return m;
}

// What one picture draws, and where.
struct Disegno {
    const Misure* m = nullptr;
    const Traccia* traccia = nullptr;
    const PassoTraccia* passo = nullptr;
    std::size_t indicePasso = 0;          // passo's place in the trace
    const PassoTraccia* prima = nullptr;  // the step before, or null
    const Impianto* impianto = nullptr;
    PerId nodi;
    PerId nodiPrima;
    std::size_t maxNodi = 0;
    std::unordered_map<std::size_t, std::size_t> indice;  // node id -> index in the list
    std::unordered_set<std::size_t> raggiunti;            // freed nodes that a pointer reaches
    std::unordered_set<std::size_t> disegnati;            // node ids drawn in their slots
    long nascosti = 0;                                    // nodes past maxNodi, behind the mark
    long postoAltri = -1;                                 // the slot of that mark
    std::string svg;
};

Punto posizioneNodo(const Disegno& d, long s) {
    return Punto{d.m->inizioXNodi + (s % d.m->perRiga) * d.m->passoX,
                 inizioY + sopraNodo + (s / d.m->perRiga) * altezzaRiga};
}

// Where an arrow to node id ends: its slot, or the mark of the hidden ones;
// false when it is not drawn at all.
bool doveNodo(const Disegno& d, std::size_t id, Punto& p) {
    const auto posto = d.impianto->posto.find(id);
    if (posto == d.impianto->posto.end()) {
        return false;
    }
    if (d.disegnati.count(id) != 0) {
        p = posizioneNodo(d, posto->second);
        return true;
    }
    if (d.postoAltri >= 0 && posto->second >= d.postoAltri) {
        p = posizioneNodo(d, d.postoAltri);
        return true;
    }
    return false;
}

// Decides which nodes are drawn: every node still allocated, a freed one in
// the step that freed it or while a pointer reaches it; up to maxNodi slots.
void scegliNodi(Disegno& d) {
    // The ghosts a pointer or a link reaches: their arrows are dangling.
    d.raggiunti = fantasmi(*d.passo, d.nodi, nullptr);
    const std::unordered_set<std::size_t> visibili = fantasmi(*d.passo, d.nodi, d.prima);
    const long limite = static_cast<long>(d.maxNodi);
    for (const NodoTraccia& nodo : d.passo->nodi) {
        if (liberato(nodo) && visibili.count(nodo.id) == 0) {
            continue;
        }
        const long posto = d.impianto->posto.at(nodo.id);
        if (posto < limite) {
            d.disegnati.insert(nodo.id);
        } else {
            ++d.nascosti;
        }
    }
    if (d.nascosti > 0) {
        d.postoAltri = limite;
    }
    if (const VariabileTraccia* testa = testaDi(*d.passo)) {
        std::size_t i = 0;
        for (const std::size_t id : catena(d.nodi, testa->punta, testa->puntaId)) {
            if (!liberato(*d.nodi.at(id))) {
                d.indice.emplace(id, i++);
            }
        }
    }
}

// The path of a link from the succ cell of the box at a to the box at b:
// straight to the next slot of the same row; in an arc below the row to a
// box on its left (as a reversal turns them), into that box's bottom; else
// down into the gap below a's row, along it, and up or down the gap before
// b into b's left edge.
void percorsoLegame(std::string& svg, const Misure& m, Punto a, Punto b, long livello) {
    const long x = a.x + m.cellaValore + larghezzaSucc / 2;
    const long y = a.y + altezzaBox / 2;
    const long fineY = b.y + altezzaBox / 2;
    if (b.y == a.y && b.x <= a.x) {
        const long tx = b.x + m.cellaValore - 8;
        const long sotto = a.y + altezzaBox + 26 + 6 * livello;
        svg += "<path d=\"M" + n(x) + "," + n(y) + " C" + n(x) + "," + n(sotto) + " " + n(tx) +
               "," + n(sotto) + " " + n(tx) + "," + n(a.y + altezzaBox + 8) + "\"/>\n";
        testaFreccia(svg, tx, a.y + altezzaBox + 1, Verso::su);
        return;
    }
    svg += "<path d=\"M" + n(x) + "," + n(y);
    if (!(b.y == a.y && b.x == a.x + m.passoX)) {
        svg += " V" + n(a.y + altezzaBox + 20 + 8 * livello) + " H" + n(b.x - 20) + " V" + n(fineY);
    }
    svg += " H" + n(b.x - 8) + "\"/>\n";
    testaFreccia(svg, b.x - 1, fineY, Verso::destra);
}

// The path of a pointer's arrow from (sx, sy) to the box at p: out of the
// frames to the right, under the row of nodes, and up the gap before the box
// into its left edge, below where a link comes in.
void percorsoPuntatore(std::string& svg, long sx, long sy, long uscita, Punto p,
                       bool primaColonna) {
    const long ty = p.y + altezzaBox - 9;
    // Into a box of the first column, straight across the corridor; else
    // under the boxes before it.
    const long sotto = primaColonna ? ty : p.y + altezzaBox + 40;
    svg += "<path d=\"M" + n(sx) + "," + n(sy) + " H" + n(uscita) + " C" + n(uscita + 48) + "," +
           n(std::max(sy, sotto)) + " " + n(p.x - 34) + "," + n(sotto) + " " + n(p.x - 20) + "," +
           n(ty) + " H" + n(p.x - 8) + "\"/>\n";
    testaFreccia(svg, p.x - 1, ty, Verso::destra);
}

// The place of a variable's cell.
struct Cella {
    long x = 0;
    long y = 0;  // its top
    long w = 0;
};

// Where each variable of the stack is drawn, by frame (as in the step,
// innermost first) and by variable. A hidden frame has none.
using Celle = std::vector<std::vector<Cella>>;

std::string nomeFrame(const CorniceTraccia& cornice) {
    return accorcia(testoValido(cornice.funzione), 24);
}

// The frames drawn: all of a shallow stack, or the outermost and the
// innermost ones of a deep one, around a mark that counts the others.
struct Pila {
    std::vector<std::size_t> disegnate;  // indices into the step's pila, outermost first
    std::size_t nascosteDopo = 0;        // the mark comes after this many of disegnate
    std::size_t nascoste = 0;
};

Pila sceltaPila(const PassoTraccia& passo) {
    Pila pila;
    const std::size_t quante = passo.pila.size();
    if (quante <= static_cast<std::size_t>(massimoCornici)) {
        for (std::size_t i = quante; i-- > 0;) {
            pila.disegnate.push_back(i);
        }
        return pila;
    }
    const std::size_t esterne = 2;
    const std::size_t interne = static_cast<std::size_t>(massimoCornici) - esterne - 1;
    for (std::size_t k = 0; k < esterne; ++k) {
        pila.disegnate.push_back(quante - 1 - k);
    }
    for (std::size_t i = interne; i-- > 0;) {
        pila.disegnate.push_back(i);
    }
    pila.nascosteDopo = esterne;
    pila.nascoste = quante - esterne - interne;
    return pila;
}

// The variable of the same name in the frame at the same depth from the
// outermost in the step before, when that frame runs the same function.
const VariabileTraccia* primaDi(const Disegno& d, std::size_t cornice, const std::string& nome) {
    if (d.prima == nullptr) {
        return nullptr;
    }
    const std::size_t profondita = d.passo->pila.size() - 1 - cornice;
    if (profondita >= d.prima->pila.size()) {
        return nullptr;
    }
    const CorniceTraccia& vecchia = d.prima->pila[d.prima->pila.size() - 1 - profondita];
    if (vecchia.funzione != d.passo->pila[cornice].funzione) {
        return nullptr;
    }
    for (const VariabileTraccia& v : vecchia.variabili) {
        if (v.nome == nome) {
            return &v;
        }
    }
    return nullptr;
}

bool cambiata(const VariabileTraccia& ora, const VariabileTraccia* prima) {
    if (prima == nullptr) {
        return ora.inizializzata;
    }
    return ora.inizializzata != prima->inizializzata || ora.valore != prima->valore ||
           ora.punta != prima->punta || ora.puntaId != prima->puntaId || ora.rif != prima->rif ||
           ora.rifSucc != prima->rifSucc || ora.rifNome != prima->rifNome ||
           ora.rifFunzione != prima->rifFunzione;
}

// Draws the frames, returns the bottom of the column and fills celle.
long disegnaPila(Disegno& d, const Pila& pila, Celle& celle) {
    const Misure& m = *d.m;
    const PassoTraccia& passo = *d.passo;
    celle.assign(passo.pila.size(), {});
    long y = inizioY;
    const long x = margine;
    for (std::size_t k = 0; k < pila.disegnate.size(); ++k) {
        if (pila.nascoste > 0 && k == pila.nascosteDopo) {
            d.svg += "<g class=\"cornici-nascoste\" data-quanti=\"" +
                     n(static_cast<long>(pila.nascoste)) + "\">\n";
            riquadro(d.svg, "nascosti", x, y, m.larghezzaCornice, 30);
            scritta(d.svg, "nome", x + m.larghezzaCornice / 2, y + 20,
                    n(static_cast<long>(pila.nascoste)) + " frames hidden", true);
            d.svg += "</g>\n";
            y += 30 + traCornici;
        }
        const std::size_t i = pila.disegnate[k];
        const CorniceTraccia& cornice = passo.pila[i];
        const bool corrente = i == 0;
        const long altezza =
            testataCornice + static_cast<long>(cornice.variabili.size()) * rigaVariabile + 6;
        d.svg += std::string("<g class=\"cornice") + (corrente ? " corrente" : "") +
                 "\" data-funzione=\"" + perXml(cornice.funzione) + "\" data-livello=\"" +
                 n(static_cast<long>(i)) + "\">\n";
        riquadro(d.svg, "cornice-bordo", x, y, m.larghezzaCornice, altezza);
        riquadro(d.svg, "cornice-testata", x, y, m.larghezzaCornice, testataCornice - 4);
        scritta(d.svg, "funzione", x + 8, y + 16, nomeFrame(cornice));
        d.svg += "<text class=\"etichetta\" x=\"" + n(x + m.larghezzaCornice - 8) + "\" y=\"" +
                 n(y + 16) + "\" text-anchor=\"end\">" +
                 (corrente ? std::string("\xE2\x96\xB6 ") : std::string()) + "line " +
                 n(static_cast<long>(cornice.riga)) + "</text>\n";
        long yv = y + testataCornice;
        for (std::size_t j = 0; j < cornice.variabili.size(); ++j) {
            const VariabileTraccia& v = cornice.variabili[j];
            const bool cambio = cambiata(v, primaDi(d, i, v.nome));
            const bool conPuntatore = puntatore(v);
            const long w = conPuntatore ? cellaPuntatore : m.larghezzaCella;
            const Cella cella{x + 8 + m.larghezzaNome + 10, yv + 3, w};
            celle[i].push_back(cella);
            std::string classi = "variabile";
            if (!v.inizializzata) {
                classi += " indefinita";
            }
            if (cambio) {
                classi += " cambiato";
            }
            d.svg += "<g class=\"" + classi + "\" data-nome=\"" + perXml(v.nome) + "\">\n";
            scritta(d.svg, "nome", x + 8, yv + 19, accorcia(testoValido(v.nome), massimoNome));
            riquadro(d.svg, "campo-variabile", cella.x, cella.y, cella.w, cellaVariabile);
            if (!v.inizializzata) {
                scritta(d.svg, "indefinito", cella.x + cella.w / 2, cella.y + 16, "?", true);
            } else if (riferita(v)) {
                pallino(d.svg, "punto-rif", cella.x + cella.w / 2, cella.y + cellaVariabile / 2);
            } else if (v.punta == Bersaglio::ignoto) {
                scritta(d.svg, "ignoto", cella.x + cella.w / 2, cella.y + 16, "?", true);
            } else if (!conPuntatore) {
                scritta(d.svg, "numero", cella.x + cella.w / 2, cella.y + 16, testoVariabile(v),
                        true);
            }
            d.svg += "</g>\n";
            yv += rigaVariabile;
        }
        d.svg += "</g>\n";
        y += altezza + traCornici;
    }
    return y - traCornici;
}

std::string attributiNodo(const NodoTraccia& nodo) {
    return " data-id=\"" + std::to_string(nodo.id) + "\" data-valore=\"" +
           std::to_string(nodo.valore) + "\"";
}

// The node's succ in the step before, when it existed and was not freed.
const NodoTraccia* nodoPrima(const Disegno& d, std::size_t id) {
    const auto trovato = d.nodiPrima.find(id);
    return trovato == d.nodiPrima.end() ? nullptr : trovato->second;
}

void disegnaNodi(Disegno& d) {
    const Misure& m = *d.m;
    // Replaced links first, under the others: faint, from the old source to
    // the old target.
    for (const NodoTraccia& nodo : d.passo->nodi) {
        const NodoTraccia* vecchio = nodoPrima(d, nodo.id);
        if (d.disegnati.count(nodo.id) == 0 || liberato(nodo) || vecchio == nullptr ||
            liberato(*vecchio) || vecchio->succ != Bersaglio::nodo ||
            (nodo.succ == Bersaglio::nodo && nodo.succId == vecchio->succId)) {
            continue;
        }
        Punto a;
        Punto b;
        if (d.disegnati.count(vecchio->succId) == 0 || !doveNodo(d, nodo.id, a) ||
            !doveNodo(d, vecchio->succId, b)) {
            continue;
        }
        d.svg += "<g class=\"sostituito\" data-da=\"" + std::to_string(nodo.id) + "\" data-a=\"" +
                 std::to_string(vecchio->succId) + "\">\n";
        percorsoLegame(d.svg, m, a, b, a.y == b.y ? 0 : 1);
        d.svg += "</g>\n";
    }
    for (const NodoTraccia& nodo : d.passo->nodi) {
        if (d.disegnati.count(nodo.id) == 0) {
            continue;
        }
        const Punto p = posizioneNodo(d, d.impianto->posto.at(nodo.id));
        const NodoTraccia* vecchio = nodoPrima(d, nodo.id);
        const bool nuovo = d.prima != nullptr && vecchio == nullptr;
        const bool ricollegato =
            vecchio == nullptr ? nuovo
                               : vecchio->succ != nodo.succ || (nodo.succ == Bersaglio::nodo &&
                                                                vecchio->succId != nodo.succId);
        std::string classe;
        std::string etichetta = "#" + std::to_string(nodo.id);
        if (liberato(nodo)) {
            classe = "liberato";
            etichetta += " freed";
        } else if (nodo.stato == StatoNodoTraccia::perso) {
            classe = "perso";
        } else {
            classe = "nodo";
        }
        if (nuovo) {
            if (classe == "nodo") {
                classe += " nuovo";
            }
            etichetta += " new";
        }
        std::string attributi = attributiNodo(nodo);
        std::string indice;
        const auto i = d.indice.find(nodo.id);
        if (i != d.indice.end() && classe.rfind("nodo", 0) == 0) {
            attributi += " data-indice=\"" + std::to_string(i->second) + "\"";
            indice = "[" + std::to_string(i->second) + "]";
        }
        d.svg += "<g class=\"";
        d.svg += classe;
        d.svg += "\"";
        d.svg += attributi;
        d.svg += " transform=\"translate(" + n(p.x) + "," + n(p.y) + ")\">\n";
        const Succ cellaSuccDi = liberato(nodo)                   ? Succ::croce
                                 : nodo.succ == Bersaglio::nullo  ? Succ::nullo
                                 : nodo.succ == Bersaglio::ignoto ? Succ::ignoto
                                                                  : Succ::freccia;
        celleNodo(d.svg, static_cast<std::size_t>(m.cellaValore), nodo.valore, etichetta, indice,
                  cellaSuccDi, ricollegato);
        d.svg += "</g>\n";
        if (liberato(nodo) || nodo.succ != Bersaglio::nodo) {
            continue;
        }
        Punto b;
        if (!doveNodo(d, nodo.succId, b)) {
            continue;
        }
        const NodoTraccia& succ = *d.nodi.at(nodo.succId);
        std::string classeLegame =
            nodo.stato == StatoNodoTraccia::perso ? "collegamento-perso" : "collegamento";
        if (ricollegato && nodo.stato != StatoNodoTraccia::perso) {
            classeLegame += " ricollegato";
        }
        if (liberato(succ)) {
            classeLegame += " pendente";
        }
        d.svg += "<g class=\"" + classeLegame + "\" data-da=\"" + std::to_string(nodo.id) +
                 "\" data-a=\"" + std::to_string(nodo.succId) + "\">\n";
        percorsoLegame(d.svg, m, p, b, p.y == b.y ? 0 : 1);
        d.svg += "</g>\n";
    }
    if (d.nascosti > 0) {
        const Punto p = posizioneNodo(d, d.postoAltri);
        d.svg += "<g class=\"altri\" data-quanti=\"" + n(d.nascosti) + "\">\n";
        riquadro(d.svg, "nascosti", p.x, p.y, m.larghezzaNodo, altezzaBox);
        scritta(d.svg, "numero", p.x + m.larghezzaNodo / 2, p.y + 23,
                "+" + n(d.nascosti) + (d.nascosti == 1 ? " node" : " nodes"), true);
        d.svg += "</g>\n";
    }
}

// The frame that a reference to a variable of funzione refers to: the
// nearest one outside frame da that runs funzione and has the variable.
std::size_t corniceRiferita(const PassoTraccia& passo, std::size_t da, const std::string& funzione,
                            const std::string& nome, std::size_t& variabile) {
    for (std::size_t i = da + 1; i < passo.pila.size(); ++i) {
        if (passo.pila[i].funzione != funzione) {
            continue;
        }
        for (std::size_t j = 0; j < passo.pila[i].variabili.size(); ++j) {
            if (passo.pila[i].variabili[j].nome == nome) {
                variabile = j;
                return i;
            }
        }
    }
    return passo.pila.size();
}

// Every pointer's arrow and every reference's, from the frames.
void disegnaFrecce(Disegno& d, const Celle& celle) {
    const Misure& m = *d.m;
    const PassoTraccia& passo = *d.passo;
    long riferimenti = 0;
    for (std::size_t i = passo.pila.size(); i-- > 0;) {
        const CorniceTraccia& cornice = passo.pila[i];
        if (celle[i].empty()) {
            continue;
        }
        for (std::size_t j = 0; j < cornice.variabili.size(); ++j) {
            const VariabileTraccia& v = cornice.variabili[j];
            if (!v.inizializzata || !puntatore(v)) {
                continue;
            }
            const Cella& cella = celle[i][j];
            const long sx = cella.x + cella.w / 2;
            const long sy = cella.y + cellaVariabile / 2;
            const long uscita = margine + m.larghezzaCornice + 6;
            const bool cambio = cambiata(v, primaDi(d, i, v.nome));
            const std::string attributi = "\" data-da=\"" + perXml(v.nome) + "\" data-livello=\"" +
                                          n(static_cast<long>(i)) + "\" data-a=\"";
            std::string classi = i == 0 ? " corrente" : "";
            if (cambio) {
                classi += " cambiato";
            }
            if (v.rif == Riferimento::succ) {
                Punto p;
                if (!doveNodo(d, v.rifSucc, p) || d.disegnati.count(v.rifSucc) == 0) {
                    continue;
                }
                const long tx = p.x + m.cellaValore + larghezzaSucc / 2;
                const long ty = p.y + altezzaBox;
                d.svg += "<g class=\"riferimento";
                d.svg += classi + attributi;
                d.svg += "succ-" + std::to_string(v.rifSucc) + "\">\n";
                d.svg += "<path d=\"M" + n(sx) + "," + n(sy) + " H" + n(uscita) + " C" +
                         n(uscita + 48) + "," + n(sy) + " " + n(tx) + "," + n(ty + 48) + " " +
                         n(tx) + "," + n(ty + 8) + "\"/>\n";
                testaFreccia(d.svg, tx, ty + 1, Verso::su);
                d.svg += "</g>\n";
                continue;
            }
            if (v.rif == Riferimento::variabile) {
                std::size_t jj = 0;
                const std::size_t ii = corniceRiferita(passo, i, v.rifFunzione, v.rifNome, jj);
                if (ii >= passo.pila.size() || celle[ii].empty()) {
                    continue;
                }
                const Cella& bersaglio = celle[ii][jj];
                const long gx = margine + m.larghezzaCornice + 12 + 8 * (riferimenti++ % 4);
                const long ty = bersaglio.y + cellaVariabile - 5;
                const long tx = bersaglio.x + bersaglio.w;
                d.svg += "<g class=\"riferimento";
                d.svg += classi + attributi;
                d.svg += perXml(v.rifFunzione);
                d.svg += "." + perXml(v.rifNome) + "\">\n";
                d.svg += "<path d=\"M" + n(sx) + "," + n(sy) + " H" + n(gx) + " V" + n(ty) + " H" +
                         n(tx + 8) + "\"/>\n";
                testaFreccia(d.svg, tx + 1, ty, Verso::sinistra);
                d.svg += "</g>\n";
                continue;
            }
            if (v.punta == Bersaglio::nullo) {
                d.svg += "<g class=\"puntatore";
                d.svg += classi + attributi;
                d.svg += "nullo\">\n";
                tratto(d.svg, "nullo", cella.x, cella.y + cellaVariabile, cella.x + cella.w,
                       cella.y);
                d.svg += "</g>\n";
                continue;
            }
            Punto p;
            if (v.punta != Bersaglio::nodo || !doveNodo(d, v.puntaId, p)) {
                continue;
            }
            if (d.raggiunti.count(v.puntaId) != 0) {
                classi += " pendente";
            }
            d.svg += "<g class=\"puntatore";
            d.svg += classi + attributi;
            d.svg += std::to_string(v.puntaId) + "\">\n";
            pallino(d.svg, "punto", sx, sy);
            percorsoPuntatore(d.svg, sx, sy, uscita, p, p.x == m.inizioXNodi);
            d.svg += "</g>\n";
        }
    }
}

// What a call returned, as a learner reads it: a pointer as the node it
// designates ("#3") or null, when a variable of this step or the one before
// holds the same address and names its node; anything else as gdb gave it.
std::string ritornoLeggibile(const Traccia& traccia, std::size_t s) {
    const std::string& valore = traccia.passi[s].ritorna;
    for (std::size_t k = s + 1; k-- > 0 && k + 2 > s;) {
        for (const CorniceTraccia& cornice : traccia.passi[k].pila) {
            for (const VariabileTraccia& v : cornice.variabili) {
                if (!v.inizializzata || v.valore != valore) {
                    continue;
                }
                if (v.punta == Bersaglio::nodo) {
                    return "#" + std::to_string(v.puntaId);
                }
                if (v.punta == Bersaglio::nullo) {
                    return "null";
                }
            }
        }
    }
    return accorcia(testoValido(valore), 40);
}

std::string nomeFile(const std::string& file) {
    const std::size_t barra = file.rfind('/');
    return barra == std::string::npos ? file : file.substr(barra + 1);
}

}  // namespace

std::string didascaliaPassoTraccia(const Traccia& traccia, std::size_t s) {
    const PassoTraccia& passo = traccia.passi.at(s);
    std::string testoDid = "step " + std::to_string(passo.passo) + ": ";
    const std::string funzione = accorcia(testoValido(passo.funzione), 32);
    if (passo.evento == EventoTraccia::chiamata) {
        testoDid += "call of " + funzione + ", ";
    } else if (passo.evento == EventoTraccia::ritorno) {
        testoDid += "back in " + funzione + ", ";
    } else {
        testoDid += "in " + funzione + ", ";
    }
    testoDid +=
        accorcia(testoValido(nomeFile(passo.file)), 32) + " line " + std::to_string(passo.riga);
    if (passo.conRitorna) {
        testoDid += ", returned " + ritornoLeggibile(traccia, s);
    }
    return testoDid;
}

namespace {

std::string contestoDi(const Traccia& traccia, const PassoTraccia& passo) {
    if (!passo.conContesto) {
        return "";
    }
    std::string riga;
    for (const SorgenteTraccia& sorgente : traccia.sorgenti) {
        if (sorgente.file == passo.contestoFile && passo.contestoRiga <= sorgente.righe.size()) {
            riga = sorgente.righe[passo.contestoRiga - 1];
        }
    }
    return "script line " + std::to_string(passo.contestoRiga) + ": " +
           accorcia(testoValido(riga), 48);
}

// In words, for the picture's desc: where the step is, the list, and what
// changed.
std::string descrizione(const Disegno& d) {
    const PassoTraccia& passo = *d.passo;
    std::string testoDesc = didascaliaPassoTraccia(*d.traccia, d.indicePasso) + ". ";
    testoDesc += passo.pila.size() == 1 ? std::string("1 frame")
                                        : std::to_string(passo.pila.size()) + " frames";
    testoDesc += ", innermost first:";
    for (std::size_t i = 0; i < passo.pila.size() && i < 4; ++i) {
        testoDesc += (i == 0 ? " " : ", ") + testoValido(passo.pila[i].funzione);
    }
    testoDesc += passo.pila.size() > 4 ? ", ...." : ".";
    if (const VariabileTraccia* testa = testaDi(passo)) {
        testoDesc += " The list from " + testoValido(testa->nome) + ":";
        const std::vector<std::size_t> ordine = catena(d.nodi, testa->punta, testa->puntaId);
        if (ordine.empty()) {
            testoDesc += " empty";
        }
        for (std::size_t k = 0; k < ordine.size() && k < 12; ++k) {
            testoDesc += (k == 0 ? " " : ", ") + std::to_string(d.nodi.at(ordine[k])->valore);
        }
        testoDesc += ordine.size() > 12 ? ", ...." : ".";
    }
    std::string nuovi;
    std::string liberati;
    std::string persi;
    for (const NodoTraccia& nodo : passo.nodi) {
        const NodoTraccia* vecchio = nodoPrima(d, nodo.id);
        const std::string nome = " #" + std::to_string(nodo.id);
        if (d.prima != nullptr && vecchio == nullptr) {
            nuovi += nome;
        } else if (vecchio != nullptr && liberato(nodo) && !liberato(*vecchio)) {
            liberati += nome;
        } else if (vecchio != nullptr && nodo.stato == StatoNodoTraccia::perso &&
                   vecchio->stato != StatoNodoTraccia::perso) {
            persi += nome;
        }
    }
    if (!nuovi.empty()) {
        testoDesc += " New:" + nuovi + ".";
    }
    if (!liberati.empty()) {
        testoDesc += " Freed:" + liberati + ".";
    }
    if (!persi.empty()) {
        testoDesc += " Now unreachable:" + persi + ".";
    }
    if (!d.raggiunti.empty()) {
        testoDesc += " A pointer still reaches a freed node.";
    }
    return testoDesc;
}

// Every picture of a trace is drawn with the trace's sizes, one group's
// layout at a time.
std::string disegnaUno(const Traccia& traccia, std::size_t s, const Misure& m,
                       const Impianto& impianto, std::size_t maxNodi, bool conStile) {
    Disegno d;
    d.m = &m;
    d.traccia = &traccia;
    d.passo = &traccia.passi[s];
    d.indicePasso = s;
    d.prima = s > 0 ? &traccia.passi[s - 1] : nullptr;
    d.impianto = &impianto;
    d.nodi = perId(*d.passo);
    if (d.prima != nullptr) {
        d.nodiPrima = perId(*d.prima);
    }
    d.maxNodi = std::max<std::size_t>(maxNodi, 2);
    scegliNodi(d);

    Celle celle;
    const Pila pila = sceltaPila(*d.passo);
    std::string corpo;
    std::swap(corpo, d.svg);
    const long fondoPila = disegnaPila(d, pila, celle);
    disegnaNodi(d);
    disegnaFrecce(d, celle);
    std::swap(corpo, d.svg);

    long posti = 0;
    for (const std::size_t id : d.disegnati) {
        posti = std::max(posti, impianto.posto.at(id) + 1);
    }
    posti = std::max(posti, d.postoAltri + 1);
    const long righe = std::max<long>(1, (posti + m.perRiga - 1) / m.perRiga);
    const long fondoNodi = inizioY + sopraNodo + (righe - 1) * altezzaRiga + altezzaBox + 64;
    const long altezza = std::max(fondoPila, fondoNodi) + margine;

    const std::string didascalia = didascaliaPassoTraccia(traccia, s);
    std::string seconda = contestoDi(traccia, *d.passo);
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"lista-passo traccia-passo\" width=\"" +
        n(m.larghezza) + "\" height=\"" + n(altezza) + "\" viewBox=\"0 0 " + n(m.larghezza) + " " +
        n(altezza) + "\" data-passo=\"" + std::to_string(d.passo->passo) + "\" data-riga=\"" +
        std::to_string(d.passo->riga) + "\" role=\"img\">\n";
    svg += "<title>" + perXml(didascalia) + "</title>\n";
    svg += "<desc>" + perXml(descrizione(d)) + "</desc>\n";
    if (conStile) {
        svg += "<style>\n" + std::string(risorsa("disegno.css").testo) +
               std::string(risorsa("traccia-disegno.css").testo) + "</style>\n";
    }
    svg +=
        "<rect class=\"sfondo\" width=\"" + n(m.larghezza) + "\" height=\"" + n(altezza) + "\"/>\n";
    scritta(svg, "didascalia", margine, 22, didascalia);
    if (!seconda.empty()) {
        scritta(svg, "didascalia contesto", margine, 40, seconda);
    }
    svg += corpo;
    svg += "</svg>\n";
    return svg;
}

}  // namespace

std::string disegnaPassoTraccia(const Traccia& traccia, std::size_t passo, std::size_t maxNodi,
                                bool conStile) {
    std::size_t inizio = passo;
    while (!iniziaGruppo(traccia, inizio)) {
        --inizio;
    }
    Impianto impianto =
        impiantoDi(traccia.passi[inizio], inizio == 0 ? nullptr : &traccia.passi[inizio - 1]);
    for (std::size_t s = inizio + 1; s <= passo; ++s) {
        estendi(impianto, traccia.passi[s], traccia.passi[s - 1]);
    }
    return disegnaUno(traccia, passo, misureDi(traccia), impianto, maxNodi, conStile);
}

void disegnaOgniPasso(const Traccia& traccia, std::size_t maxNodi, bool conStile,
                      const std::function<void(std::size_t passo, const std::string& svg)>& ogni) {
    const Misure m = misureDi(traccia);
    Impianto impianto;
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        if (iniziaGruppo(traccia, s)) {
            impianto = impiantoDi(traccia.passi[s], s == 0 ? nullptr : &traccia.passi[s - 1]);
        } else {
            estendi(impianto, traccia.passi[s], traccia.passi[s - 1]);
        }
        ogni(s, disegnaUno(traccia, s, m, impianto, maxNodi, conStile));
    }
}

std::vector<std::string> disegnaTraccia(const Traccia& traccia, std::size_t maxNodi,
                                        bool conStile) {
    std::vector<std::string> disegni;
    disegni.reserve(traccia.passi.size());
    disegnaOgniPasso(traccia, maxNodi, conStile,
                     [&](std::size_t, const std::string& svg) { disegni.push_back(svg); });
    return disegni;
}

namespace {

// A small picture of the legend, inline in the page, where the parser gives
// svg its namespace.
std::string campione(long larghezza, long altezza, const std::string& contenuto) {
    return "<svg class=\"lista-passo traccia-passo campione\" width=\"" + n(larghezza) +
           "\" height=\"" + n(altezza) + "\" viewBox=\"0 0 " + n(larghezza) + " " + n(altezza) +
           "\" aria-hidden=\"true\" focusable=\"false\">" + contenuto + "</svg>";
}

// A frame's header, as the pictures draw it.
std::string corniceCampione(bool corrente) {
    std::string svg = std::string("<g class=\"cornice") + (corrente ? " corrente" : "") + "\">";
    riquadro(svg, "cornice-bordo", 2, 2, 150, 30);
    riquadro(svg, "cornice-testata", 2, 2, 150, testataCornice - 4);
    scritta(svg, "funzione", 10, 18, "f");
    svg += "<text class=\"etichetta\" x=\"144\" y=\"18\" text-anchor=\"end\">" +
           std::string(corrente ? "\xE2\x96\xB6 " : "") + "line N</text></g>";
    return campione(156, 34, svg);
}

// A variable's cell, and what is drawn from it.
std::string variabileCampione(const std::string& classeVariabile, const std::string& dentro,
                              const std::string& freccia, long larghezza) {
    std::string svg = "<g class=\"variabile" + classeVariabile + "\">";
    scritta(svg, "nome", 4, 19, "p");
    riquadro(svg, "campo-variabile", 20, 4, cellaPuntatore, cellaVariabile);
    svg += dentro + "</g>" + freccia;
    return campione(larghezza, 30, svg);
}

std::string frecciaCampione(const std::string& classe, bool riferimento) {
    std::string svg = "<g class=\"" + classe + "\">";
    if (!riferimento) {
        pallino(svg, "punto", 34, 15);
    }
    svg += "<path d=\"M34,15 H92\"/>";
    testaFreccia(svg, 100, 15, Verso::destra);
    svg += "</g>";
    return svg;
}

}  // namespace

std::vector<VoceLegenda> legendaTraccia() {
    const std::string rif = "<circle class=\"punto-rif\" cx=\"34\" cy=\"15\" r=\"3\"/>";
    std::string nullo;
    tratto(nullo, "nullo", 20, 4 + cellaVariabile, 20 + cellaPuntatore, 4);
    std::string fantasma = "<g class=\"liberato\" transform=\"translate(104,0)\">";
    riquadro(fantasma, "campo", 0, 2, 26, 26);
    fantasma += "</g>";
    return {
        {corniceCampione(false),
         "a frame: the function a call runs, the line it is at, and its parameters and locals "
         "inside, one a row; the outermost (main) at the top"},
        {corniceCampione(true), "blue, thick, \xE2\x96\xB6: the innermost frame, the one running"},
        {variabileCampione("",
                           "<text class=\"numero\" x=\"34\" y=\"20\" text-anchor=\"middle\">7"
                           "</text>",
                           "", 56),
         "a variable and its value"},
        {variabileCampione(" indefinita",
                           "<text class=\"indefinito\" x=\"34\" y=\"20\" "
                           "text-anchor=\"middle\">?</text>",
                           "", 56),
         "grey, dashed, ?: a variable not initialised yet"},
        {variabileCampione("", "", frecciaCampione("puntatore corrente", false), 108),
         "a pointer: an arrow to the node it designates; blue from the running frame, grey-blue "
         "from the others"},
        {variabileCampione("", nullo, "", 56), "a diagonal line in a pointer: null"},
        {variabileCampione("", "", frecciaCampione("puntatore cambiato", false), 108),
         "orange: a variable the step set"},
        {variabileCampione("", "", frecciaCampione("riferimento", true) + rif, 108),
         "purple, from a hollow dot: a reference (NodoLista*&), an arrow to the cell it refers "
         "to, a variable of another frame or a node's succ"},
        {variabileCampione("", "", frecciaCampione("puntatore pendente", false) + fantasma, 134),
         "red, dashed: a dangling pointer, to a node already freed"},
    };
}
