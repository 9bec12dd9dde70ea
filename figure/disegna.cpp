#include "disegna.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "risorse.h"
#include "testo.h"

namespace {

// Every size of the picture, in SVG user units.
constexpr std::size_t margine = 16;
constexpr std::size_t cellaValore = 60;
constexpr std::size_t cellaSucc = 32;
constexpr std::size_t larghezzaNodo = cellaValore + cellaSucc;
constexpr std::size_t altezzaNodo = 36;
constexpr std::size_t spazio = 40;                      // between two slots: the arrow
constexpr std::size_t passoX = larghezzaNodo + spazio;  // from one slot to the next
constexpr std::size_t perRiga = 6;                      // slots in a row
constexpr std::size_t larghezzaTesta = 48;
constexpr std::size_t inizioX = margine + larghezzaTesta + spazio;  // the first slot of a row
constexpr std::size_t inizioY = 36;                                 // below the caption
constexpr std::size_t altezzaRiga = 84;
constexpr std::size_t sopraNodo = 22;  // room for the identity label above a box
constexpr std::size_t larghezza = inizioX + perRiga * passoX - spazio + margine;
constexpr std::size_t larghezzaCifra = 9;  // of a 14px monospace character, or a little more

std::string n(std::size_t numero) { return std::to_string(numero); }

// The top left corner of a box.
struct Punto {
    std::size_t x = 0;
    std::size_t y = 0;
};

// Slot s of a band of rows that begins at row primaRiga.
Punto posizione(std::size_t primaRiga, std::size_t s) {
    return Punto{inizioX + (s % perRiga) * passoX,
                 inizioY + (primaRiga + s / perRiga) * altezzaRiga + sopraNodo};
}

std::size_t righePer(std::size_t posti) { return (posti + perRiga - 1) / perRiga; }

void testo(std::string& svg, std::string_view classe, std::size_t x, std::size_t y,
           const std::string& contenuto, bool centrato = false) {
    svg += "<text class=\"";
    svg += classe;
    svg += "\" x=\"" + n(x) + "\" y=\"" + n(y) + "\"";
    if (centrato) {
        svg += " text-anchor=\"middle\"";
    }
    svg += ">" + perXml(contenuto) + "</text>\n";
}

// A value centred in a cell of the given width; long ones are squeezed to fit,
// so that no font can make them overflow it.
void valoreInCella(std::string& svg, std::size_t x, std::size_t y, std::size_t cella,
                   const std::string& valore) {
    svg += "<text class=\"valore\" x=\"" + n(x + cella / 2) + "\" y=\"" + n(y + 23) +
           "\" text-anchor=\"middle\"";
    if (valore.size() * larghezzaCifra > cella - 6) {
        svg += " textLength=\"" + n(cella - 6) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    }
    svg += ">" + perXml(valore) + "</text>\n";
}

void rettangolo(std::string& svg, std::string_view classe, std::size_t x, std::size_t y,
                std::size_t w, std::size_t h) {
    svg += "<rect class=\"";
    svg += classe;
    svg += "\" x=\"" + n(x) + "\" y=\"" + n(y) + "\" width=\"" + n(w) + "\" height=\"" + n(h) +
           "\"/>\n";
}

void linea(std::string& svg, std::string_view classe, std::size_t x1, std::size_t y1,
           std::size_t x2, std::size_t y2) {
    svg += "<line class=\"";
    svg += classe;
    svg += "\" x1=\"" + n(x1) + "\" y1=\"" + n(y1) + "\" x2=\"" + n(x2) + "\" y2=\"" + n(y2) +
           "\"/>\n";
}

// What a succ cell shows: the dot an arrow leaves from, the null mark, or
// nothing (a freed node's succ means nothing any more).
enum class Succ { freccia, nullo, vuoto };

// The two cells of a node with its identity label above.
void celle(std::string& svg, Punto p, const NodoFoto& nodo, const std::string& etichetta, Succ succ,
           bool nulloCambiato) {
    testo(svg, "etichetta", p.x, p.y - 6, etichetta);
    rettangolo(svg, "valore", p.x, p.y, cellaValore, altezzaNodo);
    rettangolo(svg, "succ", p.x + cellaValore, p.y, cellaSucc, altezzaNodo);
    valoreInCella(svg, p.x, p.y, cellaValore, std::to_string(nodo.valore));
    if (succ == Succ::nullo) {
        linea(svg, nulloCambiato ? "nullo cambiato" : "nullo", p.x + cellaValore, p.y + altezzaNodo,
              p.x + larghezzaNodo, p.y);
    } else if (succ == Succ::freccia) {
        svg += "<circle class=\"punto\" cx=\"" + n(p.x + cellaValore + cellaSucc / 2) + "\" cy=\"" +
               n(p.y + altezzaNodo / 2) + "\" r=\"3\"/>\n";
    }
}

std::string attributiNodo(const NodoFoto& nodo) {
    return " data-id=\"" + n(nodo.id) + "\" data-valore=\"" + std::to_string(nodo.valore) + "\"";
}

// The path of an arrow from the point (x, y) to the left edge of the box at
// b, and its head: straight along a row, or down and back to the start of
// the next row.
void freccia(std::string& svg, std::size_t x, std::size_t y, Punto b) {
    const std::size_t fineY = b.y + altezzaNodo / 2;
    const std::size_t fineX = b.x - 1;
    svg += "<path d=\"M" + n(x) + "," + n(y);
    if (y != fineY) {
        svg += " V" + n(y + altezzaNodo / 2 + 13) + " H" + n(inizioX - 20) + " V" + n(fineY);
    }
    svg += " H" + n(fineX - 7) + "\"/>\n";
    svg += "<polygon points=\"" + n(fineX) + "," + n(fineY) + " " + n(fineX - 8) + "," +
           n(fineY - 4) + " " + n(fineX - 8) + "," + n(fineY + 4) + "\"/>\n";
}

void frecciaDaNodo(std::string& svg, const std::string& apertura, Punto a, Punto b) {
    svg += apertura;
    freccia(svg, a.x + cellaValore + cellaSucc / 2, a.y + altezzaNodo / 2, b);
    svg += "</g>\n";
}

// What is drawn in one slot of the list: a node, or the elision mark.
struct Posto {
    bool elisi = false;
    std::size_t indice = 0;  // of the node in foto.collegati
};

void disegnaTesta(std::string& svg, const Fotografia& foto) {
    const Punto p = posizione(0, 0);
    const std::size_t testaX = margine;
    const std::size_t centroY = p.y + altezzaNodo / 2;
    svg += "<g class=\"testa\">\n";
    testo(svg, "etichetta", testaX, p.y - 6, "lista");
    rettangolo(svg, "puntatore", testaX, p.y, larghezzaTesta, altezzaNodo);
    svg += "<circle class=\"punto\" cx=\"" + n(testaX + larghezzaTesta / 2) + "\" cy=\"" +
           n(centroY) + "\" r=\"3\"/>\n";
    svg += foto.testaCambiata ? "<g class=\"freccia cambiato\">\n" : "<g class=\"freccia\">\n";
    if (foto.collegati.empty()) {
        // An arrow to the null mark, where the first node would be.
        svg += "<path d=\"M" + n(testaX + larghezzaTesta / 2) + "," + n(centroY) + " H" +
               n(p.x + 2) + "\"/>\n";
        svg += "</g>\n";
        const char* classe = foto.testaCambiata ? "nullo cambiato" : "nullo";
        linea(svg, classe, p.x + 2, centroY - 12, p.x + 2, centroY + 12);
        linea(svg, classe, p.x + 8, centroY - 7, p.x + 8, centroY + 7);
        linea(svg, classe, p.x + 14, centroY - 3, p.x + 14, centroY + 3);
    } else {
        freccia(svg, testaX + larghezzaTesta / 2, centroY, p);
        svg += "</g>\n";
    }
    svg += "</g>\n";
}

// Returns the number of rows used.
std::size_t disegnaLista(std::string& svg, const Fotografia& foto, std::size_t maxNodi) {
    const std::vector<NodoFoto>& nodi = foto.collegati;
    std::vector<Posto> posti;
    std::size_t primi = nodi.size();
    std::size_t nascosti = 0;
    if (nodi.size() > maxNodi) {
        primi = (maxNodi + 1) / 2;
        nascosti = nodi.size() - maxNodi;
    }
    for (std::size_t i = 0; i < primi; ++i) {
        posti.push_back(Posto{false, i});
    }
    if (nascosti > 0) {
        posti.push_back(Posto{true, primi});
        for (std::size_t i = primi + nascosti; i < nodi.size(); ++i) {
            posti.push_back(Posto{false, i});
        }
    }

    disegnaTesta(svg, foto);
    for (std::size_t s = 0; s < posti.size(); ++s) {
        const Punto p = posizione(0, s);
        if (posti[s].elisi) {
            // The arrow into the hidden part is drawn by the node before the
            // mark; the last hidden node's succ is the arrow out of it.
            bool cambiati = false;
            for (std::size_t i = primi; i < primi + nascosti; ++i) {
                cambiati = cambiati || nodi[i].nuovo || nodi[i].ricollegato;
            }
            svg += std::string("<g class=\"elisi") + (cambiati ? " cambiato" : "") +
                   "\" data-quanti=\"" + n(nascosti) + "\">\n";
            testo(svg, "etichetta", p.x, p.y - 6, cambiati ? "hidden, changed" : "hidden");
            rettangolo(svg, "nascosti", p.x, p.y, larghezzaNodo, altezzaNodo);
            valoreInCella(svg, p.x, p.y, larghezzaNodo, n(nascosti) + " nodes");
            svg += "</g>\n";
            const bool uscitaCambiata = nodi[primi + nascosti - 1].ricollegato;
            svg += uscitaCambiata ? "<g class=\"verso-elisi cambiato\">\n"
                                  : "<g class=\"verso-elisi\">\n";
            freccia(svg, p.x + larghezzaNodo, p.y + altezzaNodo / 2, posizione(0, s + 1));
            svg += "</g>\n";
            continue;
        }
        const NodoFoto& nodo = nodi[posti[s].indice];
        const bool ultimo = posti[s].indice + 1 == nodi.size();
        svg += std::string("<g class=\"nodo") + (nodo.nuovo ? " nuovo" : "") + "\"" +
               attributiNodo(nodo) + ">\n";
        celle(svg, p, nodo, "#" + n(nodo.id) + (nodo.nuovo ? " new" : ""),
              ultimo ? Succ::nullo : Succ::freccia, nodo.ricollegato);
        svg += "</g>\n";
        if (ultimo) {
            continue;
        }
        if (s + 1 < posti.size() && posti[s + 1].elisi) {
            frecciaDaNodo(svg,
                          nodo.ricollegato ? "<g class=\"verso-elisi cambiato\">\n"
                                           : "<g class=\"verso-elisi\">\n",
                          p, posizione(0, s + 1));
        } else {
            const NodoFoto& succ = nodi[posti[s].indice + 1];
            frecciaDaNodo(svg,
                          std::string("<g class=\"collegamento") +
                              (nodo.ricollegato ? " ricollegato" : "") + "\" data-da=\"" +
                              n(nodo.id) + "\" data-a=\"" + n(succ.id) + "\">\n",
                          p, posizione(0, s + 1));
        }
    }
    return std::max<std::size_t>(1, righePer(posti.size()));
}

// A band of ghosts or unreachable nodes, apart from the list, beginning at row
// primaRiga. Returns the number of rows used.
std::size_t disegnaFuori(std::string& svg, std::string_view classe, const std::string& titolo,
                         const std::vector<std::vector<NodoFoto>>& catene, bool collegate,
                         std::size_t primaRiga, std::size_t maxNodi) {
    std::size_t totale = 0;
    for (const auto& catena : catene) {
        totale += catena.size();
    }
    if (totale == 0) {
        return 0;
    }
    const std::size_t disegnati = totale > maxNodi ? maxNodi - 1 : totale;
    const Punto inizio = posizione(primaRiga, 0);
    testo(svg, "etichetta sezione", margine, inizio.y + altezzaNodo / 2 + 4, titolo);
    std::size_t s = 0;
    for (const auto& catena : catene) {
        for (std::size_t i = 0; i < catena.size() && s < disegnati; ++i, ++s) {
            const Punto p = posizione(primaRiga, s);
            const bool ultimo = !collegate || i + 1 == catena.size();
            svg += "<g class=\"";
            svg += classe;
            svg += "\"" + attributiNodo(catena[i]) + ">\n";
            const Succ succ = !collegate ? Succ::vuoto : ultimo ? Succ::nullo : Succ::freccia;
            celle(svg, p, catena[i], "#" + n(catena[i].id), succ, false);
            if (!collegate) {
                linea(svg, "croce", p.x, p.y, p.x + larghezzaNodo, p.y + altezzaNodo);
                linea(svg, "croce", p.x, p.y + altezzaNodo, p.x + larghezzaNodo, p.y);
            }
            svg += "</g>\n";
            if (!ultimo && s + 1 < disegnati) {
                frecciaDaNodo(svg, "<g class=\"collegamento-perso\">\n", p,
                              posizione(primaRiga, s + 1));
            }
        }
    }
    std::size_t posti = disegnati;
    if (disegnati < totale) {
        const Punto p = posizione(primaRiga, s);
        svg += "<g class=\"altri\" data-quanti=\"" + n(totale - disegnati) + "\">\n";
        rettangolo(svg, "nascosti", p.x, p.y, larghezzaNodo, altezzaNodo);
        valoreInCella(svg, p.x, p.y, larghezzaNodo, "+" + n(totale - disegnati) + " more");
        svg += "</g>\n";
        ++posti;
    }
    return righePer(posti);
}

std::string testoDidascalia(const Didascalia& didascalia, bool ciclo) {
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
    if (ciclo) {
        testoDid += " (the walk met a node twice and stopped)";
    }
    return testoDid;
}

}  // namespace

std::string disegnaPasso(const Fotografia& foto, const Didascalia& didascalia, std::size_t maxNodi,
                         bool conStile) {
    maxNodi = std::max<std::size_t>(maxNodi, 2);
    std::string corpo;
    std::size_t righe = disegnaLista(corpo, foto, maxNodi);
    righe += disegnaFuori(corpo, "liberato", "freed", {foto.liberati}, false, righe, maxNodi);
    righe += disegnaFuori(corpo, "perso", "unreachable", foto.persi, true, righe, maxNodi);
    // The last row needs no room below its boxes for a wrapping arrow.
    const std::size_t altezza =
        inizioY + (righe - 1) * altezzaRiga + sopraNodo + altezzaNodo + margine;

    const std::string didascaliaTesto = testoDidascalia(didascalia, foto.ciclo);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"lista-passo\" width=\"" +
                      n(larghezza) + "\" height=\"" + n(altezza) + "\" viewBox=\"0 0 " +
                      n(larghezza) + " " + n(altezza) + "\" data-passo=\"" + n(didascalia.passo) +
                      "\" data-riga=\"" + n(didascalia.riga) + "\" role=\"img\">\n";
    svg += "<title>" + perXml(didascaliaTesto) + "</title>\n";
    if (conStile) {
        svg += "<style>\n" + risorsaDisegnoCss() + "</style>\n";
    }
    svg +=
        "<rect class=\"sfondo\" width=\"" + n(larghezza) + "\" height=\"" + n(altezza) + "\"/>\n";
    testo(svg, "didascalia", margine, 22, didascaliaTesto);
    svg += corpo;
    svg += "</svg>\n";
    return svg;
}
