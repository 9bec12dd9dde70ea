// The pictures and sentences of the shapes a learner's own nodes make, on
// traces of small programs (forme/*.cpp, traced into forme/*.jsonl): a
// singly linked list of a type with a double and a std::string, a doubly
// linked list in a struct passed by reference, a circular list, a dummy
// head on the stack, a node with two unrelated links, two lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "leggi_traccia.h"
#include "traccia.h"
#include "traccia_pagina.h"
#include "visto.h"

namespace {

// Reads a recorded trace by its bare name, such as "doppia". A function that returns a value
// cannot use ASSERT, so a missing or malformed file fails the test here but still hands back
// whatever was read.
Traccia forma(const std::string& nome) {
    const std::string file = std::string(LISTA_TRACCE_PROVA) + "/forme/" + nome + ".jsonl";
    std::ifstream ingresso(file);
    EXPECT_TRUE(ingresso) << file;
    Traccia traccia;
    std::string errore;
    EXPECT_TRUE(leggiTraccia(ingresso, traccia, errore, file)) << errore;
    return traccia;
}

// Both vectors get one entry for each drawn step, so svg[s] and frasi[s] belong together, and an
// index from passoCon serves for either.
struct Disegnato {
    std::vector<std::string> svg;
    std::vector<std::string> frasi;
};

// The callback ignores its step number: the place in the vectors is the order in which the steps
// are handed over. The tests then use the same index for t.passi.
Disegnato disegna(const Traccia& traccia) {
    Disegnato d;
    disegnaOgniPasso(traccia, 24, false, [&](std::size_t, const PassoDisegnato& uno) {
        d.svg.push_back(uno.svg);
        d.frasi.push_back(testoSemplice(uno.frase));
    });
    return d;
}

// The first step whose sentence holds parte, or the number of steps.
std::size_t passoCon(const Disegnato& d, const std::string& parte) {
    for (std::size_t s = 0; s < d.frasi.size(); ++s) {
        if (d.frasi[s].find(parte) != std::string::npos) {
            return s;
        }
    }
    // ADD_FAILURE does not stop the test, so the caller gets an index past the end and has to
    // check it with ASSERT_LT before it touches svg.
    ADD_FAILURE() << "no sentence says " << parte;
    return d.frasi.size();
}

// The links drawn: "DA.CAMPO>A", and the classes of each.
std::map<std::string, std::vector<std::string>> legamiDi(const Visto& visto) {
    // The classes are the value and not part of the key, so if two groups describe the same link,
    // the later one's classes replace the earlier one's.
    std::map<std::string, std::vector<std::string>> legami;
    for (const Elemento& e : visto.tutti) {
        // A lost link counts as a link too. at() throws when a group of either class lacks one of
        // the three attributes, so a badly marked link fails the test instead of being passed
        // over.
        if (e.nome == "g" && (haClasse(e, "collegamento") || haClasse(e, "collegamento-perso"))) {
            legami[e.attributi.at("data-da") + "." + e.attributi.at("data-campo") + ">" +
                   e.attributi.at("data-a")] = e.classi;
        }
    }
    return legami;
}

// Finds a node's group by id, or gives null when none is drawn. The pointer leads into
// visto.tutti, so visto must outlive it.
const Elemento* nodoVisto(const Visto& visto, const std::string& id) {
    for (const Elemento& e : visto.tutti) {
        if (e.nome == "g" && e.attributi.count("data-tipo") != 0 &&
            e.attributi.at("data-id") == id) {
            return &e;
        }
    }
    return nullptr;
}

// For the bare class lists that legamiDi keeps, where there is no Elemento left to hand to
// haClasse.
bool ha(const std::vector<std::string>& classi, const std::string& classe) {
    return std::find(classi.begin(), classi.end(), classe) != classi.end();
}

// Goes from picture to trace: whatever node or link is drawn must exist in that very step, with
// the same type, member and target. It knows nothing of what the single programs do, so a new
// shape can be covered by adding its name to the list.
TEST(FormeTraccia, EveryNodeAndLinkIsMarkedWithItsTypeAndMember) {
    for (const char* nome :
         {"doppia", "circolare", "testa_finta", "albero", "due_liste", "valori"}) {
        SCOPED_TRACE(nome);
        const Traccia t = forma(nome);
        ASSERT_FALSE(t.tipi.empty());
        const Disegnato d = disegna(t);
        for (std::size_t s = 0; s < t.passi.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            const Visto visto = leggi(d.svg[s]);
            const PerId nodi = perId(t.passi[s]);
            for (const Elemento& e : visto.tutti) {
                if (e.nome == "g" && e.attributi.count("data-tipo") != 0) {
                    const NodoTraccia* nodo = trova(nodi, std::stoul(e.attributi.at("data-id")));
                    ASSERT_NE(nodo, nullptr);
                    EXPECT_EQ(e.attributi.at("data-tipo"), nodo->tipo);
                }
            }
            for (const auto& [legame, classi] : legamiDi(visto)) {
                // Takes the key of legamiDi apart. In "2.prev>1" the dot is at 1 and the > at 6,
                // so the source is 2, the member is the 6 - 1 - 1 = 4 characters from 2, "prev",
                // and the target is 1.
                const std::size_t punto = legame.find('.');
                const NodoTraccia* da = trova(nodi, std::stoul(legame.substr(0, punto)));
                ASSERT_NE(da, nullptr) << legame;
                const std::string campo = legame.substr(punto + 1, legame.find('>') - punto - 1);
                const VariabileTraccia* membro = campoDi(*da, campo);
                ASSERT_NE(membro, nullptr) << legame;
                // Compared as text, since the key holds the target just as it stood in data-a.
                EXPECT_EQ(std::to_string(membro->puntaId), legame.substr(legame.find('>') + 1));
            }
            // Words for every change: a step after a node changed never says
            // that nothing did.
            if (s > 0) {
                const PerId prima = perId(t.passi[s - 1]);
                bool cambiato = false;
                for (const NodoTraccia& nodo : t.passi[s].nodi) {
                    // A node made in this step has no earlier state, so era is null and it does
                    // not count as changed.
                    const NodoTraccia* era = trova(prima, nodo.id);
                    cambiato = cambiato || (era != nullptr && !stessoNodo(nodo, *era));
                }
                if (cambiato) {
                    EXPECT_EQ(d.frasi[s].find("Nothing"), std::string::npos) << d.frasi[s];
                }
            }
        }
    }
}

// Follows one trace through four moments, each found by its sentence: the call by reference, the
// third node linked in, the middle prev overwritten, and the freeing loop moving on to the last
// node.
TEST(FormeTraccia, ADoublyLinkedListHasItsBackLinksAndABrokenOneIsMarked) {
    const Traccia t = forma("doppia");
    const Disegnato d = disegna(t);
    // A DLista& parameter is a reference to main's struct.
    const std::size_t chiamata = passoCon(d, "Call of aggiungi, l bound to l of main");
    ASSERT_LT(chiamata, d.svg.size());
    EXPECT_EQ(leggi(d.svg[chiamata]).riferimenti, (std::set<std::string>{"0:l>main.l"}));
    // Its fields are rows of main's frame, each pointer an arrow.
    const std::size_t piena = passoCon(d, "#2.next now points to #3 (was null)");
    ASSERT_LT(piena, d.svg.size());
    // Taken one step after the sentence, because aggiungi still has l.coda to move once it has
    // written next.
    const Visto tre = leggi(d.svg[piena + 1]);
    // Frame 0 is the running aggiungi, so main's variables are under key 1. The struct gives a row
    // for itself and one for each of its fields.
    EXPECT_EQ(tre.variabili.at("1"), (std::vector<std::string>{"l", "l.testa", "l.coda", "i"}));
    const auto legami = legamiDi(tre);
    for (const char* atteso : {"1.next>2", "2.next>3", "2.prev>1", "3.prev>2"}) {
        ASSERT_EQ(legami.count(atteso), 1u) << atteso;
        // 1.next leads to 2 and 2.prev back to 1, and likewise for 2 and 3, so no link may carry
        // the mark of a disagreement yet.
        EXPECT_FALSE(ha(legami.at(atteso), "incoerente")) << atteso;
    }
    // The back links run under the row, the forward ones across it.
    EXPECT_EQ(tre.posti.at("1").second, tre.posti.at("3").second);
    // #2.prev set to #3: drawn where it points, and marked; the sentence
    // names the member.
    const std::size_t rotto = passoCon(d, "#2.prev now points to #3 (was #1)");
    ASSERT_LT(rotto, d.svg.size());
    const auto dopo = legamiDi(leggi(d.svg[rotto]));
    ASSERT_EQ(dopo.count("2.prev>3"), 1u);
    EXPECT_TRUE(ha(dopo.at("2.prev>3"), "incoerente"));
    // 2.next still leads to 3, so 3.prev agrees with it; the mark belongs to the overwritten link
    // alone.
    EXPECT_FALSE(ha(dopo.at("3.prev>2"), "incoerente"));
    // The list keeps its forward way once the back link is wrong.
    const std::size_t via = passoCon(d, "l.testa now points to #3 (was #2)");
    ASSERT_LT(via, d.svg.size());
    // The list in words is read by position, the third element of the picture, so an element put
    // before it would shift this check.
    EXPECT_NE(leggi(d.svg[via]).tutti.at(2).testo.find("The list from l.testa: 3."),
              std::string::npos);
    // The next step deletes node 2 while the prev of node 3 still holds its address, and the
    // sentence has to say so.
    EXPECT_NE(d.frasi[via + 1].find("#3.prev is left pointing to #2, which is freed"),
              std::string::npos)
        << d.frasi[via + 1];
}

// A ring has no natural end, so the layout has to start from the variable a: nodes 1, 2 and 3
// share a height and go from left to right, and only the closing link runs back.
TEST(FormeTraccia, ACircularListIsARowWhoseLastLinkReturnsToItsFirstNode) {
    const Traccia t = forma("circolare");
    const Disegnato d = disegna(t);
    const std::size_t chiusa = passoCon(d, "#3.next now points to #1 (was null)");
    ASSERT_LT(chiusa, d.svg.size());
    const Visto visto = leggi(d.svg[chiusa]);
    const auto legami = legamiDi(visto);
    EXPECT_EQ(legami.count("3.next>1"), 1u);
    // Looked at in the step that wrote the link, where it has to carry the class of a changed one.
    EXPECT_TRUE(ha(legami.at("3.next>1"), "ricollegato"));
    EXPECT_EQ(visto.posti.at("1").second, visto.posti.at("3").second);
    EXPECT_LT(visto.posti.at("1").first, visto.posti.at("2").first);
    EXPECT_LT(visto.posti.at("2").first, visto.posti.at("3").first);
    EXPECT_NE(visto.tutti.at(2).testo.find("The list from a: 1, 2, 3, and back to the first."),
              std::string::npos)
        << visto.tutti.at(2).testo;
}

// The stack node is numbered like the others, so testa is #1 and the first node from new is #2.
// The step is the loop's first pass, when coda still points to testa, hence a write to #1 through
// coda->next.
TEST(FormeTraccia, ADummyHeadOnTheStackIsANodeThatHeadsItsList) {
    const Traccia t = forma("testa_finta");
    const Disegnato d = disegna(t);
    const std::size_t fatto = passoCon(d, "#1.next now points to #2 (was null)");
    ASSERT_LT(fatto, d.svg.size());
    EXPECT_NE(d.frasi[fatto].find("written through coda->next"), std::string::npos)
        << d.frasi[fatto];
    const Visto visto = leggi(d.svg[fatto]);
    const Elemento* testa = nodoVisto(visto, "1");
    ASSERT_NE(testa, nullptr);
    EXPECT_EQ(testa->attributi.at("data-dove"), "pila");
    // data-indice counts from the dummy head: 0 for testa itself, 1 for the first node after it.
    EXPECT_EQ(testa->attributi.at("data-indice"), "0");
    EXPECT_NE(testa->testo.find("testa"), std::string::npos);
    EXPECT_EQ(nodoVisto(visto, "2")->attributi.at("data-indice"), "1");
}

// Node 3 hangs from both 1.destro and 2.destro, so a layout that allowed a node one incoming link
// would lose an arrow here.
TEST(FormeTraccia, TwoUnrelatedLinksAreEachAnArrowNamedByItsMember) {
    const Traccia t = forma("albero");
    const Disegnato d = disegna(t);
    const std::size_t condiviso = passoCon(d, "#2.destro now points to #3 (was null)");
    ASSERT_LT(condiviso, d.svg.size());
    const Visto visto = leggi(d.svg[condiviso]);
    const auto legami = legamiDi(visto);
    for (const char* atteso : {"1.sinistro>2", "1.destro>3", "2.destro>3"}) {
        EXPECT_EQ(legami.count(atteso), 1u) << atteso;
    }
    // A set, because the same member names come back in node after node; what counts is that no
    // other name appears and none is absent.
    std::set<std::string> nomi;
    for (const Elemento& e : visto.tutti) {
        if (haClasse(e, "nome-campo")) {
            nomi.insert(e.testo);
        }
    }
    EXPECT_EQ(nomi, (std::set<std::string>{"chiave", "sinistro", "destro"}));
    EXPECT_EQ(nodoVisto(visto, "1")->attributi.at("data-valore"), "'m'");
}

TEST(FormeTraccia, TwoListsAreEachLaidOutOnARowOfTheirOwnFromTheirHead) {
    const Traccia t = forma("due_liste");
    const Disegnato d = disegna(t);
    // That program deletes nothing, so its last step shows both lists whole.
    const Visto visto = leggi(d.svg.back());
    // pari: #4 #2; dispari: #3 #1.
    EXPECT_EQ(visto.posti.at("4").first, visto.posti.at("3").first);
    // The two heads start at the same x, and pari, declared first, has the upper row.
    EXPECT_LT(visto.posti.at("4").second, visto.posti.at("3").second);
    EXPECT_EQ(visto.posti.at("4").second, visto.posti.at("2").second);
    EXPECT_EQ(visto.posti.at("3").second, visto.posti.at("1").second);
}

// A long string has to arrive uncut in three places: the sentence, the node's data-valore and a
// title element.
TEST(FormeTraccia, EveryValueIsShownWholeOrOnDemandAndTheJsonHasItWhole) {
    const Traccia t = forma("valori");
    const Disegnato d = disegna(t);
    const std::string lungo = "\"a very long name that goes on and on\"";
    const std::size_t fatto = passoCon(d, "made #2 (peso 1, nome " + lungo + ")");
    ASSERT_LT(fatto, d.svg.size());
    const Visto visto = leggi(d.svg[fatto]);
    const Elemento* due = nodoVisto(visto, "2");
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->attributi.at("data-valore"), "peso 1; nome " + lungo);
    EXPECT_EQ(due->attributi.at("tabindex"), "0");  // its title on focus too
    bool conTitolo = false;
    for (const Elemento& e : visto.tutti) {
        conTitolo = conTitolo || (e.nome == "title" && e.testo == "nome = " + lungo);
        // The ellipsis that a shortened text would show may not occur in any element.
        EXPECT_EQ(e.testo.find("\xE2\x80\xA6"), std::string::npos) << e.testo;
    }
    EXPECT_TRUE(conTitolo);
    EXPECT_EQ(nodoVisto(visto, "1")->attributi.at("data-valore"), "peso 2.5; nome \"ciao\"");
    // The page lists the node type, its members in order.
    std::ostringstream pagina;
    // The page is written from the trace itself, not from the pictures in d, so this checks the
    // type list separately.
    scriviPaginaTraccia(pagina, t, 24);
    EXPECT_NE(pagina.str().find("<li><code>Nodo</code>: <code>double peso</code>, "
                                "<code>std::string nome</code>, <code>Nodo * next</code> "
                                "(link)</li>"),
              std::string::npos);
}

// Gathers all the traces first, so that the recorded shapes and the two older files one directory
// up go through the same loop. Crossings are reported without stopping, so one run names each of
// them with its step.
TEST(FormeTraccia, NoArrowRunsThroughANodesBox) {
    std::vector<std::pair<std::string, Traccia>> tracce;
    for (const char* nome :
         {"doppia", "circolare", "testa_finta", "albero", "due_liste", "valori"}) {
        tracce.emplace_back(nome, forma(nome));
    }
    for (const char* nome : {"ribalta.jsonl", "nullo.jsonl"}) {
        std::ifstream ingresso(std::string(LISTA_TRACCE_PROVA) + "/" + nome);
        Traccia t;
        std::string errore;
        // ASSERT can be used here, since a test body returns nothing; a trace that cannot be read
        // ends the test before anything is drawn.
        ASSERT_TRUE(leggiTraccia(ingresso, t, errore)) << errore;
        tracce.emplace_back(nome, t);
    }
    for (const auto& [nome, t] : tracce) {
        const Disegnato d = disegna(t);
        for (std::size_t s = 0; s < d.svg.size(); ++s) {
            for (const std::string& sbaglio : attraversamenti(leggi(d.svg[s]))) {
                ADD_FAILURE() << nome << " step " << s << ": " << sbaglio;
            }
        }
    }
}

}  // namespace
