// Behaviour of the list operations, checked against the reference model, and
// their heap accounting: which nodes each call allocates and frees.
#include "lista.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "allocazioni.h"
#include "modello.h"
#include "supporto.h"

namespace {

// Runs each list operation on a real list and, in most tests, the same operation on a vector
// model, then compares values, node addresses and heap counts. In the usual path costruisci builds
// the nodes, nodiDi records their addresses, contaDurante runs the call and counts what it
// allocates and frees, and libera ends the case. Anything that depends on the state before the
// call, such as an index or the list of nodes, has to be taken before the model or the list
// changes. No test list holds sentinella, so an output that still equals it was not written.
constexpr int sentinella = -424242;

// 10, 20, ..., 10 * n.
std::vector<int> valoriDaDieci(int n) {
    std::vector<int> v;
    // The values are distinct and, at the lengths used here, none equals 99, the value that the
    // tests insert. Comparing values therefore also shows where a node went.
    for (int i = 1; i <= n; ++i) {
        v.push_back(10 * i);
    }
    return v;
}

// The positions worth trying on a list of length n: both extremes of int,
// negatives, 0 and 1, every index, the length and just beyond it.
std::vector<int> posizioniPer(int n) {
    std::vector<int> pos = {INT_MIN, INT_MIN + 1, -2, -1, 0, 1, INT_MAX - 1, INT_MAX};
    // Starts at 2 because 0 and 1 are already in the fixed part, so no position is tried twice.
    // For n = 3 it adds 2, 3, 4 and 5: the last index, the length and two past the last index.
    for (int p = 2; p <= n + 2; ++p) {
        pos.push_back(p);
    }
    return pos;
}

// Runs prova(n, pos) for every length from 0 to 4 and every position worth
// trying on it, with both in the trace of any failure.
void perOgniLunghezzaEPosizione(const std::function<void(int, int)>& prova) {
    for (int n = 0; n <= 4; ++n) {
        for (int pos : posizioniPer(n)) {
            // The trace lives until the end of this iteration, so it also labels failures raised
            // inside prova. An ASSERT that fails in there returns from prova alone, and the
            // remaining pairs still run.
            SCOPED_TRACE("length " + std::to_string(n) + ", pos " + std::to_string(pos));
            prova(n, pos);
        }
    }
}

// ---------------------------------------------------------------------------
// Insertion at the head and the tail

TEST(Inserimento, InsTestaPutsEachValueFirstWithOneNodeAllocation) {
    NodoLista* lista = nullptr;
    for (int v : {1, 2, 3}) {
        const Conteggio c = contaDurante([&] { InsTesta(lista, v); });
        EXPECT_EQ(c.allocazioni, 1u);
        EXPECT_EQ(c.byte, sizeof(NodoLista));
        EXPECT_EQ(c.liberazioni, 0u);
        // Fatal, because the next check dereferences the head.
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->valore, v);
    }
    EXPECT_EQ(valoriDi(lista), (std::vector<int>{3, 2, 1}));
    libera(lista);
}

TEST(Inserimento, InsCodaAppendsOneNodeAndKeepsTheExistingOnes) {
    for (int n = 0; n <= 4; ++n) {
        SCOPED_TRACE("length " + std::to_string(n));
        modello::Lista atteso = valoriDaDieci(n);
        NodoLista* lista = costruisci(atteso);
        // Recorded before the call, so that the comparison at the end shows the old nodes were
        // neither replaced nor reordered. Equal values alone would not show that.
        const auto nodiPrima = nodiDi(lista);
        modello::insCoda(atteso, 99);

        const Conteggio c = contaDurante([&] { InsCoda(lista, 99); });

        EXPECT_EQ(valoriDi(lista), atteso);
        EXPECT_EQ(c.allocazioni, 1u);
        EXPECT_EQ(c.byte, sizeof(NodoLista));
        EXPECT_EQ(c.liberazioni, 0u);
        auto nodiDopo = nodiDi(lista);
        // The size must be right before the last address is dropped: pop_back on an empty vector
        // is undefined. Once the new node is dropped, what remains must be the old nodes. With n =
        // 0 that remainder is empty.
        ASSERT_EQ(nodiDopo.size(), nodiPrima.size() + 1);
        nodiDopo.pop_back();
        EXPECT_EQ(nodiDopo, nodiPrima);
        libera(lista);
    }
}

TEST(Inserimento, InitListaEmptiesTheHeadAndFreesNothing) {
    NodoLista* lista = costruisci({1, 2});
    // InitLista overwrites the head and frees nothing, so this second pointer is the only way left
    // to reach the two nodes, both to check them and to free them.
    NodoLista* copia = lista;
    const Conteggio c = contaDurante([&] { InitLista(lista); });
    EXPECT_EQ(lista, nullptr);
    EXPECT_EQ(c.allocazioni + c.liberazioni, 0u);
    EXPECT_EQ(valoriDi(copia), (std::vector<int>{1, 2}));
    libera(copia);
}

// ---------------------------------------------------------------------------
// Positional operations against the model, over a table of lengths and
// positions.

TEST(Posizionali, InsPosMatchesTheModelAndAllocatesOnlyWhenItInserts) {
    perOgniLunghezzaEPosizione([](int n, int pos) {
        modello::Lista atteso = valoriDaDieci(n);
        NodoLista* lista = costruisci(atteso);
        const auto nodiPrima = nodiDi(lista);
        // Taken before the model inserts, since the answer depends on the length. On three values
        // position 4 inserts nothing, but on the four that an insertion leaves it would be a valid
        // place. A negative index means that no insertion is due.
        const long long indice = modello::indiceInsPos(atteso, pos);
        modello::insPos(atteso, 99, pos);

        const Conteggio c = contaDurante([&] { InsPos(lista, 99, pos); });

        EXPECT_EQ(valoriDi(lista), atteso);
        EXPECT_EQ(c.allocazioni, indice >= 0 ? 1u : 0u);
        EXPECT_EQ(c.byte, c.allocazioni * sizeof(NodoLista));
        EXPECT_EQ(c.liberazioni, 0u);
        // The old nodes stay, in order, around the new one.
        auto nodiDopo = nodiDi(lista);
        // Fatal, because the erase below needs the extra element to exist. Removing the address at
        // indice must give back the old sequence, which proves both the place of the new node and
        // that the others stayed.
        ASSERT_EQ(nodiDopo.size(), nodiPrima.size() + (indice >= 0 ? 1u : 0u));
        if (indice >= 0) {
            nodiDopo.erase(nodiDopo.begin() + indice);
        }
        EXPECT_EQ(nodiDopo, nodiPrima);
        libera(lista);
    });
}

TEST(Posizionali, EstrPosMatchesTheModelAndChangesNothing) {
    perOgniLunghezzaEPosizione([](int n, int pos) {
        const modello::Lista valori = valoriDaDieci(n);
        NodoLista* lista = costruisci(valori);
        NodoLista* const testa = lista;
        const auto nodiPrima = nodiDi(lista);
        // Both outputs start from the same sentinella. Where the model reads nothing, the
        // comparison thus requires EstrPos to leave the caller's variable untouched.
        int atteso = sentinella;
        modello::estrPos(valori, atteso, pos);

        int letto = sentinella;
        const Conteggio c = contaDurante([&] { EstrPos(lista, letto, pos); });

        EXPECT_EQ(letto, atteso);
        EXPECT_EQ(lista, testa);
        EXPECT_EQ(nodiDi(lista), nodiPrima);
        EXPECT_EQ(valoriDi(lista), valori);
        EXPECT_EQ(c.allocazioni + c.liberazioni, 0u);
        libera(lista);
    });
}

TEST(Posizionali, DelPosMatchesTheModelAndFreesExactlyTheUnlinkedNode) {
    perOgniLunghezzaEPosizione([](int n, int pos) {
        modello::Lista atteso = valoriDaDieci(n);
        NodoLista* lista = costruisci(atteso);
        auto nodi = nodiDi(lista);
        // Taken before the model deletes, for the same reason as in the insertion test: the index
        // refers to the old length. It selects the node that must be freed; on 10 20 30, position
        // 2 is index 2, the node of 30.
        const long long indice = modello::indicePos(atteso, pos);
        modello::delPos(atteso, pos);

        const Conteggio c = contaDurante([&] { DelPos(lista, pos); });

        EXPECT_EQ(valoriDi(lista), atteso);
        EXPECT_EQ(c.allocazioni, 0u);
        if (indice >= 0) {
            EXPECT_EQ(c.liberazioni, 1u);
            // Compares addresses only. The node is gone by now, so the saved pointer must not be
            // dereferenced; it is then erased from nodi, and the rest must match the list.
            EXPECT_EQ(c.ultimoLiberato, nodi[static_cast<std::size_t>(indice)]);
            nodi.erase(nodi.begin() + indice);
        } else {
            EXPECT_EQ(c.liberazioni, 0u);
        }
        EXPECT_EQ(nodiDi(lista), nodi);
        libera(lista);
    });
}

// Literal expectations beside the model, at the positions where a fault that
// the model shared with the library would hide: INT_MIN, negatives, 0, 1 and
// past the end.
TEST(Posizionali, LiteralCasesOnTenTwentyThirty) {
    struct Caso {
        const char* operazione;
        // One signature for all three operations, so that they fit one table. The insertion and
        // the deletion ignore letto, which must then still hold sentinella. The lambdas below
        // capture nothing, which is what lets them convert to this plain function pointer.
        void (*applica)(NodoLista*& lista, int& letto, int pos);
        int pos;
        int letto;  // what EstrPos reads; sentinella when nothing is read
        std::vector<int> dopo;
    };
    const auto insPos = [](NodoLista*& lista, int&, int pos) { InsPos(lista, 99, pos); };
    const auto estrPos = [](NodoLista*& lista, int& letto, int pos) { EstrPos(lista, letto, pos); };
    const auto delPos = [](NodoLista*& lista, int&, int pos) { DelPos(lista, pos); };
    // On this list InsPos at 1 or below puts 99 after the first node, never before it, whereas
    // EstrPos and DelPos at 0 or below act on the first node itself. Position 3, the length, is
    // still valid for InsPos, which appends there, but EstrPos reads nothing and DelPos removes
    // nothing.
    const Caso casi[] = {
        {"InsPos", insPos, INT_MIN, sentinella, {10, 99, 20, 30}},
        {"InsPos", insPos, -1, sentinella, {10, 99, 20, 30}},
        {"InsPos", insPos, 0, sentinella, {10, 99, 20, 30}},
        {"InsPos", insPos, 1, sentinella, {10, 99, 20, 30}},
        {"InsPos", insPos, 2, sentinella, {10, 20, 99, 30}},
        {"InsPos", insPos, 3, sentinella, {10, 20, 30, 99}},
        {"InsPos", insPos, 4, sentinella, {10, 20, 30}},
        {"InsPos", insPos, INT_MAX, sentinella, {10, 20, 30}},
        {"EstrPos", estrPos, INT_MIN, 10, {10, 20, 30}},
        {"EstrPos", estrPos, -1, 10, {10, 20, 30}},
        {"EstrPos", estrPos, 0, 10, {10, 20, 30}},
        {"EstrPos", estrPos, 2, 30, {10, 20, 30}},
        {"EstrPos", estrPos, 3, sentinella, {10, 20, 30}},
        {"EstrPos", estrPos, INT_MAX, sentinella, {10, 20, 30}},
        {"DelPos", delPos, INT_MIN, sentinella, {20, 30}},
        {"DelPos", delPos, -1, sentinella, {20, 30}},
        {"DelPos", delPos, 0, sentinella, {20, 30}},
        {"DelPos", delPos, 2, sentinella, {10, 20}},
        {"DelPos", delPos, 3, sentinella, {10, 20, 30}},
        {"DelPos", delPos, INT_MAX, sentinella, {10, 20, 30}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::string(caso.operazione) + " at " + std::to_string(caso.pos));
        // Built anew for each row, since the insertions and deletions change it.
        NodoLista* lista = costruisci({10, 20, 30});
        int letto = sentinella;
        caso.applica(lista, letto, caso.pos);
        EXPECT_EQ(valoriDi(lista), caso.dopo);
        EXPECT_EQ(letto, caso.letto);
        libera(lista);
    }
}

// ---------------------------------------------------------------------------
// A failed allocation: every insertion allocates before it changes a link,
// so std::bad_alloc leaves the list, its head and its nodes as they were.

TEST(AllocazioneFallita, AnInsertionThatCannotAllocateLeavesTheListAsItWas) {
    struct Inserzione {
        const char* nome;
        void (*inserisci)(NodoLista*& lista, int pos);
        // False when the operation ignores pos; such a row runs once per length, with a dummy
        // position of 0.
        bool posizionale;
    };
    const Inserzione inserzioni[] = {
        {"InsTesta", [](NodoLista*& lista, int) { InsTesta(lista, 99); }, false},
        {"InsCoda", [](NodoLista*& lista, int) { InsCoda(lista, 99); }, false},
        {"InsPos", [](NodoLista*& lista, int pos) { InsPos(lista, 99, pos); }, true},
    };
    for (const Inserzione& inserzione : inserzioni) {
        for (int n = 0; n <= 4; ++n) {
            for (int pos : inserzione.posizionale ? posizioniPer(n) : std::vector<int>{0}) {
                SCOPED_TRACE(std::string(inserzione.nome) + ", length " + std::to_string(n) +
                             ", pos " + std::to_string(pos));
                const modello::Lista valori = valoriDaDieci(n);
                NodoLista* lista = costruisci(valori);
                NodoLista* const testa = lista;
                const auto nodi = nodiDi(lista);
                // Whether this call is due to allocate. InsTesta and InsCoda do so at every
                // length, InsPos only when the model gives it a place to insert.
                const bool alloca =
                    !inserzione.posizionale || modello::indiceInsPos(valori, pos) >= 0;

                bool lanciata = false;
                bool ancoraArmato = false;
                const Conteggio c = contaDurante([&] {
                    // Armed as the last step before the insertion, so that the failure meets the
                    // insertion's own allocation and not one made by the test's setup.
                    fallisciProssimaAllocazione();
                    try {
                        inserzione.inserisci(lista, pos);
                    } catch (const std::bad_alloc&) {
                        lanciata = true;
                    }
                    // Must run before any check. If the insertion did not allocate, the failure is
                    // still pending and would strike the next allocation, such as the vectors that
                    // nodiDi and valoriDi return. The result tells the two cases apart: still
                    // armed means that the call never tried to allocate.
                    ancoraArmato = disarmaFallimento();
                });

                EXPECT_EQ(lanciata, alloca);
                EXPECT_EQ(ancoraArmato, !alloca) << "the call must allocate only when it inserts";
                EXPECT_EQ(lista, testa);
                EXPECT_EQ(nodiDi(lista), nodi);
                EXPECT_EQ(valoriDi(lista), valori);
                // Zero even when the insertion tried to allocate: an attempt that fails is not
                // counted.
                EXPECT_EQ(c.allocazioni, 0u);
                EXPECT_EQ(c.liberazioni, 0u);
                libera(lista);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Reading and removal at the head and the tail, for lengths 0 to 4.

TEST(Estremi, ReadsAtHeadAndTailMatchTheModelAndChangeNothing) {
    for (int n = 0; n <= 4; ++n) {
        SCOPED_TRACE("length " + std::to_string(n));
        const modello::Lista valori = valoriDaDieci(n);
        NodoLista* lista = costruisci(valori);
        const auto nodiPrima = nodiDi(lista);
        int testaAttesa = sentinella;
        int codaAttesa = sentinella;
        modello::estrTesta(valori, testaAttesa);
        modello::estrCoda(valori, codaAttesa);

        int testa = sentinella;
        int coda = sentinella;
        // One count covers both reads, as neither may touch the heap. Each writes to its own
        // variable, so a read that leaves its output alone shows up separately.
        const Conteggio c = contaDurante([&] {
            EstrTesta(lista, testa);
            EstrCoda(lista, coda);
        });

        EXPECT_EQ(testa, testaAttesa);
        EXPECT_EQ(coda, codaAttesa);
        EXPECT_EQ(nodiDi(lista), nodiPrima);
        EXPECT_EQ(valoriDi(lista), valori);
        EXPECT_EQ(c.allocazioni + c.liberazioni, 0u);
        libera(lista);
    }
}

TEST(Estremi, DelTestaAndDelCodaFreeExactlyTheEndNode) {
    struct Caso {
        const char* nome;
        std::function<void(NodoLista*&)> rimuovi;
        std::function<void(modello::Lista&)> rimuoviNelModello;
        bool inCoda;
    };
    const Caso casi[] = {
        {"DelTesta", DelTesta, modello::delTesta, false},
        {"DelCoda", DelCoda, modello::delCoda, true},
    };
    for (const Caso& caso : casi) {
        for (int n = 0; n <= 4; ++n) {
            SCOPED_TRACE(std::string(caso.nome) + ", length " + std::to_string(n));
            modello::Lista atteso = valoriDaDieci(n);
            NodoLista* lista = costruisci(atteso);
            auto nodi = nodiDi(lista);
            caso.rimuoviNelModello(atteso);

            const Conteggio c = contaDurante([&] { caso.rimuovi(lista); });

            EXPECT_EQ(valoriDi(lista), atteso);
            EXPECT_EQ(c.allocazioni, 0u);
            // The empty list needs its own branch, because front, back and the erase below are
            // undefined on an empty vector. With n = 1 both ends are the same node, and removing
            // it must leave an empty list.
            if (n == 0) {
                EXPECT_EQ(lista, nullptr);
                EXPECT_EQ(c.liberazioni, 0u);
            } else {
                EXPECT_EQ(c.liberazioni, 1u);
                EXPECT_EQ(c.ultimoLiberato, caso.inCoda ? nodi.back() : nodi.front());
                nodi.erase(caso.inCoda ? nodi.end() - 1 : nodi.begin());
                EXPECT_EQ(nodiDi(lista), nodi);
            }
            libera(lista);
        }
    }
}

// ---------------------------------------------------------------------------
// Reversal, both variants.

struct Variante {
    const char* nome;
    void (*ribalta)(NodoLista*&);
};

// ribaltaRicorsivo returns a reference, and a pointer to it does not convert to the void function
// pointer in Variante. This wrapper drops the result; a later test checks it.
void ribaltaConRicorsione(NodoLista*& lista) { ribaltaRicorsivo(lista); }

const Variante varianti[] = {
    {"ribaltaIterativo", ribaltaIterativo},
    {"ribaltaRicorsivo", ribaltaConRicorsione},
};

TEST(Ribaltamento, BothVariantsRelinkTheSameNodesInReverse) {
    for (const Variante& variante : varianti) {
        for (int n : {0, 1, 2, 3, 7}) {
            SCOPED_TRACE(std::string(variante.nome) + ", length " + std::to_string(n));
            modello::Lista atteso = valoriDaDieci(n);
            NodoLista* lista = costruisci(atteso);
            const NodoLista* const testaPrima = lista;
            auto nodi = nodiDi(lista);
            modello::ribalta(atteso);

            const Conteggio c = contaDurante([&] { variante.ribalta(lista); });

            EXPECT_EQ(valoriDi(lista), atteso);
            // Reversing a wrongly linked list again could loop for ever.
            std::vector<const NodoLista*> nodiAlRovescio(nodi.rbegin(), nodi.rend());
            // Compares addresses, so a reversal that merely swapped the values between nodes would
            // fail here even though the values read correctly.
            ASSERT_EQ(nodiDi(lista), nodiAlRovescio);
            EXPECT_EQ(c.allocazioni + c.liberazioni, 0u);
            if (n > 0) {
                // testaPrima is still a live node, because a reversal frees nothing. If its succ
                // kept the old link, the list would end in a cycle: for 10 20, the node of 10
                // would lead back to 20.
                EXPECT_EQ(testaPrima->succ, nullptr) << "the former first node must end the list";
            }

            // A second reversal must restore the original head and order exactly. For n = 0 both
            // heads are null.
            variante.ribalta(lista);
            EXPECT_EQ(lista, testaPrima);
            EXPECT_EQ(nodiDi(lista), nodi);
            libera(lista);
        }
    }
}

TEST(Ribaltamento, RicorsivoReturnsTheReferenceItWasGiven) {
    NodoLista* vuota = nullptr;
    // Compares the addresses of the pointer variables, not of nodes: the result must refer to the
    // caller's own head, even for an empty list.
    EXPECT_EQ(&ribaltaRicorsivo(vuota), &vuota);
    EXPECT_EQ(vuota, nullptr);

    NodoLista* lista = costruisci({2, 1, 6, 5, 4, 4, 4});
    NodoLista*& risultato = ribaltaRicorsivo(lista);
    EXPECT_EQ(&risultato, &lista);
    EXPECT_EQ(valoriDi(lista), (std::vector<int>{4, 4, 4, 5, 6, 1, 2}));
    libera(lista);
}

TEST(Ribaltamento, RicorsivoOnASuccFieldReversesTheRestOnly) {
    NodoLista* lista = costruisci({1, 2, 3, 4});
    NodoLista* const primo = lista;
    // Passes the link inside the first node as if it were a head. The call reverses 2 3 4 and
    // stores the new first node in that field, so 1 2 3 4 becomes 1 4 3 2 while the outer head
    // stays on node 1.
    NodoLista*& risultato = ribaltaRicorsivo(lista->succ);
    EXPECT_EQ(&risultato, &primo->succ);
    EXPECT_EQ(lista, primo);
    EXPECT_EQ(valoriDi(lista), (std::vector<int>{1, 4, 3, 2}));
    libera(lista);
}

// ---------------------------------------------------------------------------
// Search

TEST(Ricerca, EsisteFindsValuesAndLeavesTheCallersListIntact) {
    const std::vector<int> valori = {10, 20, 30, 40};
    struct Caso {
        int cercato;
        bool atteso;
    };
    // Covers the first, a middle and the last node, a missing value that lies between two present
    // ones, and the smallest int.
    const Caso casi[] = {{10, true}, {30, true}, {40, true}, {25, false}, {INT_MIN, false}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE("looking for " + std::to_string(caso.cercato));
        NodoLista* lista = costruisci(valori);
        const auto nodi = nodiDi(lista);
        // A copy that may be modified, since the table is const. The check after the call shows
        // whether esiste changed its argument.
        int cercato = caso.cercato;
        bool trovato = false;
        const Conteggio c = contaDurante([&] { trovato = esiste(lista, cercato); });
        EXPECT_EQ(trovato, caso.atteso);
        EXPECT_EQ(cercato, caso.cercato);
        EXPECT_EQ(nodiDi(lista), nodi);
        EXPECT_EQ(valoriDi(lista), valori);
        EXPECT_EQ(c.allocazioni + c.liberazioni, 0u);
        libera(lista);
    }

    NodoLista* vuota = nullptr;
    int zero = 0;
    EXPECT_FALSE(esiste(vuota, zero));
    EXPECT_EQ(vuota, nullptr);
}

// ---------------------------------------------------------------------------
// Alternate-position removal

TEST(RimozioneAlterna, RemovesEveryOtherNodeAndCountsWhatItFrees) {
    struct Caso {
        const char* nome;
        int (*elimina)(NodoLista*&);
        int (*eliminaNelModello)(modello::Lista&);
        // Either 0 or 1, so it is also the parity of every index removed: eliminaElemPostoDispari
        // takes indices 1, 3, 5 and eliminaElemPostoPari takes 0, 2, 4.
        std::size_t primoTolto;  // index of the first node removed
    };
    const Caso casi[] = {
        {"eliminaElemPostoDispari", eliminaElemPostoDispari, modello::eliminaElemPostoDispari, 1},
        {"eliminaElemPostoPari", eliminaElemPostoPari, modello::eliminaElemPostoPari, 0},
    };
    for (const Caso& caso : casi) {
        for (int n = 0; n <= 6; ++n) {
            SCOPED_TRACE(std::string(caso.nome) + ", length " + std::to_string(n));
            modello::Lista atteso = valoriDaDieci(n);
            NodoLista* lista = costruisci(atteso);
            const auto nodi = nodiDi(lista);
            const int attesi = caso.eliminaNelModello(atteso);
            // Checks the model itself against a formula before the library is judged by it. For n
            // = 5, removing from index 1 takes 2 nodes and removing from index 0 takes 3.
            ASSERT_EQ(attesi, caso.primoTolto == 1 ? n / 2 : (n + 1) / 2);

            // Starts at a value that no count can have, so an unset result cannot pass as zero
            // removals.
            int rimossi = -1;
            const Conteggio c = contaDurante([&] { rimossi = caso.elimina(lista); });

            EXPECT_EQ(rimossi, attesi);
            EXPECT_EQ(valoriDi(lista), atteso);
            EXPECT_EQ(c.allocazioni, 0u);
            EXPECT_EQ(c.liberazioni, static_cast<std::size_t>(rimossi));
            std::vector<const NodoLista*> tenuti;
            for (std::size_t i = 0; i < nodi.size(); ++i) {
                // Keeps the addresses whose parity differs from the removed one. With five nodes
                // and primoTolto 1, those are indices 0, 2 and 4, which the list must still link
                // in that order.
                if (i % 2 != caso.primoTolto) {
                    tenuti.push_back(nodi[i]);
                }
            }
            EXPECT_EQ(nodiDi(lista), tenuti);
            libera(lista);
        }
    }
}

}  // namespace
