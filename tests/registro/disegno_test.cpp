// The snapshots and the pictures of each kind of step, on real lists built
// with the library: each picture is parsed as XML and checked on its
// structure (the classes and data- attributes that tools rely on).
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "disegna.h"
#include "fotografia.h"
#include "lista.h"
#include "supporto.h"
#include "xml.h"

namespace {

using Legame = std::pair<std::string, std::string>;  // data-da, data-a

// One run of recorded steps on one real list, as the shell keeps it.
struct Corsa {
    NodoLista* lista = nullptr;
    std::vector<NodoLista*> perse;
    MemoriaFoto memoria;
    std::size_t passi = 0;
};

void liberaCorsa(Corsa& corsa) {
    libera(corsa.lista);
    for (NodoLista*& testa : corsa.perse) {
        libera(testa);
    }
}

// What a picture shows, read back from its XML.
struct Visto {
    std::string svg;
    std::vector<Elemento> tutti;
    std::vector<std::string> id;        // data-id of the nodo elements, in order
    std::vector<std::string> valori;    // their data-valore
    std::vector<std::string> nuovi;     // data-id of those with nuovo
    std::set<Legame> legami;            // every collegamento
    std::set<Legame> ricollegati;       // those with ricollegato
    std::vector<std::string> liberati;  // data-id:data-valore of the ghosts
    std::vector<std::string> persi;     // data-id:data-valore of the lost nodes
    bool testaCambiata = false;
};

Visto leggi(const std::string& svg) {
    Visto visto;
    visto.svg = svg;
    std::string errore;
    EXPECT_TRUE(leggiXml(svg, visto.tutti, errore)) << errore << "\n" << svg;
    for (const Elemento& e : visto.tutti) {
        if (haClasse(e, "nodo")) {
            EXPECT_EQ(e.nome, "g");
            EXPECT_FALSE(haClasse(e, "liberato") || haClasse(e, "perso"));
            visto.id.push_back(e.attributi.at("data-id"));
            visto.valori.push_back(e.attributi.at("data-valore"));
            if (haClasse(e, "nuovo")) {
                visto.nuovi.push_back(e.attributi.at("data-id"));
            }
        }
        if (haClasse(e, "collegamento")) {
            const Legame legame{e.attributi.at("data-da"), e.attributi.at("data-a")};
            visto.legami.insert(legame);
            if (haClasse(e, "ricollegato")) {
                visto.ricollegati.insert(legame);
            }
        }
        if (haClasse(e, "liberato")) {
            visto.liberati.push_back(e.attributi.at("data-id") + ":" +
                                     e.attributi.at("data-valore"));
        }
        if (haClasse(e, "perso")) {
            visto.persi.push_back(e.attributi.at("data-id") + ":" + e.attributi.at("data-valore"));
        }
        if (haClasse(e, "freccia") && haClasse(e, "cambiato")) {
            visto.testaCambiata = true;
        }
    }
    EXPECT_EQ(conClasse(visto.tutti, "testa").size(), 1u);
    // Every drawn node but the last links to the next one drawn.
    if (!visto.id.empty() && conClasse(visto.tutti, "elisi").empty()) {
        EXPECT_EQ(visto.legami.size(), visto.id.size() - 1);
        for (std::size_t i = 0; i + 1 < visto.id.size(); ++i) {
            EXPECT_EQ(visto.legami.count({visto.id[i], visto.id[i + 1]}), 1u) << i;
        }
    }
    return visto;
}

// Records the list of corsa as one step and reads its picture back.
Visto passo(Corsa& corsa, std::size_t maxNodi = 24) {
    const Fotografia foto = fotografa(corsa.memoria, corsa.lista, corsa.perse);
    const Didascalia didascalia{corsa.passi, corsa.passi, "comando", ""};
    ++corsa.passi;
    return leggi(disegnaPasso(foto, didascalia, maxNodi, true));
}

using Ids = std::vector<std::string>;

// A step on the list 10 20 30 40, whose nodes have the identities 1 to 4.
struct Caso {
    const char* nome;
    std::function<void(NodoLista*&)> operazione;
    Ids id;
    Ids nuovi;
    std::set<Legame> ricollegati;
    std::vector<std::string> liberati;
    bool testaCambiata;
};

void provaCaso(const Caso& caso) {
    SCOPED_TRACE(caso.nome);
    Corsa corsa;
    corsa.lista = costruisci({10, 20, 30, 40});
    const Visto prima = passo(corsa);
    EXPECT_EQ(prima.id, (Ids{"1", "2", "3", "4"}));
    caso.operazione(corsa.lista);
    const Visto dopo = passo(corsa);
    EXPECT_EQ(dopo.id, caso.id);
    EXPECT_EQ(dopo.nuovi, caso.nuovi);
    EXPECT_EQ(dopo.ricollegati, caso.ricollegati);
    EXPECT_EQ(dopo.liberati, caso.liberati);
    EXPECT_EQ(dopo.testaCambiata, caso.testaCambiata);
    EXPECT_TRUE(dopo.persi.empty());
    liberaCorsa(corsa);
}

TEST(Disegno, EachInsertionShowsItsNewNodeAndTheLinksItSet) {
    const Caso casi[] = {
        {"InsTesta",
         [](NodoLista*& l) { InsTesta(l, 5); },
         {"5", "1", "2", "3", "4"},
         {"5"},
         {{"5", "1"}},
         {},
         true},
        {"InsCoda",
         [](NodoLista*& l) { InsCoda(l, 5); },
         {"1", "2", "3", "4", "5"},
         {"5"},
         {{"4", "5"}},
         {},
         false},
        {"InsPos 2",
         [](NodoLista*& l) { InsPos(l, 5, 2); },
         {"1", "2", "5", "3", "4"},
         {"5"},
         {{"2", "5"}, {"5", "3"}},
         {},
         false},
    };
    for (const Caso& caso : casi) {
        provaCaso(caso);
    }
}

TEST(Disegno, EachRemovalShowsTheGhostsWithTheirFormerValues) {
    const Caso casi[] = {
        {"DelTesta", [](NodoLista*& l) { DelTesta(l); }, {"2", "3", "4"}, {}, {}, {"1:10"}, true},
        {"DelCoda", [](NodoLista*& l) { DelCoda(l); }, {"1", "2", "3"}, {}, {}, {"4:40"}, false},
        {"DelPos 1",
         [](NodoLista*& l) { DelPos(l, 1); },
         {"1", "3", "4"},
         {},
         {{"1", "3"}},
         {"2:20"},
         false},
        {"eliminaElemPostoDispari",
         [](NodoLista*& l) { eliminaElemPostoDispari(l); },
         {"1", "3"},
         {},
         {{"1", "3"}},
         {"2:20", "4:40"},
         false},
        {"eliminaElemPostoPari",
         [](NodoLista*& l) { eliminaElemPostoPari(l); },
         {"2", "4"},
         {},
         {{"2", "4"}},
         {"1:10", "3:30"},
         true},
        {"DelPos past the end",
         [](NodoLista*& l) { DelPos(l, 9); },
         {"1", "2", "3", "4"},
         {},
         {},
         {},
         false},
    };
    for (const Caso& caso : casi) {
        provaCaso(caso);
    }
}

TEST(Disegno, ReadingChangesNothingAndHighlightsNothing) {
    Corsa corsa;
    corsa.lista = costruisci({10, 20, 30});
    passo(corsa);
    int valore = 0;
    EstrPos(corsa.lista, valore, 1);
    const Visto visto = passo(corsa);
    EXPECT_EQ(visto.valori, (Ids{"10", "20", "30"}));
    for (const char* classe : {"nuovo", "ricollegato", "cambiato", "liberato", "perso"}) {
        EXPECT_TRUE(conClasse(visto.tutti, classe).empty()) << classe;
    }
    liberaCorsa(corsa);
}

TEST(Disegno, BothReversalsKeepTheIdentitiesAndRewriteEveryLink) {
    const std::pair<const char*, std::function<void(NodoLista*&)>> ribaltamenti[] = {
        {"ribaltaIterativo", [](NodoLista*& l) { ribaltaIterativo(l); }},
        {"ribaltaRicorsivo", [](NodoLista*& l) { ribaltaRicorsivo(l); }},
    };
    for (const auto& [nome, ribalta] : ribaltamenti) {
        SCOPED_TRACE(nome);
        Corsa corsa;
        corsa.lista = costruisci({10, 20, 30, 40});
        passo(corsa);
        ribalta(corsa.lista);
        const Visto visto = passo(corsa);
        EXPECT_EQ(visto.id, (Ids{"4", "3", "2", "1"}));
        EXPECT_EQ(visto.valori, (Ids{"40", "30", "20", "10"}));
        EXPECT_TRUE(visto.nuovi.empty());
        EXPECT_EQ(visto.ricollegati, visto.legami);
        EXPECT_EQ(visto.ricollegati.size(), 3u);
        EXPECT_TRUE(visto.testaCambiata);
        EXPECT_TRUE(visto.liberati.empty());
        liberaCorsa(corsa);
    }
}

TEST(Disegno, InitListaLeavesItsNodesUnreachableAndStillShownInLaterSteps) {
    Corsa corsa;
    corsa.lista = costruisci({10, 20, 30});
    passo(corsa);
    corsa.perse.push_back(corsa.lista);
    InitLista(corsa.lista);
    const Visto dopo = passo(corsa);
    EXPECT_TRUE(dopo.id.empty());
    EXPECT_EQ(dopo.persi, (Ids{"1:10", "2:20", "3:30"}));
    EXPECT_TRUE(dopo.liberati.empty());
    EXPECT_TRUE(dopo.testaCambiata);
    EXPECT_EQ(conClasse(dopo.tutti, "collegamento-perso").size(), 2u);

    InsTesta(corsa.lista, 7);
    const Visto poi = passo(corsa);
    EXPECT_EQ(poi.id, (Ids{"4"}));
    EXPECT_EQ(poi.persi, (Ids{"1:10", "2:20", "3:30"}));
    liberaCorsa(corsa);
}

TEST(Disegno, AFreedNodesIdentityIsNeverGivenAgain) {
    // One node record stands for an address that the allocator hands out
    // again after a free: the recording must see a new node there.
    NodoLista posto{1, nullptr};
    NodoLista* lista = &posto;
    MemoriaFoto memoria;
    const std::vector<NodoLista*> perse;
    const auto disegno = [&] {
        return leggi(disegnaPasso(fotografa(memoria, lista, perse), Didascalia{}, 24, true));
    };
    EXPECT_EQ(disegno().id, (Ids{"1"}));
    lista = nullptr;  // DelTesta
    EXPECT_EQ(disegno().liberati, (Ids{"1:1"}));
    posto = NodoLista{2, nullptr};  // InsTesta, at the same address
    lista = &posto;
    const Visto visto = disegno();
    EXPECT_EQ(visto.id, (Ids{"2"}));
    EXPECT_EQ(visto.nuovi, (Ids{"2"}));
    EXPECT_TRUE(visto.liberati.empty());
}

TEST(Disegno, ALongListIsElidedBetweenItsFirstAndLastNodes) {
    std::vector<int> valori;
    for (int v = 1; v <= 20; ++v) {
        valori.push_back(v);
    }
    Corsa corsa;
    corsa.lista = costruisci(valori);
    passo(corsa, 6);
    const Visto quieto = passo(corsa, 6);
    EXPECT_EQ(quieto.id, (Ids{"1", "2", "3", "18", "19", "20"}));
    const auto elisi = conClasse(quieto.tutti, "elisi");
    ASSERT_EQ(elisi.size(), 1u);
    EXPECT_EQ(elisi[0].attributi.at("data-quanti"), "14");
    EXPECT_FALSE(haClasse(elisi[0], "cambiato"));
    EXPECT_EQ(quieto.legami,
              (std::set<Legame>{{"1", "2"}, {"2", "3"}, {"18", "19"}, {"19", "20"}}));

    InsPos(corsa.lista, 99, 8);  // among the hidden nodes
    const Visto cambiato = passo(corsa, 6);
    EXPECT_EQ(cambiato.id, (Ids{"1", "2", "3", "18", "19", "20"}));
    EXPECT_TRUE(cambiato.nuovi.empty());
    const auto elisiDopo = conClasse(cambiato.tutti, "elisi");
    ASSERT_EQ(elisiDopo.size(), 1u);
    EXPECT_EQ(elisiDopo[0].attributi.at("data-quanti"), "15");
    EXPECT_TRUE(haClasse(elisiDopo[0], "cambiato"));
    liberaCorsa(corsa);
}

// The rows a picture of n nodes takes, from its height, and that every box
// lies inside the picture.
TEST(Disegno, NodesWrapOntoRowsOfFixedSize) {
    std::size_t altezzaPrecedente = 0;
    for (const int n : {0, 1, 6, 7, 12, 13, 24}) {
        SCOPED_TRACE(n);
        Corsa corsa;
        for (int v = 0; v < n; ++v) {
            InsTesta(corsa.lista, v);
        }
        const Visto visto = passo(corsa);
        ASSERT_FALSE(visto.tutti.empty());
        const std::size_t larghezza = std::stoul(visto.tutti[0].attributi.at("width"));
        const std::size_t altezza = std::stoul(visto.tutti[0].attributi.at("height"));
        EXPECT_EQ(larghezza, 872u);
        const std::size_t righe = n == 0 ? 1 : (static_cast<std::size_t>(n) + 5) / 6;
        EXPECT_EQ(altezza, 36 + 84 * (righe - 1) + 22 + 36 + 16);
        EXPECT_GE(altezza, altezzaPrecedente);
        altezzaPrecedente = altezza;
        for (const Elemento& e : visto.tutti) {
            if (e.nome == "rect" && e.attributi.count("x") != 0) {
                EXPECT_LE(std::stoul(e.attributi.at("x")) + std::stoul(e.attributi.at("width")),
                          larghezza);
                EXPECT_LE(std::stoul(e.attributi.at("y")) + std::stoul(e.attributi.at("height")),
                          altezza);
            }
        }
        liberaCorsa(corsa);
    }
}

// The same steps on nodes at other addresses give the same bytes.
TEST(Disegno, TheSameStepsGiveTheSameBytes) {
    const auto disegnaCorsa = [] {
        Corsa corsa;
        std::string tutto;
        const std::function<void(NodoLista*&)> passi[] = {
            [](NodoLista*& l) { InsTesta(l, 3); }, [](NodoLista*& l) { InsCoda(l, -7); },
            [](NodoLista*& l) { InsPos(l, 2147483647, 1); },
            [](NodoLista*& l) { ribaltaIterativo(l); }, [](NodoLista*& l) { DelPos(l, 1); }};
        for (const auto& operazione : passi) {
            operazione(corsa.lista);
            tutto += passo(corsa).svg;
        }
        liberaCorsa(corsa);
        return tutto;
    };
    std::vector<NodoLista*> spostamento;  // moves the heap along between the two runs
    spostamento.reserve(5);
    const std::string prima = disegnaCorsa();
    for (int i = 0; i < 5; ++i) {
        spostamento.push_back(new NodoLista{i, nullptr});
    }
    EXPECT_EQ(disegnaCorsa(), prima);
    for (NodoLista* nodo : spostamento) {
        delete nodo;
    }
}

TEST(Disegno, ScriptTextInTheCaptionIsEscaped) {
    NodoLista* lista = nullptr;
    MemoriaFoto memoria;
    const Fotografia foto = fotografa(memoria, lista, {});
    const std::string comando = "InsTesta <img src=x onerror=alert(1)> & \"'\xff";
    const std::string svg = disegnaPasso(foto, Didascalia{1, 3, comando, "</svg>"}, 24, false);
    std::vector<Elemento> elementi;
    std::string errore;
    ASSERT_TRUE(leggiXml(svg, elementi, errore)) << errore;
    for (const Elemento& e : elementi) {
        EXPECT_NE(e.nome, "img");
    }
    const auto didascalia = conClasse(elementi, "didascalia");
    ASSERT_EQ(didascalia.size(), 1u);
    EXPECT_EQ(didascalia[0].testo,
              "step 1, line 3: InsTesta <img src=x onerror=alert(1)> & \"'\xEF\xBF\xBD"
              " \xE2\x86\x92 </svg>");
}

}  // namespace
