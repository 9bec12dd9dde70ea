// The snapshots and the pictures of each kind of step, on real lists built
// with the library: each picture is parsed as XML and checked on its
// structure (the classes and data- attributes that tools rely on).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <functional>
#include <map>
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
    std::vector<std::string> indici;          // data-indice of the nodo elements, in order
    std::map<std::string, double> xDi;        // where each index is drawn, by data-indice
    std::set<Legame> sostituiti;              // every sostituito
    std::vector<std::string> letti;           // data-id of the nodes with letto
    std::map<std::string, double> xLiberati;  // where each ghost is, by its former index
    bool invariato = false;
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
            visto.indici.push_back(e.attributi.at("data-indice"));
            visto.xDi[e.attributi.at("data-indice")] = e.dx;
            if (haClasse(e, "letto")) {
                visto.letti.push_back(e.attributi.at("data-id"));
            }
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
        if (haClasse(e, "sostituito")) {
            visto.sostituiti.insert({e.attributi.at("data-da"), e.attributi.at("data-a")});
        }
        if (haClasse(e, "liberato")) {
            visto.xLiberati[e.attributi.at("data-indice")] = e.dx;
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
    visto.invariato = haClasse(visto.tutti[0], "invariato");
    // Every drawn node but the last links to the next one drawn.
    if (!visto.id.empty() && conClasse(visto.tutti, "elisi").empty()) {
        EXPECT_EQ(visto.legami.size(), visto.id.size() - 1);
        for (std::size_t i = 0; i + 1 < visto.id.size(); ++i) {
            EXPECT_EQ(visto.legami.count({visto.id[i], visto.id[i + 1]}), 1u) << i;
        }
    }
    return visto;
}

// Records the list of corsa as one step and reads its picture back: the
// step read letto, and its producer said nota.
Visto passo(Corsa& corsa, std::size_t maxNodi = 24, const NodoLista* letto = nullptr,
            const std::string& nota = "") {
    corsa.memoria.limitePersi = maxNodi;
    const Fotografia foto = fotografa(corsa.memoria, corsa.lista, corsa.perse, letto);
    const Didascalia didascalia{corsa.passi, corsa.passi, "comando", "", nota, true, 0, false};
    ++corsa.passi;
    return leggi(disegnaPasso(foto, didascalia, maxNodi));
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

// What each kind of step marks on the list 10 20 30 40 (identities 1 to 4):
// the index of each node, the links it replaced, the node it read, whether
// it changed nothing, and each ghost under the place it had.
TEST(Disegno, EachStepMarksItsIndicesReplacedLinksReadNodeAndGhostPlaces) {
    const struct {
        const char* nome;
        std::function<const NodoLista*(NodoLista*&)> operazione;  // returns the node read
        Ids indici;
        std::set<Legame> sostituiti;
        Ids letti;
        bool invariato;
    } casi[] = {
        {"InsTesta",
         [](NodoLista*& l) {
             InsTesta(l, 5);
             return nullptr;
         },
         {"0", "1", "2", "3", "4"},
         {{"lista", "1"}},
         {},
         false},
        {"InsPos 2",
         [](NodoLista*& l) {
             InsPos(l, 5, 2);
             return nullptr;
         },
         {"0", "1", "2", "3", "4"},
         {{"2", "3"}},
         {},
         false},
        {"InsCoda",
         [](NodoLista*& l) {
             InsCoda(l, 5);
             return nullptr;
         },
         {"0", "1", "2", "3", "4"},
         {},
         {},
         false},
        {"DelPos 1",
         [](NodoLista*& l) {
             DelPos(l, 1);
             return nullptr;
         },
         {"0", "1", "2"},
         {{"1", "2"}},
         {},
         false},
        {"DelTesta",
         [](NodoLista*& l) {
             DelTesta(l);
             return nullptr;
         },
         {"0", "1", "2"},
         {{"lista", "1"}},
         {},
         false},
        {"eliminaElemPostoDispari",
         [](NodoLista*& l) {
             eliminaElemPostoDispari(l);
             return nullptr;
         },
         {"0", "1"},
         {{"1", "2"}, {"3", "4"}},
         {},
         false},
        {"ribaltaIterativo",
         [](NodoLista*& l) {
             ribaltaIterativo(l);
             return nullptr;
         },
         {"0", "1", "2", "3"},
         {{"lista", "1"}, {"1", "2"}, {"2", "3"}, {"3", "4"}},
         {},
         false},
        {"ribaltaRicorsivo",
         [](NodoLista*& l) {
             ribaltaRicorsivo(l);
             return nullptr;
         },
         {"0", "1", "2", "3"},
         {{"lista", "1"}, {"1", "2"}, {"2", "3"}, {"3", "4"}},
         {},
         false},
        {"EstrPos 2",
         [](NodoLista*& l) -> const NodoLista* {
             int v = 0;
             EstrPos(l, v, 2);
             return l->succ->succ;
         },
         {"0", "1", "2", "3"},
         {},
         {"3"},
         true},
        {"esiste 30, true",
         [](NodoLista*& l) -> const NodoLista* {
             int v = 30;
             return esiste(l, v) ? l->succ->succ : nullptr;
         },
         {"0", "1", "2", "3"},
         {},
         {"3"},
         true},
        {"esiste 99, false",
         [](NodoLista*& l) -> const NodoLista* {
             int v = 99;
             return esiste(l, v) ? l : nullptr;
         },
         {"0", "1", "2", "3"},
         {},
         {},
         true},
        {"DelPos past the end",
         [](NodoLista*& l) {
             DelPos(l, 9);
             return nullptr;
         },
         {"0", "1", "2", "3"},
         {},
         {},
         true},
        {"StampaLista", [](NodoLista*&) { return nullptr; }, {"0", "1", "2", "3"}, {}, {}, true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Corsa corsa;
        corsa.lista = costruisci({10, 20, 30, 40});
        const Visto prima = passo(corsa);
        const NodoLista* letto = caso.operazione(corsa.lista);
        const Visto dopo = passo(corsa, 24, letto);
        EXPECT_EQ(dopo.indici, caso.indici);
        EXPECT_EQ(dopo.sostituiti, caso.sostituiti);
        EXPECT_EQ(dopo.letti, caso.letti);
        EXPECT_EQ(dopo.invariato, caso.invariato);
        EXPECT_EQ(dopo.invariato, dopo.svg.find("(list unchanged)") != std::string::npos);
        // Each ghost stands under the place its node had in the picture before.
        for (const auto& [indice, x] : dopo.xLiberati) {
            EXPECT_EQ(x, prima.xDi.at(indice)) << "the ghost of index " << indice;
        }
        liberaCorsa(corsa);
    }
}

// The producer's note is the picture's text of class nota.
TEST(Disegno, TheNoteIsPartOfTheCaption) {
    Corsa corsa;
    corsa.lista = costruisci({10});
    const Visto senza = passo(corsa);
    EXPECT_TRUE(conClasse(senza.tutti, "nota").empty());
    const Visto con = passo(corsa, 24, nullptr, "EstrPos read nothing: position 9 is past the end");
    const auto nota = conClasse(con.tutti, "nota");
    ASSERT_EQ(nota.size(), 1u);
    EXPECT_EQ(nota[0].nome, "text");
    EXPECT_EQ(nota[0].testo, "note: EstrPos read nothing: position 9 is past the end");
    liberaCorsa(corsa);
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
        return leggi(disegnaPasso(fotografa(memoria, lista, perse), Didascalia{}, 24));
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

// The elision mark hides 2 nodes at least, so that it never stands for one
// node it could have drawn, and counts them in words that agree.
TEST(Disegno, TheElisionMarkHidesTwoNodesAtLeast) {
    const struct {
        int lunghezza;
        std::size_t disegnati;
        const char* nascosti;  // data-quanti, "" for no mark
    } casi[] = {{6, 6, ""}, {7, 7, ""}, {8, 6, "2"}, {30, 6, "24"}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.lunghezza);
        Corsa corsa;
        corsa.lista = costruisci(std::vector<int>(static_cast<std::size_t>(caso.lunghezza), 5));
        const Visto visto = passo(corsa, 6);
        EXPECT_EQ(visto.id.size(), caso.disegnati);
        const auto elisi = conClasse(visto.tutti, "elisi");
        ASSERT_EQ(elisi.size(), caso.nascosti[0] == '\0' ? 0u : 1u);
        if (!elisi.empty()) {
            EXPECT_EQ(elisi[0].attributi.at("data-quanti"), caso.nascosti);
            EXPECT_NE(elisi[0].testo.find(std::string(caso.nascosti) + " nodes"),
                      std::string::npos);
        }
        liberaCorsa(corsa);
    }
}

// Past --max-nodes unreachable nodes, the last one drawn points to the mark
// that counts the rest, since its chain goes on among them.
TEST(Disegno, TheLastUnreachableNodeDrawnPointsToTheMarkOfTheRest) {
    Corsa corsa;
    corsa.lista = costruisci(std::vector<int>(30, 1));
    passo(corsa, 6);
    corsa.perse.push_back(corsa.lista);
    InitLista(corsa.lista);
    const Visto visto = passo(corsa, 6);
    EXPECT_EQ(visto.persi.size(), 5u);
    const auto altri = conClasse(visto.tutti, "altri");
    ASSERT_EQ(altri.size(), 1u);
    EXPECT_EQ(altri[0].attributi.at("data-quanti"), "25");
    const auto frecce = conClasse(visto.tutti, "collegamento-perso");
    ASSERT_EQ(frecce.size(), 5u);
    // The last arrow ends at the mark's left edge.
    const Elemento& ultima = frecce.back();
    const auto punta = std::find_if(visto.tutti.begin(), visto.tutti.end(), [&](const Elemento& e) {
        return e.nome == "polygon" && e.dx == ultima.dx && e.dy == ultima.dy;
    });
    ASSERT_NE(punta, visto.tutti.end());
    const double x = ultima.dx + std::stod(punta->attributi.at("points"));
    EXPECT_NEAR(x, altri[0].dx, 2);
    liberaCorsa(corsa);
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

// The width that a text takes at most: monospace fonts advance about 0.6 em
// (DejaVu Sans Mono 0.602, Liberation Mono 0.600) a character.
double larghezzaTesto(const Elemento& e, double dimensione) {
    std::size_t punti = 0;
    for (const char c : e.testo) {
        punti += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return static_cast<double>(punti) * 0.61 * dimensione;
}

// Every box lies inside the picture and clear of every other, every value
// fits its cell, and the nodes run in list order along rows that wrap
// downwards, for lists of any length and the widest values.
TEST(Disegno, EveryBoxFitsThePictureAndEveryValueItsCell) {
    const struct {
        const char* nome;
        std::vector<int> valori;
        int liberati;  // DelTesta calls after the first picture
        bool perdi;    // InitLista on half of it first
    } casi[] = {
        {"empty", {}, 0, false},
        {"one", {1}, 0, false},
        {"a full row", {1, 2, 3, 4, 5, 6}, 0, false},
        {"a row and one", {1, 2, 3, 4, 5, 6, 7}, 0, false},
        {"the widest values", {INT_MIN, INT_MAX, -1, 0, INT_MIN, INT_MAX, 7}, 2, false},
        {"elided", std::vector<int>(40, INT_MIN), 3, false},
        {"freed and lost", std::vector<int>(30, INT_MAX), 20, true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Corsa corsa;
        if (caso.perdi) {
            corsa.lista = costruisci(caso.valori);
            corsa.perse.push_back(corsa.lista);
            corsa.lista = nullptr;
        }
        corsa.lista = costruisci(caso.valori);
        passo(corsa, 12);
        for (int i = 0; i < caso.liberati; ++i) {
            DelTesta(corsa.lista);
        }
        const Visto visto = passo(corsa, 12);
        const double larghezza = numero(visto.tutti[0], "width");
        const double altezza = numero(visto.tutti[0], "height");
        EXPECT_EQ(visto.svg.find("textLength"), std::string::npos);
        std::vector<std::pair<double, double>> angoli;  // of every box but the background
        std::vector<double> larghezze;
        for (std::size_t i = 0; i < visto.tutti.size(); ++i) {
            const Elemento& e = visto.tutti[i];
            if (e.nome == "rect" && !haClasse(e, "sfondo")) {
                const double x = e.dx + numero(e, "x");
                const double y = e.dy + numero(e, "y");
                EXPECT_GE(x, 0);
                EXPECT_GE(y, 0);
                EXPECT_LE(x + numero(e, "width"), larghezza);
                EXPECT_LE(y + numero(e, "height"), altezza);
                angoli.emplace_back(x, y);
                larghezze.push_back(numero(e, "width"));
            }
            if (e.nome == "text") {
                // Cell text is 14px, labels 11px, the caption and note 13px.
                const bool cella = haClasse(e, "numero");
                const double w = larghezzaTesto(e, cella ? 14 : haClasse(e, "etichetta") ? 11 : 13);
                const double x = e.dx + numero(e, "x");
                const bool centrato = e.attributi.count("text-anchor") != 0;
                EXPECT_GE(centrato ? x - w / 2 : x, 0) << e.testo;
                EXPECT_LE(centrato ? x + w / 2 : x + w, larghezza) << e.testo;
                if (cella) {
                    // Its cell: the box before it in its g that holds its centre.
                    std::size_t j = i;
                    while (j > 0 && !(visto.tutti[j - 1].nome == "rect" &&
                                      visto.tutti[j - 1].dx + numero(visto.tutti[j - 1], "x") < x &&
                                      x < visto.tutti[j - 1].dx + numero(visto.tutti[j - 1], "x") +
                                              numero(visto.tutti[j - 1], "width"))) {
                        --j;
                    }
                    ASSERT_GT(j, 0u) << e.testo;
                    const Elemento& box = visto.tutti[j - 1];
                    const double sinistra = box.dx + numero(box, "x");
                    EXPECT_GE(x - w / 2, sinistra + 2) << e.testo;
                    EXPECT_LE(x + w / 2, sinistra + numero(box, "width") - 2) << e.testo;
                }
            }
        }
        // No two boxes overlap, but the two cells of one node, which touch.
        for (std::size_t a = 0; a < angoli.size(); ++a) {
            for (std::size_t b = a + 1; b < angoli.size(); ++b) {
                const bool separati = angoli[a].first + larghezze[a] <= angoli[b].first ||
                                      angoli[b].first + larghezze[b] <= angoli[a].first ||
                                      angoli[a].second + 36 <= angoli[b].second ||
                                      angoli[b].second + 36 <= angoli[a].second;
                EXPECT_TRUE(separati) << a << " and " << b;
            }
        }
        // Each node stands right of the one before it, or on a row below.
        const auto nodiDisegnati = conClasse(visto.tutti, "nodo");
        for (std::size_t i = 1; i < nodiDisegnati.size(); ++i) {
            const Elemento& prima = nodiDisegnati[i - 1];
            const Elemento& dopo = nodiDisegnati[i];
            EXPECT_TRUE((dopo.dy == prima.dy && dopo.dx > prima.dx) || dopo.dy > prima.dy) << i;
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
    const std::string svg =
        disegnaPasso(foto, Didascalia{1, 3, comando, "</svg>", "", false, 0, false}, 24);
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
