/*
 * Turns an SVG picture back into data that tests can compare, and checks its geometry on the way.
 * leggi goes once through the parsed elements, a flat list in document order, so what belongs to a
 * g is read as the elements after it up to the next g. That list stays in the Visto, where
 * attraversamenti goes through it again to hold the arrows' paths, sampled by puntiDi, against the
 * nodes' boxes. A failed expectation is reported to the running test and reading goes on, while a
 * missing required attribute throws from at().
 */
#include "visto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

Visto leggi(const std::string& svg) {
    Visto visto;
    std::string errore;
    EXPECT_TRUE(leggiXml(svg, visto.tutti, errore)) << errore << "\n" << svg;
    EXPECT_EQ(svg.find("textLength"), std::string::npos);
    // The expectations above do not stop the function: if the parse left no elements, at(0) throws
    // here. The first element must be the one that carries the picture's width and height.
    const Elemento& radice = visto.tutti.at(0);
    const long larghezza = std::stol(radice.attributi.at("width"));
    const long altezza = std::stol(radice.attributi.at("height"));
    // Set at each cornice and kept until the next, so a variable is filed under the last frame met
    // before it. This depends on document order.
    std::string livello;  // of the frame being read
    for (std::size_t i = 0; i < visto.tutti.size(); ++i) {
        const Elemento& e = visto.tutti[i];
        const auto a = [&](const char* nome) { return e.attributi.at(nome); };
        // Every box inside the picture: those placed on their own, and each
        // node, placed by its g.
        if (e.nome == "rect" && e.attributi.count("y") != 0) {
            // A y marks a rect as placed in the picture's own coordinates; it must then have x,
            // width and height too.
            const long x = std::stol(a("x"));
            const long y = std::stol(a("y"));
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LE(x + std::stol(a("width")), larghezza);
            EXPECT_LE(y + std::stol(a("height")), altezza);
        }
        if (haClasse(e, "cornice")) {
            livello = a("data-livello");
            visto.cornici.emplace_back(a("data-funzione"), livello);
            if (haClasse(e, "corrente")) {
                visto.correnti.push_back(livello);
            }
        }
        if (haClasse(e, "variabile")) {
            visto.variabili[livello].push_back(a("data-nome"));
        }
        // Takes the level from the arrow's own data-livello, not from livello: level 1, from p to
        // 3, gives "1:p>3".
        const auto freccia = [&] {
            return a("data-livello") + ":" + a("data-da") + ">" + a("data-a");
        };
        if (haClasse(e, "puntatore")) {
            visto.puntatori.insert(freccia());
            // Looked at only within puntatore, which keeps pendenti a subset of puntatori.
            if (haClasse(e, "pendente")) {
                visto.pendenti.insert(freccia());
            }
        }
        if (haClasse(e, "riferimento")) {
            visto.riferimenti.insert(freccia());
        }
        const bool nodo = haClasse(e, "nodo");
        if (nodo || haClasse(e, "liberato") || haClasse(e, "perso")) {
            EXPECT_EQ(e.nome, "g");
            (nodo                      ? visto.nodi
             : haClasse(e, "liberato") ? visto.liberati
                                       : visto.persi)
                .insert(a("data-id"));
            // transform="translate(X,Y)"
            const std::string trasla = a("transform");
            // In "translate(40,12)" the prefix takes 10 characters and the comma is at 12, so x is
            // the 2 characters from 10, "40". For y, stol reads "12)" and stops at the bracket.
            const std::size_t virgola = trasla.find(',');
            if (trasla.rfind("translate(", 0) != 0 || virgola == std::string::npos) {
                ADD_FAILURE() << "a node placed by " << trasla;
                continue;
            }
            const long x = std::stol(trasla.substr(10, virgola - 10));
            const long y = std::stol(trasla.substr(virgola + 1));
            // The three kinds of node share this map, and a data-id met again replaces the earlier
            // place.
            visto.posti[a("data-id")] = {x, y};
            // Its cells, one a member, at least one of them a link's.
            long destra = 0;
            long fondo = 0;
            bool conSucc = false;
            // Cell positions are relative to the g. Cells at x 0, width 30, and x 30, width 20,
            // give destra 50, which is added to the g's x below; a cell without x counts as at 0.
            for (std::size_t j = i + 1; j < visto.tutti.size() && visto.tutti[j].nome != "g"; ++j) {
                const Elemento& cella = visto.tutti[j];
                if (cella.nome == "rect" &&
                    (haClasse(cella, "campo") || haClasse(cella, "campo-succ"))) {
                    conSucc = conSucc || haClasse(cella, "campo-succ");
                    const long cx =
                        cella.attributi.count("x") != 0 ? std::stol(cella.attributi.at("x")) : 0;
                    destra = std::max(destra, cx + std::stol(cella.attributi.at("width")));
                    fondo = std::max(fondo, std::stol(cella.attributi.at("height")));
                }
            }
            EXPECT_TRUE(conSucc);
            EXPECT_GE(x, 0);
            EXPECT_LE(x + destra, larghezza);
            EXPECT_LE(y + fondo, altezza);
        }
        if (haClasse(e, "collegamento")) {
            visto.legami.emplace(a("data-da"), a("data-a"));
        }
        if (haClasse(e, "sostituito")) {
            visto.sostituiti.emplace(a("data-da"), a("data-a"));
        }
    }
    return visto;
}

namespace {

// The points along a path's d (M, H, V and C commands), a curve sampled.
std::vector<std::pair<double, double>> puntiDi(const std::string& d) {
    std::vector<std::pair<double, double>> punti;
    std::istringstream testo(d);
    char comando = 0;
    double x = 0;
    double y = 0;
    // Swallows one comma right after the number; spaces are skipped by the next read. Both "10,20"
    // and "10 20" give two numbers.
    const auto numero = [&]() {
        double v = 0;
        testo >> v;
        if (testo.peek() == ',') {
            testo.get();
        }
        return v;
    };
    while (testo >> comando) {
        if (comando == 'M') {
            x = numero();
            y = numero();
            punti.emplace_back(x, y);
        } else if (comando == 'H' || comando == 'V') {
            const double a = numero();
            const double da = comando == 'H' ? x : y;
            // Starts at 1 because the starting point is already in the list. From 10 to 50 the
            // points are 11, 12 and so on up to 50.
            for (int k = 1; k <= 40; ++k) {
                const double v = da + (a - da) * k / 40.0;
                punti.emplace_back(comando == 'H' ? v : x, comando == 'H' ? y : v);
            }
            (comando == 'H' ? x : y) = a;
        } else if (comando == 'C') {
            // Each initialiser ends before the next begins, so the six numbers are read in the
            // order of the text. As arguments of a single call they would have no such guarantee.
            const double x1 = numero(), y1 = numero(), x2 = numero(), y2 = numero();
            const double x3 = numero(), y3 = numero();
            for (int k = 1; k <= 40; ++k) {
                // The cubic Bézier formula, with x and y still holding the curve's start; they may
                // move to its end only after the loop. At k = 40, u is 0 and the point is exactly
                // x3, y3.
                const double t = k / 40.0, u = 1 - t;
                punti.emplace_back(
                    u * u * u * x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                    u * u * u * y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
            }
            x = x3;
            y = y3;
        }
    }
    return punti;
}

}  // namespace

std::vector<std::string> attraversamenti(const Visto& visto) {
    struct Scatola {
        double x, y, w, h;
    };
    // Filled in a pass of its own, so that an arrow drawn before a node is still tested against
    // it.
    std::map<std::string, Scatola> scatole;
    for (std::size_t i = 0; i < visto.tutti.size(); ++i) {
        const Elemento& e = visto.tutti[i];
        if (e.nome != "g" || e.attributi.count("data-tipo") == 0) {
            continue;
        }
        double w = 0;
        for (std::size_t j = i + 1; j < visto.tutti.size() && visto.tutti[j].nome != "g"; ++j) {
            const Elemento& r = visto.tutti[j];
            if (r.nome == "rect" && (haClasse(r, "campo") || haClasse(r, "campo-succ"))) {
                w = std::max(w, (r.attributi.count("x") ? std::stod(r.attributi.at("x")) : 0) +
                                    std::stod(r.attributi.at("width")));
            }
        }
        // The width is measured from the cells, the height is a constant 36.
        scatole[e.attributi.at("data-id")] = {e.dx, e.dy, w, 36};
    }
    std::vector<std::string> sbagli;
    for (std::size_t i = 0; i < visto.tutti.size(); ++i) {
        const Elemento& e = visto.tutti[i];
        if (e.nome != "g" || e.attributi.count("data-a") == 0) {
            continue;
        }
        const std::string a = e.attributi.at("data-a");
        const std::string da = e.attributi.count("data-da") ? e.attributi.at("data-da") : "";
        // Cuts a target such as "7.succ" to the node id "7"; without a dot, find gives npos and
        // the whole string is kept.
        const std::string verso = a.substr(0, a.find('.'));
        std::string freccia = da;  // "DA>A", as the mistakes name it
        freccia.append(">").append(a);
        for (std::size_t j = i + 1; j < visto.tutti.size() && visto.tutti[j].nome != "g"; ++j) {
            if (visto.tutti[j].nome != "path") {
                continue;
            }
            // The points are compared as they stand in d, which must therefore use the same
            // coordinates as the boxes' dx and dy.
            for (const auto& [px, py] : puntiDi(visto.tutti[j].attributi.at("d"))) {
                for (const auto& [id, b] : scatole) {
                    if (id == verso || id == da) {
                        continue;
                    }
                    // The margin of 1 lets an arrow touch or run along a border. A box at x 100,
                    // 60 wide, is hit only strictly between 101 and 159.
                    if (px > b.x + 1 && px < b.x + b.w - 1 && py > b.y + 1 && py < b.y + b.h - 1) {
                        std::string sbaglio = e.classi.front();
                        sbaglio.append(" ").append(freccia).append(" through #").append(id);
                        sbagli.push_back(sbaglio);
                        break;
                    }
                }
                // Ends the sampling once the last mistake names this arrow; otherwise each further
                // point inside the box would add the same line again. The added space keeps "1>2"
                // from matching "1>23".
                if (!sbagli.empty() && sbagli.back().find(freccia + " ") != std::string::npos) {
                    break;
                }
            }
        }
    }
    return sbagli;
}
