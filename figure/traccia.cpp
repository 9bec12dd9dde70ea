// The picture of a trace step. As the pictures of ListaShell, it needs no
// layout engine: the frames are boxes in a column, one row a variable, and the
// nodes sit in slots in rows; every size follows from the widest text at a
// fixed width per character, so the picture has the same bytes on every
// machine, whatever its fonts.
//
// The column has the running frame at its top, its callers below it, and the
// nodes stand to its right from the same height, so that the frame that runs
// and the list are seen together; the arrows of the frames that do not run
// are faint.
//
// The places of the nodes are fixed for a group of steps: while one call from
// the program's outermost frame runs, and, outside such calls, for each step
// alone. A group lays its nodes out in list order from the first pointer
// variable of the outermost frame, then the other chains that its variables
// reach, then any other node; a node allocated during the group takes the
// next free slot. So a reversal turns arrows between boxes that stay put.
//
// Every step is drawn from itself and the step before, with what the group
// carries, so that a trace is drawn as it is read, at a cost that grows with
// one step's nodes.
#include "traccia.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "nodo_svg.h"
#include "stile.h"
#include "testo.h"

namespace {

// Every size of the picture, in SVG user units. Text widths are counted at
// a fixed width per character, a little more than a monospace font's at
// each size (DejaVu Sans Mono: 0.602 em).
constexpr long margine = 16;
constexpr long inizioY = 52;  // below the two lines of the caption
constexpr long altezzaBox = static_cast<long>(altezzaNodo);
constexpr long larghezzaSucc = static_cast<long>(cellaSucc);
constexpr long spazio = 36;          // between two slots: the arrow
constexpr long sopraNodo = 22;       // room for the identity label above a box
constexpr long altezzaRiga = 100;    // label, box, index label, arrows below
constexpr long carattere = 9;        // of the 14px text in the cells
constexpr long carattereNome = 8;    // of the 13px names and headers
constexpr long bordo = 16;           // room around a cell's text
constexpr long massimoValore = 14;   // code points of a variable's value shown
constexpr long massimoNome = 16;     // code points of a variable's name shown
constexpr long massimoCampo = 18;    // code points of a node's value shown in its cell
constexpr long testataCornice = 26;  // a frame's header
constexpr long rigaVariabile = 28;   // one variable in a frame
constexpr long cellaVariabile = 22;  // the height of a variable's cell
constexpr long cellaPuntatore = 28;  // the width of a pointer's cell
constexpr long traCornici = 10;      // between two frames
constexpr long altezzaRitorno = 26;  // the row that says what a call returned
constexpr long corridoio = 56;       // between the frames and the nodes: the arrows
constexpr long massimoPerRiga = 7;   // slots in a row, at most
constexpr long minimoPerRiga = 3;
// The widest picture: the page's column beside the source at 1280 pixels,
// so that the picture is never shrunk there.
constexpr long larghezzaMassima = 760;
constexpr long massimoCornici = 9;  // frames drawn; in a deeper stack, the middle ones are hidden
// The arrows of a frame that does not run: lighter, yet each of their colours
// at least 3:1 against the white background (the grey-blue #5a6b7d of a
// waiting frame's pointer gives #7b8997, 3.6:1).
constexpr const char* sbiadito = " opacity=\"0.8\"";

std::string n(long numero) { return std::to_string(numero); }

long puntiDi(const std::string& testo) {
    return static_cast<long>(std::count_if(testo.begin(), testo.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

// The first quanti code points of testo.
std::string inizioDi(const std::string& testo, long quanti) {
    std::size_t i = 0;
    for (long contati = 0; i < testo.size(); ++i) {
        if ((static_cast<unsigned char>(testo[i]) & 0xC0U) != 0x80U && contati++ == quanti) {
            break;
        }
    }
    return testo.substr(0, i);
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

// The sizes of every picture of one trace, from MisureTraccia.
struct Misure {
    // Each node type's cells, left to right: one a member.
    std::unordered_map<std::string, std::vector<CellaNodo>> celle;
    long larghezzaNodo = 0;   // the widest node's box
    long passoX = 0;          // from one slot to the next
    long perRiga = 0;         // slots in a row
    long larghezzaNome = 0;   // the names' column in a frame
    long larghezzaCella = 0;  // a variable's cell
    long larghezzaCornice = 0;
    long inizioXNodi = 0;  // the first slot of a row
    long larghezza = 0;    // of the picture
};

std::string testoVariabile(const VariabileTraccia& v) {
    if (!v.campi.empty()) {
        return accorcia(testoValido(v.tipo), massimoValore);
    }
    if (v.nodo != 0) {
        return "#" + std::to_string(v.nodo);
    }
    if (!v.inizializzata) {
        return "?";
    }
    // A value too long for its cell: its start and how much more; the
    // variable's title has it whole.
    const std::string valore = testoValido(v.valore);
    const long punti = puntiDi(valore);
    return punti <= massimoValore ? valore
                                  : inizioDi(valore, massimoValore - 5) + " +" +
                                        std::to_string(punti - (massimoValore - 5));
}

// A reference that names its cell is drawn as an arrow to that cell; any
// other as what it refers to, a pointer or a value.
bool riferita(const VariabileTraccia& v) {
    return v.rif == Riferimento::variabile || v.rif == Riferimento::campo;
}

// A pointer to a cell that names it, or null: drawn as an arrow, or as null.
bool aCella(const VariabileTraccia& v) {
    return v.cella == CellaPuntata::variabile || v.cella == CellaPuntata::campo ||
           v.cella == CellaPuntata::nullo;
}

bool puntatore(const VariabileTraccia& v) {
    return v.punta != Bersaglio::assente || riferita(v) || aCella(v);
}

// The cells of a node type whose members are campi (name, widest text in
// code points, whether a link): a NodoLista's two cells as the shell draws
// them; the members' names at the top of the cells of a type with more than
// one value or more than one link.
std::vector<CellaNodo> celleTipo(const std::vector<MisuraCampo>& campi) {
    std::size_t valori = 0;
    for (const MisuraCampo& campo : campi) {
        valori += campo.collegamento ? 0 : 1;
    }
    const bool nominate = valori > 1 || campi.size() - valori > 1;
    std::vector<CellaNodo> celle;
    for (const MisuraCampo& campo : campi) {
        CellaNodo cella;
        cella.collegamento = campo.collegamento;
        if (nominate) {
            cella.nome = campo.nome;
        }
        const long nome = nominate ? puntiDi(campo.nome) * 7 + 8 : 0;
        cella.larghezza = static_cast<std::size_t>(
            campo.collegamento
                ? std::max(larghezzaSucc, nome)
                : std::max(std::clamp(campo.punti, 4L, massimoCampo) * carattere + bordo, nome));
        celle.push_back(cella);
    }
    return celle;
}

long larghezzaCelle(const std::vector<CellaNodo>& celle) {
    long larghezza = 0;
    for (const CellaNodo& cella : celle) {
        larghezza += static_cast<long>(cella.larghezza);
    }
    return larghezza;
}

Misure misureDi(const MisureTraccia& t) {
    Misure m;
    m.larghezzaNodo = 4 * carattere + bordo + larghezzaSucc;
    for (const auto& [tipo, campi] : t.tipi) {
        std::vector<CellaNodo> celle = celleTipo(campi);
        m.larghezzaNodo = std::max(m.larghezzaNodo, larghezzaCelle(celle));
        m.celle.emplace(tipo, std::move(celle));
    }
    m.passoX = m.larghezzaNodo + spazio;
    m.larghezzaNome = t.nome * carattereNome;
    m.larghezzaCella = std::max(t.valore * carattere + 12, t.conPuntatori ? cellaPuntatore : 0);
    m.larghezzaCornice =
        std::max(8 + m.larghezzaNome + 10 + m.larghezzaCella + 8, t.testata * carattereNome + 16);
    m.inizioXNodi = margine + m.larghezzaCornice + corridoio;
    const long entrano = (larghezzaMassima - m.inizioXNodi - margine + spazio) / m.passoX;
    m.perRiga = std::min(std::clamp(entrano, minimoPerRiga, massimoPerRiga),
                         std::max(t.posti, minimoPerRiga));
    m.larghezza = m.inizioXNodi + m.perRiga * m.passoX - spazio + margine;
    return m;
}

bool liberato(const NodoTraccia& nodo) { return nodo.stato == StatoNodoTraccia::liberato; }
using ::liberato;

// The freed nodes that step passo (whose nodes memoria holds) draws, in
// order of id: those a pointer or a link still reaches, and those freed
// since the step that prima sees (or null).
std::set<std::size_t> fantasmi(const PassoTraccia& passo, const NodiPassi& memoria,
                               const VistaNodi* prima) {
    std::set<std::size_t> scelti(memoria.pendenti);
    const auto seLiberato = [&](std::size_t id) {
        if (liberato(trova(memoria.ora, id))) {
            scelti.insert(id);
        }
    };
    for (const CorniceTraccia* cornice : corniciDi(passo)) {
        for (const VariabileTraccia& v : cornice->variabili) {
            if (v.inizializzata && v.punta == Bersaglio::nodo) {
                seLiberato(v.puntaId);
            }
        }
    }
    if (prima != nullptr) {
        // A node as it was then that changed since: one not freed then.
        for (const auto& [id, vecchio] : prima->copie) {
            if (vecchio && !liberato(*vecchio)) {
                seLiberato(id);
            }
        }
    }
    return scelti;
}

// A group of steps whose nodes keep their places: DisegnoTraccia's posto
// and posti.
struct Impianto {
    std::unordered_map<std::size_t, long>& posto;
    long& posti;
    const Avanti& avanti;
    long perRiga = 1;  // slots in a row
    long limite = 2;   // slots drawn: a node placed past them is hidden, and not kept
};

// Whether every slot drawn is taken: any node placed from now on is hidden.
bool pieno(const Impianto& impianto) { return impianto.posti >= impianto.limite; }

// Gives node id the next free slot, unless it has one or the slots drawn
// are all taken; false then.
bool aggiungi(Impianto impianto, std::size_t id) {
    if (pieno(impianto) || impianto.posto.count(id) != 0) {
        return false;
    }
    impianto.posto.emplace(id, impianto.posti);
    ++impianto.posti;
    return true;
}

// Places the chain from the node a pointer designates, as far as its links
// lead to nodes without a place yet, and no further than the slots drawn:
// so that laying out costs no more than the nodes drawn.
void aggiungiCatena(Impianto impianto, const PerId& nodi, Bersaglio b, std::size_t id,
                    bool aCapo = false) {
    if (b != Bersaglio::nodo || impianto.posto.count(id) != 0) {
        return;
    }
    if (aCapo && impianto.posti % impianto.perRiga != 0 && !liberato(trova(nodi, id))) {
        // Another list: on a row of its own, at its head.
        impianto.posti += impianto.perRiga - impianto.posti % impianto.perRiga;
    }
    // The chain as catena() walks it, a node at a time.
    const std::string campo = collegamentoAvanti(nodi, id, &impianto.avanti);
    std::unordered_set<std::size_t> visti;
    for (;;) {
        const NodoTraccia* nodo = trova(nodi, id);
        if (nodo == nullptr || liberato(nodo) || !visti.insert(id).second ||
            !aggiungi(impianto, id)) {
            return;
        }
        const VariabileTraccia* collega = campoDi(*nodo, campo);
        if (collega == nullptr || collega->punta != Bersaglio::nodo) {
            return;
        }
        id = collega->puntaId;
    }
}

// The layout of a group that begins at passo (prima sees the step before,
// or is null). A freed node takes a slot only while it is drawn, so that the
// ghosts of a long run do not push the nodes it makes out of the picture.
void impiantoDi(Impianto impianto, const PassoTraccia& passo, const VistaNodi* prima,
                const NodiPassi& memoria) {
    const PerId& nodi = memoria.ora;
    impianto.posto.clear();
    impianto.posti = 0;
    const auto segui = [&](const VariabileTraccia& v) {
        if (v.inizializzata) {
            aggiungiCatena(impianto, nodi, v.punta, v.puntaId, true);
        }
        if (v.nodo != 0) {
            aggiungiCatena(impianto, nodi, Bersaglio::nodo, v.nodo, true);
        }
    };
    if (const VariabileTraccia* testa = testaDi(passo)) {
        segui(*testa);
    }
    const std::vector<const CorniceTraccia*> cornici = corniciDi(passo);
    for (auto cornice = cornici.rbegin(); cornice != cornici.rend(); ++cornice) {
        for (const VariabileTraccia& v : (*cornice)->variabili) {
            segui(v);
        }
    }
    // A chain from a freed node is empty: only those not freed place any.
    for (auto id = memoria.vivi.begin(); id != memoria.vivi.end() && !pieno(impianto); ++id) {
        aggiungiCatena(impianto, nodi, Bersaglio::nodo, *id);
    }
    for (const std::size_t id : fantasmi(passo, memoria, prima)) {
        aggiungi(impianto, id);
    }
}

// Whether step s begins a group of its own: a step in the outermost frame
// (main, or the shell running a script), but the return into it, which ends
// a call; and each call from the outermost frame.
bool iniziaGruppo(const PassoTraccia& passo, bool primo) {
    const std::size_t profondita = profonditaPasso(passo);
    return primo || (profondita <= 1 && passo.evento != EventoTraccia::ritorno) ||
           (profondita == 2 && passo.evento == EventoTraccia::chiamata);
}

// The group's layout, carried to step passo: the nodes it allocated, and a
// ghost that a pointer reaches again, in the next free slots, in order of
// id. While a slot drawn is free, every node not freed has its slot, so
// only a node new since the step before can be without one.
void estendi(Impianto impianto, const PassoTraccia& passo, const NodiPassi& memoria) {
    if (pieno(impianto)) {
        return;
    }
    std::set<std::size_t> nuovi = fantasmi(passo, memoria, &memoria.prima);
    for (const auto& [id, vecchio] : memoria.prima.copie) {
        const NodoTraccia* nodo = trova(memoria.ora, id);
        if (!vecchio && nodo != nullptr && !liberato(nodo)) {
            nuovi.insert(id);
        }
    }
    for (const std::size_t id : nuovi) {
        aggiungi(impianto, id);
    }
}

// What one picture draws, and where.
struct Disegno {
    Misure m;
    const Traccia* traccia = nullptr;
    const PassoTraccia* passo = nullptr;
    const PassoTraccia* prima = nullptr;  // the step before, or null
    const std::unordered_map<std::size_t, long>* posto = nullptr;
    const NodiPassi* memoria = nullptr;     // the nodes of passo, and of the steps before
    const PerId* nodi = nullptr;            // passo's, by id
    const VistaNodi* vistaPrima = nullptr;  // prima's nodes, when prima is not null
    std::size_t maxNodi = 0;
    std::unordered_map<std::size_t, std::size_t> indice;  // node id -> index in the list
    std::string avanti;                    // the link the list from the outermost frame follows
    const Avanti* sceltiAvanti = nullptr;  // each node type's forward link, once seen
    std::unordered_map<std::string, std::string> indietro;  // a doubly linked type's back link
    std::set<std::size_t> raggiunti;                        // freed nodes that a pointer reaches
    std::set<std::size_t> disegnati;                        // node ids drawn in their slots
    long nascosti = 0;                                      // nodes past maxNodi, behind the mark
    long postoAltri = -1;                                   // the slot of that mark
    std::string ritornata;  // the function a return row names, when prima is not its step
    std::string svg;
};

// The cells a node is drawn with: its type's.
std::vector<CellaNodo> celleDi(const Misure& m, const NodoTraccia& nodo) {
    const auto trovate = m.celle.find(nodo.tipo);
    if (trovate != m.celle.end() && trovate->second.size() == nodo.campi.size()) {
        return trovate->second;
    }
    std::vector<MisuraCampo> campi;
    for (const VariabileTraccia& campo : nodo.campi) {
        campi.push_back({campo.nome, puntiDi(testoCampo(campo)), collegamento(campo)});
    }
    return celleTipo(campi);
}

// Where in its box the cell of member k of a node is: its left and right.
std::pair<long, long> cellaCampo(const std::vector<CellaNodo>& celle, std::size_t k) {
    long x = 0;
    for (std::size_t i = 0; i < k && i < celle.size(); ++i) {
        x += static_cast<long>(celle[i].larghezza);
    }
    return {x, k < celle.size() ? x + static_cast<long>(celle[k].larghezza) : x};
}

// The right end of a node's values: where a link's arc enters its bottom.
long fineValori(const std::vector<CellaNodo>& celle) {
    long x = 0;
    for (const CellaNodo& cella : celle) {
        if (cella.collegamento) {
            break;
        }
        x += static_cast<long>(cella.larghezza);
    }
    return std::max(x, 16L);
}

Punto posizioneNodo(const Disegno& d, long s) {
    return Punto{d.m.inizioXNodi + (s % d.m.perRiga) * d.m.passoX,
                 inizioY + sopraNodo + (s / d.m.perRiga) * altezzaRiga};
}

// Where an arrow to node id ends: its slot, or the mark of the hidden ones;
// false when it is not drawn at all. An arrow ends only at a node drawn, or
// at one not freed or a freed one drawn, which has no slot drawn when it is
// hidden.
bool doveNodo(const Disegno& d, std::size_t id, Punto& p) {
    const auto posto = d.posto->find(id);
    if (posto != d.posto->end() && d.disegnati.count(id) != 0) {
        p = posizioneNodo(d, posto->second);
        return true;
    }
    if (posto == d.posto->end() && trova(*d.nodi, id) != nullptr && d.postoAltri >= 0) {
        p = posizioneNodo(d, d.postoAltri);
        return true;
    }
    return false;
}

// Whether a node drawn is drawn as in use, and so with its index in the
// list.
bool inUso(const NodoTraccia& nodo) { return nodo.stato == StatoNodoTraccia::raggiungibile; }

// The index of each node of the list from the outermost frame's first
// pointer, each node once, as far as the picture needs it: the nodes drawn
// in use, and the first 13, which its description names.
void indiciLista(Disegno& d) {
    const VariabileTraccia* testa = testaDi(*d.passo);
    const std::size_t inizio = testa == nullptr ? 0 : nodoDiTesta(*testa);
    if (inizio == 0) {
        return;
    }
    d.avanti = collegamentoAvanti(*d.nodi, inizio, d.sceltiAvanti);
    // The chain as catena() walks it, a node at a time.
    std::vector<std::size_t> ordine;
    std::size_t prossimo = inizio;
    bool finita = false;
    const auto unoInPiu = [&] {
        const NodoTraccia* nodo = finita ? nullptr : trova(*d.nodi, prossimo);
        if (nodo == nullptr || liberato(nodo) || d.indice.count(prossimo) != 0) {
            finita = true;
            return false;
        }
        d.indice.emplace(prossimo, ordine.size());
        ordine.push_back(prossimo);
        const VariabileTraccia* collega = campoDi(*nodo, d.avanti);
        if (collega == nullptr || collega->punta != Bersaglio::nodo) {
            finita = true;
        } else {
            prossimo = collega->puntaId;
        }
        return true;
    };
    const auto cercato = [&](std::size_t id) {
        return d.disegnati.count(id) != 0 && inUso(*trova(*d.nodi, id));
    };
    const auto cercati = std::count_if(d.disegnati.begin(), d.disegnati.end(), cercato);
    for (long trovati = 0; (ordine.size() <= 12 || trovati < cercati) && unoInPiu();) {
        trovati += cercato(ordine.back()) ? 1 : 0;
    }
    // A doubly linked list: its type has one more link, which goes back
    // from some node of the list to the one before it.
    const NodoTraccia* primo = trova(*d.nodi, inizio);
    std::string altro;
    for (const VariabileTraccia& campo : primo->campi) {
        if (collegamento(campo) && campo.nome != d.avanti) {
            if (!altro.empty()) {
                return;
            }
            altro = campo.nome;
        }
    }
    for (std::size_t k = 1; !altro.empty() && (k < ordine.size() || unoInPiu()); ++k) {
        const VariabileTraccia* indietro = campoDi(*trova(*d.nodi, ordine[k]), altro);
        if (indietro != nullptr && indietro->punta == Bersaglio::nodo &&
            indietro->puntaId == ordine[k - 1]) {
            d.indietro.emplace(primo->tipo, altro);
            return;
        }
    }
}

// Decides which nodes are drawn: every node still allocated, a freed one in
// the step that freed it or while a pointer reaches it; up to maxNodi slots.
void scegliNodi(Disegno& d) {
    // The ghosts a pointer or a link reaches: their arrows are dangling.
    d.raggiunti = fantasmi(*d.passo, *d.memoria, nullptr);
    const std::set<std::size_t> visibili =
        fantasmi(*d.passo, *d.memoria, d.prima == nullptr ? nullptr : d.vistaPrima);
    const long limite = static_cast<long>(d.maxNodi);
    // Every node drawn has a slot below limite; every other node not freed,
    // and every other freed one drawn, stands behind the mark.
    for (const auto& [id, posto] : *d.posto) {
        const NodoTraccia* nodo = trova(*d.nodi, id);
        if (nodo != nullptr && posto < limite && (!liberato(nodo) || visibili.count(id) != 0)) {
            d.disegnati.insert(id);
        }
    }
    d.nascosti = static_cast<long>(d.memoria->vivi.size() + visibili.size() - d.disegnati.size());
    if (d.nascosti > 0) {
        d.postoAltri = limite;
    }
    indiciLista(d);
}

// The path of a link from the succ cell of the box at a to the box at b:
// straight to the next slot of the same row; in an arc below the row to a
// box on its left (as a reversal turns them), into that box's bottom; else
// down into the gap below a's row, along it, and up or down the gap before
// b into b's left edge.
// The link leaves from x, the middle of its cell; sottoB is where an arc
// enters b's bottom, the right end of its values.
void percorsoLegame(std::string& svg, const Misure& m, Punto a, long x, Punto b, long sottoB,
                    long livello, bool ultimaCella = true) {
    const long y = a.y + altezzaBox / 2;
    const long fineY = b.y + altezzaBox / 2;
    if (b.y == a.y && b.x <= a.x) {
        const long tx = b.x + sottoB - 8;
        const long sotto = a.y + altezzaBox + 26 + 6 * livello;
        svg += "<path d=\"M" + n(x) + "," + n(y) + " C" + n(x) + "," + n(sotto) + " " + n(tx) +
               "," + n(sotto) + " " + n(tx) + "," + n(a.y + altezzaBox + 8) + "\"/>\n";
        testaFreccia(svg, tx, a.y + altezzaBox + 1, Verso::su);
        return;
    }
    svg += "<path d=\"M" + n(x) + "," + n(y);
    if (!(ultimaCella && b.y == a.y && b.x == a.x + m.passoX)) {
        svg += " V" + n(a.y + altezzaBox + 26 + 8 * livello) + " H" + n(b.x - 18) + " V" + n(fineY);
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
    if (primaColonna) {
        // Into a box of the first column, straight across the corridor.
        svg += "<path d=\"M" + n(sx) + "," + n(sy) + " H" + n(uscita) + " C" + n(uscita + 40) +
               "," + n(std::max(sy, ty)) + " " + n(p.x - 30) + "," + n(ty) + " " + n(p.x - 18) +
               "," + n(ty) + " H" + n(p.x - 8) + "\"/>\n";
    } else {
        // Down the corridor, left of every box; along the gap under the
        // box's row; up the gap before it.
        const long sotto = p.y + altezzaBox + 48;
        const long corsia = uscita + 36;
        svg += "<path d=\"M" + n(sx) + "," + n(sy) + " H" + n(uscita) + " C" + n(corsia) + "," +
               n(sy) + " " + n(corsia) + "," + n(sotto) + " " + n(corsia + 8) + "," + n(sotto) +
               " H" + n(p.x - 28) + " C" + n(p.x - 18) + "," + n(sotto) + " " + n(p.x - 18) + "," +
               n(ty) + " " + n(p.x - 8) + "," + n(ty) + "\"/>\n";
    }
    testaFreccia(svg, p.x - 1, ty, Verso::destra);
}

// The place of a variable's cell.
struct Cella {
    long x = 0;
    long y = 0;  // its top
    long w = 0;
};

// Where each variable of the column is drawn, by frame (as corniciDi gives
// them: the step's pila, innermost first, then the globals) and by
// variable. A hidden frame has none.
using Celle = std::vector<std::vector<Cella>>;

std::string nomeFrame(const CorniceTraccia& cornice) {
    return cornice.funzione == "::" ? std::string("globals")
                                    : accorcia(testoValido(cornice.funzione), 24);
}

// The frames drawn: all of a shallow stack, or the innermost and the
// outermost ones of a deep one, around a mark that counts the others.
struct Pila {
    std::vector<std::size_t> disegnate;  // indices into the step's pila, innermost first
    std::size_t nascosteDopo = 0;        // the mark comes after this many of disegnate
    std::size_t nascoste = 0;            // frames behind the mark, the trace's omitted ones too
};

Pila sceltaPila(const PassoTraccia& passo) {
    Pila pila;
    const std::size_t quante = passo.pila.size();
    if (quante <= static_cast<std::size_t>(massimoCornici) && passo.omesse == 0) {
        for (std::size_t i = 0; i < quante; ++i) {
            pila.disegnate.push_back(i);
        }
        return pila;
    }
    const std::size_t esterne = std::min<std::size_t>(2, quante);
    const std::size_t interne =
        std::min(static_cast<std::size_t>(massimoCornici) - esterne - 1, quante - esterne);
    for (std::size_t i = 0; i < interne; ++i) {
        pila.disegnate.push_back(i);
    }
    for (std::size_t k = esterne; k-- > 0;) {
        pila.disegnate.push_back(quante - 1 - k);
    }
    pila.nascosteDopo = interne;
    pila.nascoste = quante - esterne - interne + passo.omesse;
    return pila;
}

// The variable of the same name in the same frame of the step before: the
// frame at the same depth from the outermost running the same function, or
// the globals.
const VariabileTraccia* primaDi(const PassoTraccia& passo, const PassoTraccia* prima,
                                std::size_t cornice, const std::string& nome) {
    if (prima == nullptr) {
        return nullptr;
    }
    const CorniceTraccia* vecchia = nullptr;
    if (cornice >= passo.pila.size()) {
        vecchia = prima->conGlobali ? &prima->globali : nullptr;
    } else {
        vecchia = corniceDaFuori(*prima, profonditaPasso(passo) - 1 - livelloDi(passo, cornice));
        if (vecchia != nullptr && vecchia->funzione != passo.pila[cornice].funzione) {
            vecchia = nullptr;
        }
    }
    if (vecchia == nullptr) {
        return nullptr;
    }
    for (const VariabileTraccia& v : vecchia->variabili) {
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
    return !stessaVariabile(ora, *prima);
}

// The mark that counts the frames a deep stack hides.
long disegnaNascoste(Disegno& d, long y, std::size_t nascoste) {
    const long x = margine;
    d.svg +=
        "<g class=\"cornici-nascoste\" data-quanti=\"" + n(static_cast<long>(nascoste)) + "\">\n";
    riquadro(d.svg, "nascosti", x, y, d.m.larghezzaCornice, 30);
    scritta(d.svg, "nome", x + d.m.larghezzaCornice / 2, y + 20,
            n(static_cast<long>(nascoste)) + " frames hidden", true);
    d.svg += "</g>\n";
    return y + 30 + traCornici;
}

// What a call returned, in the row above the frame it returned to.
long disegnaRitorno(Disegno& d, long y) {
    const PassoTraccia& passo = *d.passo;
    if (passo.evento != EventoTraccia::ritorno || d.prima == nullptr || d.prima->pila.empty()) {
        return y;
    }
    // The function's name goes first where the row has room for it and the
    // value; else the value alone; and a value wider than the row is
    // wrapped onto more lines, never cut.
    const long posto = (d.m.larghezzaCornice - 16) / carattereNome;
    const std::string funzione =
        testoValido(d.ritornata.empty() ? d.prima->pila.front().funzione : d.ritornata);
    const std::string valore =
        passo.conRitorna ? " " + ritornoLeggibile(passo, d.prima, *d.memoria) : "";
    std::string detto = "\xE2\x86\xA9 " + funzione + " returned" + valore;
    if (puntiDi(detto) > posto && !valore.empty()) {
        detto = "\xE2\x86\xA9 returned" + valore;
    }
    std::vector<std::string> righe;
    while (puntiDi(detto) > posto) {
        // At the last space that fits, else at the row's width.
        std::string testa = inizioDi(detto, posto);
        const std::size_t taglio = testa.rfind(' ');
        if (taglio != std::string::npos && taglio > 4) {
            testa = testa.substr(0, taglio);
        }
        righe.push_back(testa);
        detto = detto.substr(testa.size() + (detto[testa.size()] == ' ' ? 1 : 0));
    }
    righe.push_back(detto);
    const long altezza = altezzaRitorno + 16 * static_cast<long>(righe.size() - 1);
    d.svg += "<g class=\"ritornato\" data-funzione=\"" +
             perXml(d.ritornata.empty() ? d.prima->pila.front().funzione : d.ritornata) + "\">\n";
    riquadro(d.svg, "ritorno-bordo", margine, y, d.m.larghezzaCornice, altezza - 4);
    for (std::size_t k = 0; k < righe.size(); ++k) {
        scritta(d.svg, "ritorno", margine + 8, y + 16 + 16 * static_cast<long>(k), righe[k]);
    }
    d.svg += "</g>\n";
    return y + altezza;
}

// One variable's row in its frame, whose cell goes into celle.
void disegnaVariabile(Disegno& d, std::size_t i, const VariabileTraccia& v, long x, long yv,
                      std::vector<Cella>& celle) {
    const bool cambio = cambiata(v, primaDi(*d.passo, d.prima, i, v.nome));
    const bool conPuntatore = puntatore(v);
    const long w = conPuntatore ? cellaPuntatore : d.m.larghezzaCella;
    const Cella cella{x + 8 + d.m.larghezzaNome + 10, yv + 3, w};
    celle.push_back(cella);
    std::string classi = "variabile";
    const bool struttura = !v.campi.empty() || v.nodo != 0;
    // A reference to a struct: no value of its own, an arrow to its target.
    const bool aStruttura = riferita(v) && v.punta == Bersaglio::assente;
    const bool indefinita = !v.inizializzata && !aStruttura;
    if (struttura) {
        classi += !v.campi.empty() ? " struttura" : " di-nodo";
    } else if (indefinita) {
        classi += " indefinita";
    }
    if (cambio) {
        classi += " cambiato";
    }
    // What the cell cannot show, in the variable's title, on hover and on
    // focus (the row then takes focus, as a node with such a title does).
    std::string titolo;
    if (!v.illeggibile.empty()) {
        titolo = accorcia(testoValido(v.illeggibile), 120);
    } else if (v.inizializzata && v.punta == Bersaglio::ignoto) {
        // Memory that is no node, drawn "?": its address on demand.
        titolo = v.nome + " holds " + testoValido(v.valore) + ", which is no node";
    } else if (v.inizializzata && v.campi.empty() &&
               puntiDi(testoValido(v.valore)) > massimoValore) {
        titolo = v.nome + " = " + testoValido(v.valore);
    }
    d.svg += "<g class=\"" + classi + "\"" + (titolo.empty() ? "" : " tabindex=\"0\"") +
             " data-nome=\"" + perXml(v.nome) + "\">\n";
    if (!titolo.empty()) {
        d.svg += "<title>" + perXml(titolo) + "</title>\n";
    }
    scritta(d.svg, "nome", x + 8, yv + 19, accorcia(testoValido(v.nome), massimoNome));
    riquadro(d.svg, "campo-variabile", cella.x, cella.y, cella.w, cellaVariabile);
    const long cx = cella.x + cella.w / 2;
    if (struttura) {
        scritta(d.svg, !v.campi.empty() ? "tipo" : "numero", cx, cella.y + 16, testoVariabile(v),
                true);
    } else if (!v.illeggibile.empty()) {
        scritta(d.svg, "ignoto", cx, cella.y + 16, "!", true);
    } else if (indefinita) {
        scritta(d.svg, "indefinito", cx, cella.y + 16, "?", true);
    } else if (riferita(v)) {
        pallino(d.svg, "punto-rif", cx, cella.y + cellaVariabile / 2);
    } else if (v.cella == CellaPuntata::variabile || v.cella == CellaPuntata::campo) {
        d.svg += "<rect class=\"punto-cella\" x=\"" + n(cx - 3) + "\" y=\"" +
                 n(cella.y + cellaVariabile / 2 - 3) + "\" width=\"6\" height=\"6\"/>\n";
    } else if (v.punta == Bersaglio::ignoto || v.cella == CellaPuntata::ignoto) {
        scritta(d.svg, "ignoto", cx, cella.y + 16, "?", true);
    } else if (!conPuntatore) {
        scritta(d.svg, "numero", cx, cella.y + 16, testoVariabile(v), true);
    }
    d.svg += "</g>\n";
}

// One frame's box, from y; returns its bottom.
long disegnaCornice(Disegno& d, std::size_t i, const CorniceTraccia& cornice, long y,
                    Celle& celle) {
    const long x = margine;
    const bool corrente = i == 0;
    const bool globali = i >= d.passo->pila.size();
    const long altezza =
        testataCornice + static_cast<long>(cornice.variabili.size()) * rigaVariabile + 6;
    d.svg += std::string("<g class=\"cornice") + (corrente ? " corrente" : "") +
             "\" data-funzione=\"" + perXml(cornice.funzione) + "\" data-livello=\"" +
             (globali ? std::string("globali") : n(static_cast<long>(livelloDi(*d.passo, i)))) +
             "\">\n";
    riquadro(d.svg, "cornice-bordo", x, y, d.m.larghezzaCornice, altezza);
    riquadro(d.svg, "cornice-testata", x, y, d.m.larghezzaCornice, testataCornice - 4);
    scritta(d.svg, "funzione", x + 8, y + 16, nomeFrame(cornice));
    // A frame with no line (0: the pictures of a check's page) says none.
    if (!globali && cornice.riga > 0) {
        d.svg += "<text class=\"etichetta\" x=\"" + n(x + d.m.larghezzaCornice - 8) + "\" y=\"" +
                 n(y + 16) + "\" text-anchor=\"end\">" +
                 (corrente ? std::string("\xE2\x96\xB6 ") : std::string()) + "line " +
                 n(static_cast<long>(cornice.riga)) + "</text>\n";
    }
    long yv = y + testataCornice;
    for (const VariabileTraccia& v : cornice.variabili) {
        disegnaVariabile(d, i, v, x, yv, celle[i]);
        yv += rigaVariabile;
    }
    d.svg += "</g>\n";
    return y + altezza;
}

// Draws the column: what a call returned, the running frame, its callers
// down to the outermost, and the globals; returns its bottom and fills
// celle.
long disegnaPila(Disegno& d, const Pila& pila, Celle& celle) {
    const PassoTraccia& passo = *d.passo;
    celle.assign(passo.pila.size() + 1, {});
    long y = disegnaRitorno(d, inizioY);
    for (std::size_t k = 0; k < pila.disegnate.size(); ++k) {
        if (pila.nascoste > 0 && k == pila.nascosteDopo) {
            y = disegnaNascoste(d, y, pila.nascoste);
        }
        const std::size_t i = pila.disegnate[k];
        y = disegnaCornice(d, i, passo.pila[i], y, celle) + traCornici;
    }
    if (passo.conGlobali) {
        y = disegnaCornice(d, passo.pila.size(), passo.globali, y, celle) + traCornici;
    }
    return y - traCornici;
}

// The node's values, as data-valore holds them: a single value whole, or
// each member's "name value", joined by "; ".
std::string valoriAttributo(const NodoTraccia& nodo) {
    std::vector<const VariabileTraccia*> valori;
    for (const VariabileTraccia& campo : nodo.campi) {
        if (!collegamento(campo)) {
            valori.push_back(&campo);
        }
    }
    if (valori.size() == 1) {
        return testoCampo(*valori.front());
    }
    std::string testoValori;
    for (const VariabileTraccia* campo : valori) {
        testoValori += (testoValori.empty() ? "" : "; ") + campo->nome + " " + testoCampo(*campo);
    }
    return testoValori;
}

const char* parolaDove(DoveNodo dove) {
    switch (dove) {
        case DoveNodo::pila:
            return "pila";
        case DoveNodo::globale:
            return "globale";
        case DoveNodo::heap:
            break;
    }
    return "heap";
}

std::string attributiNodo(const NodoTraccia& nodo) {
    return " data-id=\"" + std::to_string(nodo.id) + "\" data-tipo=\"" + perXml(nodo.tipo) +
           "\" data-dove=\"" + parolaDove(nodo.dove) + "\" data-valore=\"" +
           perXml(testoValido(valoriAttributo(nodo))) + "\"";
}

// The node in the step before, when it existed.
const NodoTraccia* nodoPrima(const Disegno& d, std::size_t id) {
    return d.prima == nullptr ? nullptr : trovaIn(*d.vistaPrima, id);
}

// Whether a node's link points to the same place in two records.
bool stessoBersaglio(const VariabileTraccia& a, const VariabileTraccia& b) {
    return a.punta == b.punta && (a.punta != Bersaglio::nodo || a.puntaId == b.puntaId);
}

// The path of the link from member k of the node at a (whose cells are
// celleA) to node id at b.
void percorsoCampo(Disegno& d, Punto a, const std::vector<CellaNodo>& celleA, std::size_t k,
                   std::size_t id, Punto b) {
    const auto [sinistra, destra] = cellaCampo(celleA, k);
    const NodoTraccia* arrivo = trova(*d.nodi, id);
    const long sotto = arrivo == nullptr ? 16 : fineValori(celleDi(d.m, *arrivo));
    percorsoLegame(d.svg, d.m, a, a.x + (sinistra + destra) / 2, b, sotto,
                   (a.y == b.y ? 0 : 1) + static_cast<long>(k % 2), k + 1 == celleA.size());
}

// The links the step replaced, under the others: faint, from the old
// source to the old target.
void disegnaSostituiti(Disegno& d) {
    for (const std::size_t id : d.disegnati) {
        const NodoTraccia& nodo = *trova(*d.nodi, id);
        const NodoTraccia* vecchio = nodoPrima(d, nodo.id);
        if (liberato(nodo) || vecchio == nullptr || liberato(*vecchio)) {
            continue;
        }
        const std::vector<CellaNodo> celle = celleDi(d.m, nodo);
        for (std::size_t k = 0; k < nodo.campi.size(); ++k) {
            const VariabileTraccia& campo = nodo.campi[k];
            const VariabileTraccia* era = variabileIn(vecchio->campi, campo.nome);
            if (!collegamento(campo) || era == nullptr || era->punta != Bersaglio::nodo ||
                stessoBersaglio(campo, *era)) {
                continue;
            }
            Punto a;
            Punto b;
            if (d.disegnati.count(era->puntaId) == 0 || !doveNodo(d, nodo.id, a) ||
                !doveNodo(d, era->puntaId, b)) {
                continue;
            }
            d.svg += "<g class=\"sostituito\" data-da=\"" + std::to_string(nodo.id) +
                     "\" data-a=\"" + std::to_string(era->puntaId) + "\" data-campo=\"" +
                     perXml(campo.nome) + "\">\n";
            percorsoCampo(d, a, celle, k, era->puntaId, b);
            d.svg += "</g>\n";
        }
    }
}

// Whether link campo of nodo is a back link that does not match: its type
// has two links, the list's forward one (d.avanti) and this one, and the
// node it points to does not point forward to nodo.
bool indietroSbagliato(const Disegno& d, const NodoTraccia& nodo, const VariabileTraccia& campo) {
    if (d.avanti.empty() || campo.nome == d.avanti || campo.punta != Bersaglio::nodo ||
        campoDi(nodo, d.avanti) == nullptr || d.indietro.count(nodo.tipo) == 0 ||
        d.indietro.at(nodo.tipo) != campo.nome) {
        return false;
    }
    const NodoTraccia* arrivo = trova(*d.nodi, campo.puntaId);
    if (arrivo == nullptr || liberato(*arrivo)) {
        return false;
    }
    const VariabileTraccia* avanti = campoDi(*arrivo, d.avanti);
    return avanti == nullptr || avanti->punta != Bersaglio::nodo || avanti->puntaId != nodo.id;
}

std::string etichettaNodo(const NodoTraccia& nodo) {
    std::string etichetta = "#" + std::to_string(nodo.id);
    if (nodo.dove != DoveNodo::heap) {
        etichetta += " " + testoValido(nodo.nome);
    }
    return etichetta + (liberato(nodo) ? " freed" : "");
}

// One node's box, at its slot, and its links.
void disegnaNodo(Disegno& d, const NodoTraccia& nodo) {
    const Punto p = posizioneNodo(d, d.posto->at(nodo.id));
    const NodoTraccia* vecchio = nodoPrima(d, nodo.id);
    const bool nuovo = d.prima != nullptr && vecchio == nullptr;
    std::string classe = liberato(nodo)                          ? "liberato"
                         : nodo.stato == StatoNodoTraccia::perso ? "perso"
                                                                 : "nodo";
    if (nodo.dove != DoveNodo::heap) {
        classe += nodo.dove == DoveNodo::pila ? " in-pila" : " globale";
    }
    std::string etichetta = etichettaNodo(nodo);
    if (nuovo) {
        if (classe.rfind("nodo", 0) == 0) {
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
    std::vector<CellaNodo> celle = celleDi(d.m, nodo);
    std::vector<bool> ricollegati(nodo.campi.size(), false);
    // What the cells cannot show, said in the node's title, on hover and on
    // focus: the values too long for their cells, whole; the members drawn
    // "?": the address that a link holds, or that the member is not set.
    std::string aRichiesta;
    for (std::size_t k = 0; k < nodo.campi.size() && k < celle.size(); ++k) {
        const VariabileTraccia& campo = nodo.campi[k];
        CellaNodo& cella = celle[k];
        if (!cella.collegamento) {
            cella.testo = testoValido(testoCampo(campo));
            if (!campo.inizializzata && campo.campi.empty()) {
                aRichiesta += (aRichiesta.empty() ? "" : "\n") + campo.nome + " is not set";
            }
            if (puntiDi(cella.testo) > massimoCampo) {
                // Too long for its cell: its start, how much more, and the
                // whole value in the node's title, on hover and on focus.
                aRichiesta += (aRichiesta.empty() ? "" : "\n") + campo.nome + " = " + cella.testo;
                const std::string resto = " +" + std::to_string(puntiDi(cella.testo) - 12);
                cella.testo = inizioDi(cella.testo, 12) + resto;
            }
            continue;
        }
        const VariabileTraccia* era =
            vecchio == nullptr ? nullptr : variabileIn(vecchio->campi, campo.nome);
        ricollegati[k] = era == nullptr ? nuovo : !stessoBersaglio(campo, *era);
        cella.cambiato = ricollegati[k];
        cella.succ = liberato(nodo)                    ? Succ::croce
                     : campo.punta == Bersaglio::nullo ? Succ::nullo
                     : campo.punta == Bersaglio::nodo  ? Succ::freccia
                                                       : Succ::ignoto;
        if (cella.succ == Succ::ignoto) {
            // As a variable that holds memory that is no node says it.
            aRichiesta +=
                (aRichiesta.empty() ? "" : "\n") + campo.nome +
                (campo.inizializzata ? " holds " + testoValido(campo.valore) + ", which is no node"
                                     : std::string(" is not set"));
        }
    }
    if (!aRichiesta.empty()) {
        attributi += " tabindex=\"0\"";
    }
    d.svg += "<g class=\"" + classe + "\"" + attributi + " transform=\"translate(" + n(p.x) + "," +
             n(p.y) + ")\">\n";
    if (!aRichiesta.empty()) {
        d.svg += "<title>" + perXml(aRichiesta) + "</title>\n";
    }
    celleNodo(d.svg, celle, etichetta, indice);
    d.svg += "</g>\n";
    if (liberato(nodo)) {
        return;
    }
    for (std::size_t k = 0; k < nodo.campi.size() && k < celle.size(); ++k) {
        const VariabileTraccia& campo = nodo.campi[k];
        Punto b;
        if (campo.punta != Bersaglio::nodo || !doveNodo(d, campo.puntaId, b)) {
            continue;
        }
        std::string classeLegame =
            nodo.stato == StatoNodoTraccia::perso ? "collegamento-perso" : "collegamento";
        if (ricollegati[k] && nodo.stato != StatoNodoTraccia::perso) {
            classeLegame += " ricollegato";
        }
        if (liberato(trova(*d.nodi, campo.puntaId))) {
            classeLegame += " pendente";
        }
        if (indietroSbagliato(d, nodo, campo)) {
            classeLegame += " incoerente";
        }
        d.svg += "<g class=\"" + classeLegame + "\" data-da=\"" + std::to_string(nodo.id) +
                 "\" data-a=\"" + std::to_string(campo.puntaId) + "\" data-campo=\"" +
                 perXml(campo.nome) + "\">\n";
        percorsoCampo(d, p, celle, k, campo.puntaId, b);
        d.svg += "</g>\n";
    }
}

void disegnaNodi(Disegno& d) {
    disegnaSostituiti(d);
    for (const std::size_t id : d.disegnati) {
        disegnaNodo(d, *trova(*d.nodi, id));
    }
    if (d.nascosti > 0) {
        const Punto p = posizioneNodo(d, d.postoAltri);
        d.svg += "<g class=\"altri\" data-quanti=\"" + n(d.nascosti) + "\">\n";
        riquadro(d.svg, "nascosti", p.x, p.y, d.m.larghezzaNodo, altezzaBox);
        scritta(d.svg, "numero", p.x + d.m.larghezzaNodo / 2, p.y + 23,
                "+" + n(d.nascosti) + (d.nascosti == 1 ? " node" : " nodes"), true);
        d.svg += "</g>\n";
    }
}

// The frame of the column that holds a variable of funzione named nome, the
// nearest from frame da outwards (da itself too when conDa); the globals'
// for "::". Returns the number of frames when there is none.
std::size_t corniceRiferita(const std::vector<const CorniceTraccia*>& cornici, std::size_t da,
                            bool conDa, const std::string& funzione, const std::string& nome,
                            std::size_t& variabile) {
    for (std::size_t i = conDa ? da : da + 1; i < cornici.size(); ++i) {
        if (cornici[i]->funzione != funzione) {
            continue;
        }
        for (std::size_t j = 0; j < cornici[i]->variabili.size(); ++j) {
            if (cornici[i]->variabili[j].nome == nome) {
                variabile = j;
                return i;
            }
        }
    }
    return cornici.size();
}

// Where one arrow leaves from, and how it is marked.
struct Partenza {
    long sx = 0;
    long sy = 0;
    long uscita = 0;   // the column's right edge, where every arrow turns
    std::string apri;  // "<g class=\"... data-a=\"", to which the target is added
    bool forte = false;
};

// An arrow into a node's link cell from below: a reference's, or a cell
// pointer's. It runs down the corridor, along the gap under the node's row,
// and up into the cell, crossing no box.
void frecciaACampo(Disegno& d, const Partenza& da, const std::string& classe, std::size_t id,
                   const std::string& campo, long corsia) {
    Punto p;
    const NodoTraccia* nodo = trova(*d.nodi, id);
    if (nodo == nullptr || d.disegnati.count(id) == 0 || !doveNodo(d, id, p)) {
        return;
    }
    std::size_t k = 0;
    while (k < nodo->campi.size() && nodo->campi[k].nome != campo) {
        ++k;
    }
    const auto [sinistra, destra] = cellaCampo(celleDi(d.m, *nodo), k);
    const long tx = p.x + (sinistra + destra) / 2;
    const long ty = p.y + altezzaBox;
    const long gx = da.uscita + 14 + 6 * (corsia % 4);
    const long gy = ty + 34 + 4 * (corsia % 3);
    d.svg += "<g class=\"" + classe + da.apri + std::to_string(id) + "." + perXml(campo) + "\"" +
             (da.forte ? "" : sbiadito) + ">\n";
    d.svg += "<path d=\"M" + n(da.sx) + "," + n(da.sy) + " H" + n(gx) + " V" + n(gy) + " H" +
             n(tx) + " V" + n(ty + 8) + "\"/>\n";
    testaFreccia(d.svg, tx, ty + 1, Verso::su);
    d.svg += "</g>\n";
}

// An arrow into a variable's cell of the column, from its right, along a
// lane of the corridor.
void frecciaAVariabile(Disegno& d, const Partenza& da, const std::string& classe,
                       const std::string& nome, const Cella& bersaglio, long corsia) {
    const long gx = da.uscita + 6 + 8 * (corsia % 4);
    const long ty = bersaglio.y + cellaVariabile - 5;
    const long tx = bersaglio.x + bersaglio.w;
    d.svg += "<g class=\"" + classe + da.apri + nome + "\"" + (da.forte ? "" : sbiadito) + ">\n";
    d.svg += "<path d=\"M" + n(da.sx) + "," + n(da.sy) + " H" + n(gx) + " V" + n(ty) + " H" +
             n(tx + 8) + "\"/>\n";
    testaFreccia(d.svg, tx + 1, ty, Verso::sinistra);
    d.svg += "</g>\n";
}

// A pointer's arrow to its node, or its null mark.
void frecciaANodo(Disegno& d, const Partenza& da, const VariabileTraccia& v, const Cella& cella) {
    if (v.punta == Bersaglio::nullo) {
        d.svg += "<g class=\"puntatore" + da.apri + "nullo\">\n";
        tratto(d.svg, "nullo", cella.x, cella.y + cellaVariabile, cella.x + cella.w, cella.y);
        d.svg += "</g>\n";
        return;
    }
    Punto p;
    if (v.punta != Bersaglio::nodo || !doveNodo(d, v.puntaId, p)) {
        return;
    }
    const std::string pendente = d.raggiunti.count(v.puntaId) != 0 ? " pendente" : "";
    d.svg += "<g class=\"puntatore" + pendente + da.apri + std::to_string(v.puntaId) + "\"" +
             (da.forte ? "" : sbiadito) + ">\n";
    pallino(d.svg, "punto", da.sx, da.sy);
    percorsoPuntatore(d.svg, da.sx, da.sy, da.uscita, p, p.x == d.m.inizioXNodi);
    d.svg += "</g>\n";
}

// The arrow of one variable: a pointer's to its node, a reference's or a
// cell pointer's to the cell.
void frecciaDi(Disegno& d, const std::vector<const CorniceTraccia*>& cornici, const Celle& celle,
               std::size_t i, std::size_t j, long& corsie) {
    const VariabileTraccia& v = cornici[i]->variabili[j];
    const Cella& cella = celle[i][j];
    Partenza da;
    da.sx = cella.x + cella.w / 2;
    da.sy = cella.y + cellaVariabile / 2;
    da.uscita = margine + d.m.larghezzaCornice + 6;
    da.forte = i == 0;
    std::string classi = da.forte ? " corrente" : "";
    if (cambiata(v, primaDi(*d.passo, d.prima, i, v.nome))) {
        classi += " cambiato";
    }
    const bool globali = i >= d.passo->pila.size();
    da.apri = classi + "\" data-da=\"" + perXml(v.nome) + "\" data-livello=\"" +
              (globali ? std::string("globali") : n(static_cast<long>(livelloDi(*d.passo, i)))) +
              "\" data-a=\"";
    const bool cella_ = v.cella != CellaPuntata::assente;
    const Riferimento verso = cella_
                                  ? (v.cella == CellaPuntata::campo       ? Riferimento::campo
                                     : v.cella == CellaPuntata::variabile ? Riferimento::variabile
                                                                          : Riferimento::assente)
                                  : v.rif;
    const std::string classe = cella_ ? "puntatore cella" : "riferimento";
    if (verso == Riferimento::campo) {
        frecciaACampo(d, da, classe, cella_ ? v.cellaNodo : v.rifNodo,
                      cella_ ? v.cellaCampo : v.rifCampo, corsie++);
        return;
    }
    if (verso == Riferimento::variabile) {
        const std::string& funzione = cella_ ? v.cellaFunzione : v.rifFunzione;
        const std::string& nome = cella_ ? v.cellaNome : v.rifNome;
        std::size_t jj = 0;
        const std::size_t ii = corniceRiferita(cornici, i, cella_, funzione, nome, jj);
        if (ii < cornici.size() && !celle[ii].empty()) {
            frecciaAVariabile(d, da, classe, perXml(funzione) + "." + perXml(nome), celle[ii][jj],
                              corsie++);
        }
        return;
    }
    if (v.cella == CellaPuntata::nullo) {
        d.svg += "<g class=\"puntatore cella" + da.apri + "nullo\">\n";
        tratto(d.svg, "nullo", cella.x, cella.y + cellaVariabile, cella.x + cella.w, cella.y);
        d.svg += "</g>\n";
        return;
    }
    if (!cella_) {
        frecciaANodo(d, da, v, cella);
    }
}

// Every arrow that leaves the column: the faint ones of the frames that do
// not run first, under the running frame's.
void disegnaFrecce(Disegno& d, const Celle& celle) {
    const std::vector<const CorniceTraccia*> cornici = corniciDi(*d.passo);
    long corsie = 0;
    for (std::size_t i = cornici.size(); i-- > 0;) {
        if (celle[i].empty()) {
            continue;
        }
        for (std::size_t j = 0; j < cornici[i]->variabili.size(); ++j) {
            const VariabileTraccia& v = cornici[i]->variabili[j];
            if ((v.inizializzata || riferita(v)) && puntatore(v)) {
                frecciaDi(d, cornici, celle, i, j, corsie);
            }
        }
    }
}

std::string nomeFile(const std::string& file) {
    const std::size_t barra = file.rfind('/');
    return barra == std::string::npos ? file : file.substr(barra + 1);
}

std::string didascaliaDi(const PassoTraccia& passo, const PassoTraccia* prima,
                         const NodiPassi* memoria) {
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
        testoDid += ", returned " + (memoria != nullptr ? ritornoLeggibile(passo, prima, *memoria)
                                                        : ritornoLeggibile(passo, prima));
    }
    return testoDid;
}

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

// In words, for the picture's desc: where the step is, the frames, the
// list, and what the step did.
std::string descrizione(const Disegno& d, const std::string& frase) {
    const PassoTraccia& passo = *d.passo;
    std::string testoDesc = didascaliaDi(passo, d.prima, d.memoria) + ". ";
    const std::size_t profondita = profonditaPasso(passo);
    testoDesc += profondita == 1 ? std::string("1 frame") : std::to_string(profondita) + " frames";
    testoDesc += ", innermost first:";
    for (std::size_t i = 0; i < passo.pila.size() && i < 4; ++i) {
        testoDesc += (i == 0 ? " " : ", ") + testoValido(passo.pila[i].funzione);
    }
    testoDesc += profondita > 4 ? ", ...." : ".";
    if (const VariabileTraccia* testa = testaDi(passo)) {
        testoDesc += " The list from " + testoValido(testa->nome) + ":";
        std::vector<std::pair<std::size_t, std::size_t>> ordine(d.indice.begin(), d.indice.end());
        std::sort(ordine.begin(), ordine.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        if (ordine.empty()) {
            testoDesc += " empty";
        }
        for (std::size_t k = 0; k < ordine.size() && k < 12; ++k) {
            const NodoTraccia& nodo = *d.nodi->at(ordine[k].first);
            const std::string valori = valoriAttributo(nodo);
            const bool uno = valoriDetti(nodo).rfind("value ", 0) == 0;
            testoDesc += (k == 0 ? " " : ", ") + (uno ? valori : "(" + valoriDetti(nodo) + ")");
        }
        // A circular list: its last node links back to its first.
        const NodoTraccia* ultimo = ordine.empty() ? nullptr : d.nodi->at(ordine.back().first);
        const VariabileTraccia* chiude =
            ultimo == nullptr || d.avanti.empty() ? nullptr : campoDi(*ultimo, d.avanti);
        const bool cerchio = chiude != nullptr && chiude->punta == Bersaglio::nodo &&
                             chiude->puntaId == ordine.front().first;
        testoDesc += ordine.size() > 12 ? ", ...." : cerchio ? ", and back to the first." : ".";
    }
    return testoDesc + " " + frase;
}

// The caption, its second line, and the whole picture around its body.
std::string cornicePicture(const Disegno& d, const std::string& corpo, long altezza,
                           const std::string& desc, bool conStile) {
    const std::string didascalia = didascaliaDi(*d.passo, d.prima, d.memoria);
    const std::string seconda = contestoDi(*d.traccia, *d.passo);
    const long larghezza = d.m.larghezza;
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"lista-passo traccia-passo\" width=\"" +
        n(larghezza) + "\" height=\"" + n(altezza) + "\" viewBox=\"0 0 " + n(larghezza) + " " +
        n(altezza) + "\" data-passo=\"" + std::to_string(d.passo->passo) + "\" data-riga=\"" +
        std::to_string(d.passo->riga) + "\" role=\"img\">\n";
    svg += "<title>" + perXml(didascalia) + "</title>\n";
    svg += "<desc>" + perXml(desc) + "</desc>\n";
    if (conStile) {
        svg += "<style>\n" + std::string(stile("disegno.css").testo) +
               std::string(stile("traccia-disegno.css").testo) + "</style>\n";
    }
    svg +=
        "<rect class=\"sfondo\" width=\"" + n(larghezza) + "\" height=\"" + n(altezza) + "\"/>\n";
    scritta(svg, "didascalia", margine, 22, didascalia);
    if (!seconda.empty()) {
        scritta(svg, "didascalia contesto", margine, 40, seconda);
    }
    svg += corpo;
    svg += "</svg>\n";
    return svg;
}

// The picture of passo, with the group's layout and the step before (or the
// program's step before a call into the library, whose function ritornata
// is), whose nodes vistaPrima sees.
std::string disegnaUno(const DisegnoTraccia& stato, const PassoTraccia& passo,
                       const PassoTraccia* prima, const VistaNodi& vistaPrima,
                       const std::string& frase, const std::string& ritornata = "") {
    Disegno d;
    d.ritornata = ritornata;
    d.m = misureDi(stato.misure);
    d.traccia = stato.intestazione;
    d.passo = &passo;
    d.prima = prima;
    d.posto = &stato.posto;
    d.sceltiAvanti = &stato.avanti;
    d.memoria = &stato.memoria;
    d.nodi = &stato.memoria.ora;
    d.vistaPrima = &vistaPrima;
    d.maxNodi = std::max<std::size_t>(stato.maxNodi, 2);
    scegliNodi(d);

    Celle celle;
    const long fondoPila = disegnaPila(d, sceltaPila(passo), celle);
    disegnaNodi(d);
    disegnaFrecce(d, celle);

    long posti = d.postoAltri + 1;
    for (const std::size_t id : d.disegnati) {
        posti = std::max(posti, stato.posto.at(id) + 1);
    }
    const long righe = std::max<long>(1, (posti + d.m.perRiga - 1) / d.m.perRiga);
    const long fondoNodi = inizioY + sopraNodo + (righe - 1) * altezzaRiga + altezzaBox + 64;
    const long altezza = std::max(fondoPila, fondoNodi) + margine;
    return cornicePicture(d, d.svg, altezza, descrizione(d, testoSemplice(frase)), stato.conStile);
}

}  // namespace

namespace {

// A variable's row, and those of its fields, as campiInRiga names them.
// NOLINTNEXTLINE(misc-no-recursion): as deep as the variable's fields, read from the trace
void misuraVariabile(MisureTraccia& misure, const VariabileTraccia& v, const std::string& nome) {
    misure.nome = std::max(misure.nome, puntiDi(accorcia(testoValido(nome), massimoNome)));
    if (puntatore(v)) {
        misure.conPuntatori = true;
    } else {
        misure.valore = std::max(misure.valore, puntiDi(testoVariabile(v)));
    }
    for (const VariabileTraccia& campo : v.campi) {
        const bool elemento = !campo.nome.empty() && campo.nome.front() == '[';
        misuraVariabile(misure, campo, nome + (elemento ? "" : ".") + campo.nome);
    }
}

}  // namespace

void misuraPasso(MisureTraccia& misure, const PassoTraccia& passo) {
    for (const NodoTraccia& nodo : passo.nodi) {
        std::vector<MisuraCampo>& campi = misure.tipi[nodo.tipo];
        for (std::size_t k = 0; k < nodo.campi.size(); ++k) {
            const VariabileTraccia& campo = nodo.campi[k];
            if (k == campi.size()) {
                campi.push_back({campo.nome, 0, collegamento(campo)});
            }
            if (!collegamento(campo) && campi[k].nome == campo.nome) {
                campi[k].punti = std::max(campi[k].punti, puntiDi(testoValido(testoCampo(campo))));
            }
        }
    }
    misure.posti = std::max(
        misure.posti, static_cast<long>(passo.soloCambiati ? passo.quantiNodi : passo.nodi.size()));
    for (const CorniceTraccia* cornice : corniciDi(passo)) {
        misure.testata = std::max(
            misure.testata, puntiDi(nomeFrame(*cornice)) + 2 +
                                static_cast<long>(n(static_cast<long>(cornice->riga)).size()) + 5);
        for (const VariabileTraccia& v : cornice->variabili) {
            misuraVariabile(misure, v, v.nome);
        }
    }
}

void iniziaDisegno(DisegnoTraccia& disegno, const Traccia& intestazione,
                   const MisureTraccia& misure, std::size_t maxNodi, bool conStile) {
    disegno = DisegnoTraccia{};
    disegno.intestazione = &intestazione;
    disegno.misure = misure;
    disegno.maxNodi = maxNodi;
    disegno.conStile = conStile;
}

PassoDisegnato disegnaPassoSeguente(DisegnoTraccia& disegno, PassoTraccia& passo) {
    const PassoTraccia* prima = disegno.disegnati > 0 ? &disegno.prima : nullptr;
    campiInRiga(passo);
    NodiPassi& memoria = disegno.memoria;
    if (passo.soloCambiati) {
        avanzaNodi(memoria, passo.nodi, passo.rimossi);
    } else {
        avanzaNodiInteri(memoria, passo.nodi);
    }
    // From here on the step's nodes are memoria's: the step keeps none.
    passo.nodi.clear();
    passo.rimossi.clear();
    passo.soloCambiati = true;
    passo.quantiNodi = memoria.nodi.size();
    const PerId& nodi = memoria.ora;
    // The forward link of a type is learnt from the list's head, the way a
    // program walks it.
    if (const VariabileTraccia* testa = testaDi(passo)) {
        if (const std::size_t id = nodoDiTesta(*testa); id != 0) {
            impara(disegno.avanti, nodi, id);
        }
    }
    const Impianto impianto{disegno.posto, disegno.posti, disegno.avanti,
                            misureDi(disegno.misure).perRiga,
                            static_cast<long>(std::max<std::size_t>(disegno.maxNodi, 2))};
    if (iniziaGruppo(passo, prima == nullptr)) {
        impiantoDi(impianto, passo, prima == nullptr ? nullptr : &memoria.prima, memoria);
    } else {
        estendi(impianto, passo, memoria);
    }
    PassoDisegnato disegnato;
    const bool inLibreria = disegno.libreria.inLibreria;
    seguiStoria(disegno.storia, *disegno.intestazione, passo, prima, &memoria);
    disegnato.frase = fraseDelPasso(*disegno.intestazione, passo, prima, &disegno.storia, &memoria);
    disegnato.piegata = seguiLibreria(disegno.libreria, *disegno.intestazione, passo, prima,
                                      &disegno.storia, &memoria);
    disegnato.svg = disegnaUno(disegno, passo, prima, memoria.prima, disegnato.frase);
    if (!disegnato.piegata.empty()) {
        disegnato.svgPiegata =
            disegnaUno(disegno, passo, &disegno.libreria.primaDellaChiamata, memoria.segno,
                       disegnato.piegata, disegno.libreria.funzioneChiamata);
    }
    if (disegno.libreria.inLibreria && !inLibreria) {
        // The call begins: the step before it is the one to compare with
        // when it returns.
        segnaPrima(memoria);
    }
    disegno.prima = std::move(passo);
    ++disegno.disegnati;
    return disegnato;
}

std::string riepilogoTraccia(const DisegnoTraccia& disegno, const FineTraccia& fine) {
    if (disegno.disegnati == 0) {
        return "";
    }
    // The last step whole, once: the summary tells of every node.
    PassoTraccia ultimo = disegno.prima;
    ultimo.nodi = tuttiINodi(disegno.memoria);
    ultimo.soloCambiati = false;
    ultimo.rimossi.clear();
    return riepilogoDi(*disegno.intestazione, ultimo, fine, disegno.storia);
}

void disegnaOgniPasso(
    const Traccia& traccia, std::size_t maxNodi, bool conStile,
    const std::function<void(std::size_t passo, const PassoDisegnato& disegnato)>& ogni) {
    MisureTraccia misure;
    for (const PassoTraccia& passo : traccia.passi) {
        misuraPasso(misure, passo);
    }
    DisegnoTraccia disegno;
    iniziaDisegno(disegno, traccia, misure, maxNodi, conStile);
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        PassoTraccia copia = traccia.passi[s];
        ogni(s, disegnaPassoSeguente(disegno, copia));
    }
}

std::string disegnaPassoTraccia(const Traccia& traccia, std::size_t passo, std::size_t maxNodi,
                                bool conStile) {
    std::string svg;
    disegnaOgniPasso(traccia, maxNodi, conStile, [&](std::size_t s, const PassoDisegnato& uno) {
        if (s == passo) {
            svg = uno.svg;
        }
    });
    return svg;
}

std::string didascaliaPassoTraccia(const Traccia& traccia, std::size_t s) {
    return didascaliaDi(traccia.passi.at(s), s > 0 ? &traccia.passi[s - 1] : nullptr, nullptr);
}

std::vector<std::string> disegnaTraccia(const Traccia& traccia, std::size_t maxNodi,
                                        bool conStile) {
    std::vector<std::string> disegni;
    disegni.reserve(traccia.passi.size());
    disegnaOgniPasso(traccia, maxNodi, conStile,
                     [&](std::size_t, const PassoDisegnato& uno) { disegni.push_back(uno.svg); });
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

std::string frecciaCampione(const std::string& classe, bool conPunto,
                            const std::string& attributi = "") {
    std::string svg = "<g class=\"" + classe + "\"" + attributi + ">";
    if (conPunto) {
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
    const std::string quadro =
        "<rect class=\"punto-cella\" x=\"31\" y=\"12\" width=\"6\" height=\"6\"/>";
    std::string nullo;
    tratto(nullo, "nullo", 20, 4 + cellaVariabile, 20 + cellaPuntatore, 4);
    std::string fantasma = "<g class=\"liberato\" transform=\"translate(104,0)\">";
    riquadro(fantasma, "campo", 0, 2, 26, 26);
    fantasma += "</g>";
    std::string doppio = "<g class=\"collegamento incoerente\"><path d=\"M34,15 H92\"/>";
    testaFreccia(doppio, 100, 15, Verso::destra);
    doppio += "</g>";
    std::vector<CellaNodo> celle(3);
    celle[0].testo = "v";
    celle[0].larghezza = 30;
    for (std::size_t k = 1; k < 3; ++k) {
        celle[k].collegamento = true;
        celle[k].larghezza = 36;
        celle[k].nome = k == 1 ? "prev" : "next";
    }
    celle[0].nome = "v";
    celle[0].testo = "1";
    std::string campi = "<g class=\"nodo\" transform=\"translate(4,18)\">";
    celleNodo(campi, celle, "#N", "");
    campi += "</g>";
    const auto nodoIn = [](const char* classe, const char* nome) {
        std::string svg =
            std::string("<g class=\"nodo ") + classe + "\" transform=\"translate(4,18)\">";
        celleNodo(svg, static_cast<std::size_t>(4 * carattere + bordo), 0, nome, "", Succ::freccia,
                  false);
        return svg + "</g>";
    };
    return {
        {corniceCampione(true),
         "blue, thick, \xE2\x96\xB6: the running frame, at the top: the function a call runs, "
         "the line it is at, and its parameters and locals inside, one a row"},
        {corniceCampione(false),
         "a frame that waits for the call it made: its callers below it, "
         "the outermost (main) at the bottom",
         "class=\"cornice\""},
        {variabileCampione("",
                           "<text class=\"numero\" x=\"34\" y=\"20\" text-anchor=\"middle\">7"
                           "</text>",
                           "", 56),
         "a variable and its value; a struct or an array of pointers, by its fields, one a row "
         "(l.testa, teste[0])"},
        {variabileCampione(" indefinita",
                           "<text class=\"indefinito\" x=\"34\" y=\"20\" "
                           "text-anchor=\"middle\">?</text>",
                           "", 56),
         "grey, dashed, ?: a variable not initialised yet", "indefinita"},
        {variabileCampione("", "", frecciaCampione("puntatore corrente", true), 108),
         "a pointer: an arrow to the node it designates; strong from the running frame",
         "class=\"puntatore"},
        {variabileCampione("", "", frecciaCampione("puntatore", true, sbiadito), 108),
         "faint: a pointer of a frame that does not run", sbiadito},
        {variabileCampione("", nullo, "", 56), "a diagonal line in a pointer: null",
         "data-a=\"nullo\""},
        {variabileCampione("", "", frecciaCampione("puntatore cambiato corrente", true), 108),
         "orange: a variable the step set", "cambiato"},
        {variabileCampione("", "", frecciaCampione("riferimento corrente", false) + rif, 108),
         "purple, from a hollow dot: a reference (Nodo*&), an arrow to the cell it refers "
         "to, a variable of another frame or a node's link",
         "class=\"riferimento"},
        {variabileCampione("", "", frecciaCampione("puntatore cella corrente", false) + quadro,
                           108),
         "teal, dashed, from a square: a pointer to a cell (Nodo**), an arrow to the "
         "variable or the node's link it holds the address of",
         "puntatore cella"},
        {variabileCampione("", "", frecciaCampione("puntatore pendente", true) + fantasma, 134),
         "red, dashed: a dangling pointer, to a node already freed", "pendente"},
        {campione(140, 58, campi),
         "a node of a type with several values or links: each member's name at the top of its "
         "cell, each link an arrow from its cell",
         "class=\"nome-campo\""},
        {campione(108, 30, doppio),
         "dark pink, dotted: a back link of a doubly linked list that does not point back to the "
         "node before it, drawn where it really points",
         "incoerente"},
        {campione(140, 58, nodoIn("in-pila", "#N testa")),
         "light blue, named: a node that is a local variable (on the stack), as the source "
         "names it; it goes with its frame",
         "data-dove=\"pila\""},
        {campione(140, 58, nodoIn("globale", "#N g")),
         "light purple, named: a node that is a global variable", "data-dove=\"globale\""},
        {campione(140, 58, nodoIn("inatteso", "#N")),
         "magenta, dashed border: a node that is not the one expected at its place, a "
         "copy where one of the list's nodes should have been relinked, or another of them",
         "inatteso"},
    };
}
