#include "visto.h"

#include <gtest/gtest.h>

#include <algorithm>

Visto leggi(const std::string& svg) {
    Visto visto;
    std::string errore;
    EXPECT_TRUE(leggiXml(svg, visto.tutti, errore)) << errore << "\n" << svg;
    EXPECT_EQ(svg.find("textLength"), std::string::npos);
    const Elemento& radice = visto.tutti.at(0);
    const long larghezza = std::stol(radice.attributi.at("width"));
    const long altezza = std::stol(radice.attributi.at("height"));
    std::string livello;  // of the frame being read
    for (std::size_t i = 0; i < visto.tutti.size(); ++i) {
        const Elemento& e = visto.tutti[i];
        const auto a = [&](const char* nome) { return e.attributi.at(nome); };
        // Every box inside the picture: those placed on their own, and each
        // node, placed by its g.
        if (e.nome == "rect" && e.attributi.count("y") != 0) {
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
        const auto freccia = [&] {
            return a("data-livello") + ":" + a("data-da") + ">" + a("data-a");
        };
        if (haClasse(e, "puntatore")) {
            visto.puntatori.insert(freccia());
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
            const std::size_t virgola = trasla.find(',');
            if (trasla.rfind("translate(", 0) != 0 || virgola == std::string::npos) {
                ADD_FAILURE() << "a node placed by " << trasla;
                continue;
            }
            const long x = std::stol(trasla.substr(10, virgola - 10));
            const long y = std::stol(trasla.substr(virgola + 1));
            visto.posti[a("data-id")] = {x, y};
            // Its cells, one a member, at least one of them a link's.
            long destra = 0;
            long fondo = 0;
            bool conSucc = false;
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
