#include "disegna.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "nodo_svg.h"
#include "stile.h"
#include "testo.h"

namespace {

// Every size of the picture, in SVG user units. The widths of text are
// counted at a fixed width per character, a little more than a monospace
// font's at each size (DejaVu Sans Mono: 0.602 em), so text fits whatever
// the font.
constexpr std::size_t margine = 16;
constexpr std::size_t spazio = 40;  // between two slots: the arrow
constexpr std::size_t perRiga = 6;  // slots in a row
constexpr std::size_t larghezzaTesta = 48;
constexpr std::size_t inizioY = 52;             // below the caption and the note
constexpr std::size_t sopraNodo = 22;           // room for the identity label above a box
constexpr std::size_t altezzaRiga = 96;         // label, box, index label, a wrapping arrow
constexpr std::size_t sottoNodo = 24;           // from a box's bottom to a wrapping arrow
constexpr std::size_t carattere = 9;            // of the 14px text in the cells
constexpr std::size_t carattereDidascalia = 8;  // of the 13px caption and note
constexpr std::size_t bordo = 16;               // room around a cell's text
constexpr std::size_t minimoCifre = 4;          // a cell holds 4 characters at least
constexpr std::size_t massimoNota = 100;        // code points of a note shown

std::string n(std::size_t numero) { return std::to_string(numero); }

std::size_t puntiDi(const std::string& testo) {
    return static_cast<std::size_t>(std::count_if(testo.begin(), testo.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

std::string nodi(std::size_t quanti) { return n(quanti) + (quanti == 1 ? " node" : " nodes"); }

// The sizes of one picture, from the widest text in its boxes.
struct Misure {
    std::size_t cellaValore = 0;      // the value cell of a node
    std::size_t larghezzaNodo = 0;    // a node's box, and any box in a slot
    std::size_t passoX = 0;           // from one slot to the next
    std::size_t larghezzaValore = 0;  // the box of the variable valore
    std::size_t testaX = 0;           // the box of lista
    std::size_t inizioX = 0;          // the first slot of a row
    std::size_t larghezza = 0;        // of the picture
};

Misure misure(std::size_t cifreNodo, std::size_t testoSlot, std::size_t cifreValore,
              bool conValore) {
    Misure m;
    m.cellaValore = std::max(cifreNodo, minimoCifre) * carattere + bordo;
    m.larghezzaNodo = std::max(m.cellaValore + cellaSucc, testoSlot * carattere + bordo);
    m.passoX = m.larghezzaNodo + spazio;
    m.larghezzaValore = std::max(cifreValore, minimoCifre) * carattere + bordo;
    m.testaX = conValore ? margine + m.larghezzaValore + margine : margine;
    m.inizioX = m.testaX + larghezzaTesta + spazio;
    m.larghezza = m.inizioX + perRiga * m.passoX - spazio + margine;
    return m;
}

// The top left corner of a box.
struct Punto {
    std::size_t x = 0;
    std::size_t y = 0;
};

// The box of slot s of row band riga (0 is the list's first row).
Punto posizione(const Misure& m, std::size_t riga, std::size_t s) {
    return Punto{m.inizioX + (s % perRiga) * m.passoX,
                 inizioY + (riga + s / perRiga) * altezzaRiga + sopraNodo};
}

std::size_t righePer(std::size_t posti) { return (posti + perRiga - 1) / perRiga; }

std::string trasla(Punto p) { return " transform=\"translate(" + n(p.x) + "," + n(p.y) + ")\""; }

void celle(std::string& svg, const Misure& m, int valore, const std::string& etichetta,
           const std::string& indice, Succ succ, bool nulloCambiato) {
    celleNodo(svg, m.cellaValore, valore, etichetta, indice, succ, nulloCambiato);
}

std::string attributiNodo(const NodoFoto& nodo) {
    return " data-id=\"" + n(nodo.id) + "\" data-valore=\"" + std::to_string(nodo.valore) + "\"";
}

// The path of an arrow from (x, y), both relative to da, to the left edge of
// the box at b, and its head: straight along a row, or down and back to the
// start of the next row, which lies left of da.
void freccia(std::string& svg, const Misure& m, Punto da, std::size_t x, std::size_t y, Punto b) {
    const auto relativo = [&](std::size_t assoluto) {
        return std::to_string(static_cast<long long>(assoluto) - static_cast<long long>(da.x));
    };
    const std::size_t fineY = b.y + altezzaNodo / 2 - da.y;
    svg += "<path d=\"M" + n(x) + "," + n(y);
    if (y != fineY) {
        svg +=
            " V" + n(altezzaNodo + sottoNodo) + " H" + relativo(m.inizioX - 20) + " V" + n(fineY);
    }
    svg += " H" + relativo(b.x - 8) + "\"/>\n";
    svg += "<polygon points=\"" + relativo(b.x - 1) + "," + n(fineY) + " " + relativo(b.x - 9) +
           "," + n(fineY - 4) + " " + relativo(b.x - 9) + "," + n(fineY + 4) + "\"/>\n";
}

// An arrow from the succ cell of the box at a to the box at b, in a g that
// opens with apertura and is placed at a.
void frecciaDaNodo(std::string& svg, const Misure& m, const std::string& apertura, Punto a,
                   Punto b) {
    svg += apertura.substr(0, apertura.size() - 2) + trasla(a) + ">\n";
    freccia(svg, m, a, m.cellaValore + cellaSucc / 2, altezzaNodo / 2, b);
    svg += "</g>\n";
}

// What is drawn in one slot of the list: a node, or the elision mark.
struct Posto {
    bool elisi = false;
    std::size_t indice = 0;  // of the node in foto.collegati
};

// The slot that the node at indice takes, in a list cut by t.
std::size_t postoDi(const Taglio& t, std::size_t indice) {
    if (t.nascosti == 0 || indice < t.primi) {
        return indice;
    }
    if (indice < t.primi + t.nascosti) {
        return t.primi;
    }
    return indice - t.nascosti + 1;
}

// Where each drawn box is, by identity, for the arrows of replaced links.
using Posizioni = std::vector<std::pair<std::size_t, Punto>>;

const Punto* trova(const Posizioni& posizioni, std::size_t id) {
    for (const auto& [chi, dove] : posizioni) {
        if (chi == id) {
            return &dove;
        }
    }
    return nullptr;
}

void disegnaValore(std::string& svg, const Misure& m, const Didascalia& didascalia) {
    const Punto p = posizione(m, 0, 0);
    svg += std::string("<g class=\"valore") + (didascalia.valoreCambiato ? " cambiato" : "") +
           "\" data-valore=\"" + std::to_string(didascalia.valore) + "\"" +
           trasla(Punto{margine, p.y}) + ">\n";
    etichettaSopra(svg, "valore");
    rettangolo(svg, "variabile", 0, m.larghezzaValore);
    testo(svg, "numero", m.larghezzaValore / 2, 23, std::to_string(didascalia.valore), true);
    svg += "</g>\n";
}

Punto puntoTesta(const Misure& m) {
    const Punto p = posizione(m, 0, 0);
    return Punto{m.testaX + larghezzaTesta / 2, p.y + altezzaNodo / 2};
}

void disegnaTesta(std::string& svg, const Misure& m, const Fotografia& foto) {
    const Punto p = posizione(m, 0, 0);
    const Punto centro = puntoTesta(m);
    svg += "<g class=\"testa\">\n";
    svg += "<text class=\"etichetta\" x=\"" + n(m.testaX) + "\" y=\"" + n(p.y - 6) +
           "\">lista</text>\n";
    svg += "<rect class=\"puntatore\" x=\"" + n(m.testaX) + "\" y=\"" + n(p.y) + "\" width=\"" +
           n(larghezzaTesta) + "\" height=\"" + n(altezzaNodo) + "\"/>\n";
    punto(svg, centro.x, centro.y);
    svg += foto.testaCambiata ? "<g class=\"freccia cambiato\">\n" : "<g class=\"freccia\">\n";
    if (foto.collegati.empty()) {
        // An arrow to the null mark, where the first node would be.
        svg += "<path d=\"M" + n(centro.x) + "," + n(centro.y) + " H" + n(p.x + 2) + "\"/>\n";
        svg += "</g>\n";
        const char* classe = foto.testaCambiata ? "nullo cambiato" : "nullo";
        linea(svg, classe, p.x + 2, centro.y - 12, p.x + 2, centro.y + 12);
        linea(svg, classe, p.x + 8, centro.y - 7, p.x + 8, centro.y + 7);
        linea(svg, classe, p.x + 14, centro.y - 3, p.x + 14, centro.y + 3);
    } else {
        freccia(svg, m, Punto{0, 0}, centro.x, centro.y, p);
        svg += "</g>\n";
    }
    svg += "</g>\n";
}

// Returns the number of rows used.
std::size_t disegnaLista(std::string& svg, const Misure& m, const Fotografia& foto,
                         std::size_t maxNodi, Posizioni& posizioni) {
    const std::vector<NodoFoto>& lista = foto.collegati;
    const Taglio t = taglio(lista.size(), maxNodi);
    std::vector<Posto> posti;
    for (std::size_t i = 0; i < t.primi; ++i) {
        posti.push_back(Posto{false, i});
    }
    if (t.nascosti > 0) {
        posti.push_back(Posto{true, t.primi});
        for (std::size_t i = t.primi + t.nascosti; i < lista.size(); ++i) {
            posti.push_back(Posto{false, i});
        }
    }

    disegnaTesta(svg, m, foto);
    for (std::size_t s = 0; s < posti.size(); ++s) {
        const Punto p = posizione(m, 0, s);
        if (posti[s].elisi) {
            // The arrow into the hidden part is drawn by the node before the
            // mark; the last hidden node's succ is the arrow out of it.
            bool cambiati = false;
            for (std::size_t i = t.primi; i < t.primi + t.nascosti; ++i) {
                cambiati = cambiati || lista[i].nuovo || lista[i].ricollegato;
            }
            svg += std::string("<g class=\"elisi") + (cambiati ? " cambiato" : "") +
                   "\" data-quanti=\"" + n(t.nascosti) + "\"" + trasla(p) + ">\n";
            etichettaSopra(svg, cambiati ? "hidden, changed" : "hidden");
            rettangolo(svg, "nascosti", 0, m.larghezzaNodo);
            testo(svg, "numero", m.larghezzaNodo / 2, 23, nodi(t.nascosti), true);
            testo(svg, "indice", m.larghezzaNodo / 2, altezzaNodo + 14,
                  "[" + n(t.primi) + "\xE2\x80\xA6" + n(t.primi + t.nascosti - 1) + "]", true);
            svg += "</g>\n";
            const bool uscitaCambiata = lista[t.primi + t.nascosti - 1].ricollegato;
            svg += std::string("<g class=\"verso-elisi") + (uscitaCambiata ? " cambiato" : "") +
                   "\"" + trasla(p) + ">\n";
            freccia(svg, m, p, m.larghezzaNodo, altezzaNodo / 2, posizione(m, 0, s + 1));
            svg += "</g>\n";
            continue;
        }
        const NodoFoto& nodo = lista[posti[s].indice];
        const bool ultimo = posti[s].indice + 1 == lista.size();
        const bool letto = foto.letto == posti[s].indice;
        posizioni.emplace_back(nodo.id, p);
        svg += std::string("<g class=\"nodo") + (nodo.nuovo ? " nuovo" : "") +
               (letto ? " letto" : "") + "\"" + attributiNodo(nodo) + " data-indice=\"" +
               n(nodo.indice) + "\"" + trasla(p) + ">\n";
        celle(svg, m, nodo.valore,
              "#" + n(nodo.id) + (nodo.nuovo ? " new" : "") + (letto ? " read" : ""),
              "[" + n(nodo.indice) + "]", ultimo ? Succ::nullo : Succ::freccia, nodo.ricollegato);
        svg += "</g>\n";
        if (ultimo) {
            continue;
        }
        if (s + 1 < posti.size() && posti[s + 1].elisi) {
            frecciaDaNodo(svg, m,
                          nodo.ricollegato ? "<g class=\"verso-elisi cambiato\">\n"
                                           : "<g class=\"verso-elisi\">\n",
                          p, posizione(m, 0, s + 1));
        } else {
            const NodoFoto& succ = lista[posti[s].indice + 1];
            frecciaDaNodo(svg, m,
                          std::string("<g class=\"collegamento") +
                              (nodo.ricollegato ? " ricollegato" : "") + "\" data-da=\"" +
                              n(nodo.id) + "\" data-a=\"" + n(succ.id) + "\">\n",
                          p, posizione(m, 0, s + 1));
        }
    }
    return std::max<std::size_t>(1, righePer(posti.size()));
}

// The mark that counts the boxes left out of a band.
void disegnaAltri(std::string& svg, const Misure& m, Punto p, std::size_t quanti) {
    svg += "<g class=\"altri\" data-quanti=\"" + n(quanti) + "\"" + trasla(p) + ">\n";
    rettangolo(svg, "nascosti", 0, m.larghezzaNodo);
    testo(svg, "numero", m.larghezzaNodo / 2, 23, "+" + n(quanti) + " more", true);
    svg += "</g>\n";
}

std::size_t disegnati(std::size_t totale, std::size_t maxNodi) {
    return totale > maxNodi ? maxNodi - 1 : totale;
}

// The ghosts of the freed nodes, in a band of rows from row primaRiga, each
// under the column of the slot it had before the step. Returns the rows used.
std::size_t disegnaLiberati(std::string& svg, const Misure& m, const Fotografia& foto,
                            std::size_t primaRiga, std::size_t maxNodi, Posizioni& posizioni) {
    const std::vector<NodoFoto>& fantasmi = foto.liberati;
    if (fantasmi.empty()) {
        return 0;
    }
    const std::size_t quanti = disegnati(fantasmi.size(), maxNodi);
    const Taglio prima = taglio(foto.lunghezzaPrima, maxNodi);
    std::vector<std::vector<bool>> occupati;  // by band row, by column
    const auto prendi = [&](std::size_t colonna) {
        std::size_t riga = 0;
        while (riga < occupati.size() && occupati[riga][colonna]) {
            ++riga;
        }
        if (riga == occupati.size()) {
            occupati.emplace_back(perRiga, false);
        }
        occupati[riga][colonna] = true;
        return riga;
    };
    testo(svg, "etichetta sezione", margine, posizione(m, primaRiga, 0).y + altezzaNodo / 2 + 4,
          "freed");
    // A ghost whose place was hidden in the elision mark takes the first free
    // place, reading the band in order.
    const auto primoLibero = [&](std::size_t& colonna) {
        for (std::size_t riga = 0; riga < occupati.size(); ++riga) {
            for (colonna = 0; colonna < perRiga; ++colonna) {
                if (!occupati[riga][colonna]) {
                    occupati[riga][colonna] = true;
                    return riga;
                }
            }
        }
        colonna = 0;
        occupati.emplace_back(perRiga, false);
        occupati.back()[0] = true;
        return occupati.size() - 1;
    };
    for (std::size_t i = 0; i < quanti; ++i) {
        const NodoFoto& nodo = fantasmi[i];
        const std::size_t posto = postoDi(prima, nodo.indice);
        const bool nascosto =
            prima.nascosti > 0 && posto == prima.primi && nodo.indice >= prima.primi;
        std::size_t colonna = posto % perRiga;
        const std::size_t riga = nascosto ? primoLibero(colonna) : prendi(colonna);
        const Punto p = posizione(m, primaRiga + riga, colonna);
        posizioni.emplace_back(nodo.id, p);
        svg += "<g class=\"liberato\"" + attributiNodo(nodo) + " data-indice=\"" + n(nodo.indice) +
               "\"" + trasla(p) + ">\n";
        celle(svg, m, nodo.valore, "#" + n(nodo.id) + " freed", "was [" + n(nodo.indice) + "]",
              Succ::croce, false);
        svg += "</g>\n";
    }
    if (quanti < fantasmi.size()) {
        std::size_t colonna = 0;
        const std::size_t riga = primoLibero(colonna);
        disegnaAltri(svg, m, posizione(m, primaRiga + riga, colonna), fantasmi.size() - quanti);
    }
    return occupati.size();
}

// The unreachable nodes, in a band of rows from row primaRiga, chain after
// chain, with the links between them. Returns the rows used.
std::size_t disegnaPersi(std::string& svg, const Misure& m, const Persi& persi,
                         std::size_t primaRiga, std::size_t maxNodi, Posizioni& posizioni) {
    if (persi.totale == 0) {
        return 0;
    }
    const std::size_t quanti = std::min(disegnati(persi.totale, maxNodi), persi.nodi.size());
    const bool altri = quanti < persi.totale;
    testo(svg, "etichetta sezione", margine, posizione(m, primaRiga, 0).y + altezzaNodo / 2 + 4,
          "unreachable");
    for (std::size_t s = 0; s < quanti; ++s) {
        const NodoFoto& nodo = persi.nodi[s];
        const Punto p = posizione(m, primaRiga, s);
        const bool seguito = persi.seguito[s];
        posizioni.emplace_back(nodo.id, p);
        svg += "<g class=\"perso\"" + attributiNodo(nodo) + trasla(p) + ">\n";
        celle(svg, m, nodo.valore, "#" + n(nodo.id), "", seguito ? Succ::freccia : Succ::nullo,
              false);
        svg += "</g>\n";
        // The last one drawn points to the mark that counts the rest when its
        // chain goes on among them.
        if (seguito && (s + 1 < quanti || altri)) {
            frecciaDaNodo(svg, m, "<g class=\"collegamento-perso\">\n", p,
                          posizione(m, primaRiga, s + 1));
        }
    }
    if (altri) {
        disegnaAltri(svg, m, posizione(m, primaRiga, quanti), persi.totale - quanti);
    }
    return righePer(quanti + (altri ? 1 : 0));
}

// The faint dashed arrows of the links the step replaced, each from its
// former source to its former target, where both are drawn: over the row
// when the target is beside or above, down when it is below.
void disegnaSostituiti(std::string& svg, const Misure& m, const Fotografia& foto,
                       const Posizioni& posizioni) {
    for (const Sostituito& legame : foto.sostituiti) {
        const Punto* a = trova(posizioni, legame.a);
        const Punto* da = legame.da == 0 ? nullptr : trova(posizioni, legame.da);
        if (a == nullptr || (legame.da != 0 && da == nullptr)) {
            continue;
        }
        const Punto inizio =
            legame.da == 0 ? puntoTesta(m)
                           : Punto{da->x + m.cellaValore + cellaSucc / 2, da->y + altezzaNodo / 2};
        // Onto the top of the succ cell, clear of the label over the value.
        const Punto fine{a->x + m.cellaValore + cellaSucc / 2, a->y - 2};
        std::string curva;
        if (fine.y > inizio.y + altezzaNodo) {
            curva = n(inizio.x) + "," + n(inizio.y + 48) + " " + n(fine.x) + "," + n(fine.y - 48);
        } else {
            const std::size_t cima = std::min(inizio.y, fine.y) - 40;
            curva = n(inizio.x) + "," + n(cima) + " " + n(fine.x) + "," + n(cima);
        }
        svg += "<g class=\"sostituito\" data-da=\"" +
               (legame.da == 0 ? std::string("lista") : n(legame.da)) + "\" data-a=\"" +
               n(legame.a) + "\">\n";
        svg += "<path d=\"M" + n(inizio.x) + "," + n(inizio.y) + " C" + curva + " " + n(fine.x) +
               "," + n(fine.y - 7) + "\"/>\n";
        svg += "<polygon points=\"" + n(fine.x) + "," + n(fine.y) + " " + n(fine.x - 4) + "," +
               n(fine.y - 8) + " " + n(fine.x + 4) + "," + n(fine.y - 8) + "\"/>\n";
        svg += "</g>\n";
    }
}

std::string testoDidascalia(const Didascalia& didascalia, const Fotografia& foto) {
    std::string testoDid = "step " + n(didascalia.passo);
    if (didascalia.riga == 0) {
        testoDid += ": start, after InitLista";
    } else {
        testoDid +=
            ", line " + n(didascalia.riga) + ": " + accorcia(testoValido(didascalia.comando), 48);
    }
    if (!didascalia.risultato.empty()) {
        testoDid += " \xE2\x86\x92 " + accorcia(testoValido(didascalia.risultato), 20);
    }
    if (foto.invariato && didascalia.riga != 0) {
        testoDid += " (list unchanged)";
    }
    if (foto.ciclo) {
        testoDid += " (the walk met a node twice and stopped)";
    }
    return testoDid;
}

std::string valoreDi(const NodoFoto& nodo) {
    return "#" + n(nodo.id) + " (value " + std::to_string(nodo.valore) + ")";
}

// The picture in words, for its desc: the list's values as drawn, then what
// the step changed.
std::string descrizione(const Fotografia& foto, const Didascalia& didascalia, std::size_t maxNodi) {
    const std::vector<NodoFoto>& lista = foto.collegati;
    std::string d;
    if (lista.empty()) {
        d = "The list is empty: lista is null.";
    } else {
        const Taglio t = taglio(lista.size(), maxNodi);
        d = "The list has " + nodi(lista.size()) + ":";
        for (std::size_t i = 0; i < lista.size(); ++i) {
            if (t.nascosti > 0 && i == t.primi) {
                d += " then " + nodi(t.nascosti) + " not drawn,";
                i += t.nascosti - 1;
                continue;
            }
            d += " [" + n(i) + "] " + std::to_string(lista[i].valore) +
                 (i + 1 == lista.size() ? "." : ",");
        }
    }
    std::string inseriti;
    for (const NodoFoto& nodo : lista) {
        if (nodo.nuovo) {
            inseriti +=
                (inseriti.empty() ? "" : ", ") + valoreDi(nodo) + " at index " + n(nodo.indice);
        }
    }
    if (!inseriti.empty()) {
        d += " The step inserted " + inseriti + ".";
    }
    if (!foto.liberati.empty()) {
        d += " It freed";
        for (std::size_t i = 0; i < foto.liberati.size(); ++i) {
            d += (i == 0 ? " " : ", ") + valoreDi(foto.liberati[i]) + ", which was at index " +
                 n(foto.liberati[i].indice);
        }
        d += ".";
    }
    std::size_t ricollegati = 0;
    for (const NodoFoto& nodo : lista) {
        ricollegati += nodo.ricollegato && !nodo.nuovo ? 1 : 0;
    }
    if (ricollegati > 0) {
        d += " It set the succ of " + nodi(ricollegati) + " already in the list.";
    }
    if (foto.testaCambiata) {
        d += lista.empty() ? " It made lista null."
                           : " lista now points to " + valoreDi(lista[0]) + ".";
    }
    if (foto.letto != nessuno) {
        d +=
            " The command read " + valoreDi(lista[foto.letto]) + " at index " + n(foto.letto) + ".";
    }
    if (foto.persi->totale > 0) {
        d += " " + nodi(foto.persi->totale) + (foto.persi->totale == 1 ? " is" : " are") +
             " still allocated but unreachable, left by InitLista.";
    }
    if (didascalia.conValore) {
        d += " valore is " + std::to_string(didascalia.valore) +
             (didascalia.valoreCambiato ? ", changed by the step." : ".");
    }
    if (foto.invariato && didascalia.riga != 0) {
        d += " No node and no link changed.";
    }
    return d;
}

// The widest text in the cells of a picture, in characters: the values of
// the nodes drawn, and the words of the marks that share their slots.
struct Larghezze {
    std::size_t nodo = 0;
    std::size_t slot = 0;
};

void allarga(std::size_t& massimo, int valore) {
    massimo = std::max(massimo, std::to_string(valore).size());
}

Larghezze larghezze(const Fotografia& foto, std::size_t maxNodi) {
    Larghezze l;
    const Taglio t = taglio(foto.collegati.size(), maxNodi);
    for (std::size_t i = 0; i < foto.collegati.size(); ++i) {
        if (t.nascosti > 0 && i == t.primi) {
            i += t.nascosti - 1;
            l.slot = std::max(l.slot, nodi(t.nascosti).size());
            continue;
        }
        allarga(l.nodo, foto.collegati[i].valore);
    }
    const std::size_t fantasmi = disegnati(foto.liberati.size(), maxNodi);
    for (std::size_t i = 0; i < fantasmi; ++i) {
        allarga(l.nodo, foto.liberati[i].valore);
    }
    if (fantasmi < foto.liberati.size()) {
        l.slot = std::max(l.slot, ("+" + n(foto.liberati.size() - fantasmi) + " more").size());
    }
    const std::size_t persi =
        std::min(disegnati(foto.persi->totale, maxNodi), foto.persi->nodi.size());
    for (std::size_t i = 0; i < persi; ++i) {
        allarga(l.nodo, foto.persi->nodi[i].valore);
    }
    if (persi < foto.persi->totale) {
        l.slot = std::max(l.slot, ("+" + n(foto.persi->totale - persi) + " more").size());
    }
    return l;
}

}  // namespace

Taglio taglio(std::size_t lunghezza, std::size_t maxNodi) {
    maxNodi = std::max<std::size_t>(maxNodi, 2);
    if (lunghezza <= maxNodi + 1) {
        return Taglio{lunghezza, 0};
    }
    return Taglio{(maxNodi + 1) / 2, lunghezza - maxNodi};
}

std::string disegnaPasso(const Fotografia& foto, const Didascalia& didascalia,
                         std::size_t maxNodi) {
    maxNodi = std::max<std::size_t>(maxNodi, 2);
    const Larghezze l = larghezze(foto, maxNodi);
    Misure m =
        misure(l.nodo, l.slot, std::to_string(didascalia.valore).size(), didascalia.conValore);
    const std::string didascaliaTesto = testoDidascalia(didascalia, foto);
    const std::string nota = didascalia.nota.empty()
                                 ? ""
                                 : "note: " + accorcia(testoValido(didascalia.nota), massimoNota);
    m.larghezza =
        std::max({m.larghezza, 2 * margine + puntiDi(didascaliaTesto) * carattereDidascalia,
                  2 * margine + puntiDi(nota) * carattereDidascalia});

    std::string corpo;
    Posizioni posizioni;
    if (didascalia.conValore) {
        disegnaValore(corpo, m, didascalia);
    }
    std::size_t righe = disegnaLista(corpo, m, foto, maxNodi, posizioni);
    righe += disegnaLiberati(corpo, m, foto, righe, maxNodi, posizioni);
    righe += disegnaPersi(corpo, m, *foto.persi, righe, maxNodi, posizioni);
    // Under the boxes: the nodes cover the arrows' ends.
    std::string sostituiti;
    disegnaSostituiti(sostituiti, m, foto, posizioni);
    // The last row needs no room below its boxes for a wrapping arrow, only
    // for the index labels.
    const std::size_t altezza =
        inizioY + (righe - 1) * altezzaRiga + sopraNodo + altezzaNodo + 18 + margine;

    std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"lista-passo") +
                      (foto.invariato ? " invariato" : "") + "\" width=\"" + n(m.larghezza) +
                      "\" height=\"" + n(altezza) + "\" viewBox=\"0 0 " + n(m.larghezza) + " " +
                      n(altezza) + "\" data-passo=\"" + n(didascalia.passo) + "\" data-riga=\"" +
                      n(didascalia.riga) + "\" role=\"img\">\n";
    svg += "<title>" + perXml(didascaliaTesto) + "</title>\n";
    svg += "<desc>" + perXml(descrizione(foto, didascalia, maxNodi)) + "</desc>\n";
    svg += "<style>";
    svg += stile("disegno.css").testo;
    svg += "</style>\n";
    svg +=
        "<rect class=\"sfondo\" width=\"" + n(m.larghezza) + "\" height=\"" + n(altezza) + "\"/>\n";
    testo(svg, "didascalia", margine, 22, didascaliaTesto);
    if (!nota.empty()) {
        testo(svg, "nota", margine, 40, nota);
    }
    svg += sostituiti;
    svg += corpo;
    svg += "</svg>\n";
    return svg;
}

namespace {

// A small picture for the legend, of the given size, around contenuto.
std::string campione(std::size_t larghezza, std::size_t altezza, const std::string& contenuto) {
    // Inline in HTML, where the parser gives svg its namespace.
    return "<svg class=\"lista-passo campione\" width=\"" + n(larghezza) + "\" height=\"" +
           n(altezza) + "\" viewBox=\"0 0 " + n(larghezza) + " " + n(altezza) +
           "\" aria-hidden=\"true\" focusable=\"false\">" + contenuto + "</svg>";
}

// A node of the legend, with its label above and its index below.
std::string nodoCampione(const std::string& classe, const std::string& etichetta,
                         const std::string& indice, Succ succ, bool nulloCambiato = false) {
    const Misure m = misure(minimoCifre, 0, minimoCifre, false);
    std::string svg = "<g class=\"" + classe + "\" transform=\"translate(4,18)\">";
    celle(svg, m, 7, etichetta, indice, succ, nulloCambiato);
    return campione(m.larghezzaNodo + 8, 74, svg + "</g>");
}

std::string frecciaCampione(const std::string& classe, bool curva) {
    std::string svg = "<g class=\"" + classe + "\">";
    if (curva) {
        svg += "<path d=\"M4,30 C4,6 60,6 60,23\"/><polygon points=\"60,30 56,22 64,22\"/>";
    } else {
        svg += "<path d=\"M4,18 H56\"/><polygon points=\"64,18 56,14 56,22\"/>";
    }
    return campione(68, 36, svg + "</g>");
}

}  // namespace

std::vector<VoceLegenda> legendaPasso(const std::string& collegamento) {
    const Misure m = misure(minimoCifre, 0, minimoCifre, false);
    std::string testa =
        "<g class=\"testa\"><text class=\"etichetta\" x=\"4\" y=\"12\">lista</text>";
    testa += "<rect class=\"puntatore\" x=\"4\" y=\"18\" width=\"" + n(larghezzaTesta) +
             "\" height=\"" + n(altezzaNodo) + "\"/></g>";
    std::string valore = "<g class=\"valore\" transform=\"translate(4,18)\">";
    etichettaSopra(valore, "valore");
    rettangolo(valore, "variabile", 0, m.larghezzaValore);
    testo(valore, "numero", m.larghezzaValore / 2, 23, "7", true);
    valore += "</g>";
    std::string elisi = "<g class=\"elisi\" transform=\"translate(4,18)\">";
    etichettaSopra(elisi, "hidden");
    rettangolo(elisi, "nascosti", 0, m.larghezzaNodo);
    testo(elisi, "numero", m.larghezzaNodo / 2, 23, "K nodes", true);
    elisi += "</g>";
    return {
        {campione(56, 58, testa),
         "lista, the head: its arrow goes to the first node, or to the null mark"},
        {campione(m.larghezzaValore + 8, 58, valore),
         "valore, which EstrTesta, EstrCoda and EstrPos write; orange when the step changed it"},
        {nodoCampione("nodo", "#N", "[i]", Succ::freccia),
         "a linked node: #N, its number in order of allocation, above; [i], its index in the "
         "list, below; its value, then " +
             collegamento},
        {nodoCampione("nodo", "#N", "[i]", Succ::nullo),
         "a diagonal line in " + collegamento + ": null, the last node"},
        {nodoCampione("nodo nuovo", "#N new", "[i]", Succ::freccia),
         "green: the node the step inserted"},
        {frecciaCampione("collegamento ricollegato", false),
         "thick orange: a link the step set (the head's arrow too, when it moved)"},
        {frecciaCampione("sostituito", true),
         "faint, dashed: a link the step replaced, from its old source to its old target"},
        {nodoCampione("nodo letto", "#N read", "[i]", Succ::freccia),
         "purple, thick: the node an Estr command read, or esiste found"},
        {nodoCampione("liberato", "#N freed", "was [i]", Succ::croce),
         "red, dashed, " + collegamento +
             " crossed out: a node the step freed, with its former value, under the place it had"},
        {nodoCampione("perso", "#N", "", Succ::nullo),
         "grey, dotted: lost: no pointer reaches it, yet it was never freed; shown in every "
         "later step"},
        {campione(m.larghezzaNodo + 8, 58, elisi),
         "K nodes hidden from a long list; orange when the step changed one of them"},
    };
}
