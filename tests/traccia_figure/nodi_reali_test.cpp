// The pages of real traces of learner programs with their own node types
// (tests/traccia/nodi/*.cpp), traced with ListaTraccia: each read back and
// drawn, every node marked with its type, every link with its member,
// every change said, no arrow through a box, the node types on the page
// and only the marks it uses in its legend, and what each program is known
// to do said in its words.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "leggi_traccia.h"
#include "traccia.h"
#include "traccia_pagina.h"
#include "visto.h"

namespace {

// These three are set by main from the command line before any test runs, and corsa builds its
// commands from them.
std::string tracciatore;
std::filesystem::path sorgenti;  // tests/traccia/nodi
// Each run leaves its .jsonl, .html, .out and .err here under the program's name, next to the
// sources that main writes.
std::filesystem::path lavoro;

// What one traced program gave, filled by corsa. svg and frasi have an entry for each step of
// traccia.passi, at the same index; riepilogo stays empty when the trace has no end record.
struct Corsa {
    Traccia traccia;
    std::vector<std::string> svg;
    std::vector<std::string> frasi;
    std::string riepilogo;
    std::string pagina;
};

// Traces nome.cpp with ListaTraccia, once, and reads its JSON and its page.
const Corsa& corsa(const std::string& nome) {
    // The cache lets several tests share one run of the tracer. A std::map keeps its elements in
    // place as others are added, and the references returned here depend on that.
    static std::map<std::string, Corsa> fatte;
    const auto trovata = fatte.find(nome);
    if (trovata != fatte.end()) {
        return trovata->second;
    }
    // The entry exists before the run does, so a failed run is cached too: the first test to ask
    // reports the failure, and later ones get the same incomplete data without a second attempt.
    Corsa& c = fatte[nome];
    // The source comes from sorgenti when it is there, otherwise from lavoro, which is how
    // celle.cpp is found. After the cd, relative paths start from lavoro, so tracciatore and
    // sorgenti have to be given as absolute paths.
    const std::string comando =
        "cd '" + lavoro.string() + "' && '" + tracciatore + "' --json " + nome + ".jsonl --html " +
        nome + ".html '" +
        (std::filesystem::exists(sorgenti / (nome + ".cpp")) ? sorgenti / (nome + ".cpp")
                                                             : lavoro / (nome + ".cpp"))
            .string() +
        "' >" + nome + ".out 2>" + nome + ".err";
    const int stato = std::system(comando.c_str());  // NOLINT(cert-env33-c): a test's own command
    // Asks that the command ended by exiting and not by a signal. The exit code is not looked at;
    // a run that wrote no usable trace shows in the reading below.
    EXPECT_TRUE(WIFEXITED(stato)) << nome;
    std::ifstream ingresso(lavoro / (nome + ".jsonl"));
    std::string errore;
    EXPECT_TRUE(leggiTraccia(ingresso, c.traccia, errore, nome)) << errore;
    std::ifstream pagina(lavoro / (nome + ".html"));
    c.pagina.assign(std::istreambuf_iterator<char>(pagina), std::istreambuf_iterator<char>());
    DisegnoTraccia disegno;
    MisureTraccia misure;
    // A pass of its own over all the steps, since iniziaDisegno needs the finished measures before
    // the first step is drawn.
    for (const PassoTraccia& passo : c.traccia.passi) {
        misuraPasso(misure, passo);
    }
    iniziaDisegno(disegno, c.traccia, misure, 24, false);
    for (const PassoTraccia& passo : c.traccia.passi) {
        // The drawing gets a copy, so c.traccia keeps the steps as they were read, for the tests
        // to hold the pictures against.
        PassoTraccia copia = passo;
        const PassoDisegnato uno = disegnaPassoSeguente(disegno, copia);
        c.svg.push_back(uno.svg);
        // Both parts of the sentence are joined, so detto finds a phrase in either, and a check
        // that something is not said covers both.
        c.frasi.push_back(testoSemplice(uno.frase) + " " + testoSemplice(uno.piegata));
    }
    if (c.traccia.conFine) {
        // Made from the same disegno that went through all the steps, so it has to come after the
        // loop.
        c.riepilogo = testoSemplice(riepilogoTraccia(disegno, c.traccia.fine));
    }
    return c;
}

// Any step will do, and no failure is reported here; that is left to the caller's EXPECT_TRUE.
bool detto(const Corsa& c, const std::string& parte) {
    for (const std::string& frase : c.frasi) {
        if (frase.find(parte) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// File names without .cpp, as corsa wants them. celle is not among them: it has a test of its own.
const char* const programmi[] = {"proprio",   "valori",     "doppia",
                                 "circolare", "sentinella", "due_collegamenti",
                                 "due_liste", "perdita",    "fissi"};

// Knows nothing of the single programs: it holds each picture, sentence and page against the trace
// it came from, so a program is added by naming it in programmi.
TEST(NodiReali, EveryPictureMarksItsNodesAndLinksAndEveryChangeIsSaid) {
    for (const char* nome : programmi) {
        SCOPED_TRACE(nome);
        const Corsa& c = corsa(nome);
        // Without steps the loop below would check nothing and pass. A failed ASSERT leaves the
        // whole test, so the programs after this one are not checked in that run.
        ASSERT_FALSE(c.traccia.passi.empty());
        ASSERT_FALSE(c.traccia.tipi.empty());
        for (std::size_t s = 0; s < c.svg.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            const Visto visto = leggi(c.svg[s]);
            const PerId nodi = perId(c.traccia.passi[s]);
            for (const Elemento& e : visto.tutti) {
                if (e.nome != "g") {
                    continue;
                }
                if (e.attributi.count("data-tipo") != 0) {
                    const NodoTraccia* nodo = trova(nodi, std::stoul(e.attributi.at("data-id")));
                    ASSERT_NE(nodo, nullptr);
                    EXPECT_EQ(e.attributi.at("data-tipo"), nodo->tipo);
                }
                // The group names its source, member and target; the member's puntaId in the trace
                // decides whether the target is right, and it is turned into text because
                // attributes are strings.
                if (haClasse(e, "collegamento") || haClasse(e, "collegamento-perso")) {
                    const NodoTraccia* da = trova(nodi, std::stoul(e.attributi.at("data-da")));
                    ASSERT_NE(da, nullptr);
                    const VariabileTraccia* campo = campoDi(*da, e.attributi.at("data-campo"));
                    ASSERT_NE(campo, nullptr) << e.attributi.at("data-campo");
                    EXPECT_EQ(std::to_string(campo->puntaId), e.attributi.at("data-a"));
                }
                // No text cut with an ellipsis.
                EXPECT_EQ(e.testo.find("\xE2\x80\xA6"), std::string::npos) << e.testo;
            }
            for (const std::string& sbaglio : attraversamenti(visto)) {
                ADD_FAILURE() << sbaglio;
            }
            if (s > 0) {
                const PerId prima = perId(c.traccia.passi[s - 1]);
                bool cambiato = false;
                // Only a node that was already there in the step before can count as changed; for
                // a new one era is null.
                for (const NodoTraccia& nodo : c.traccia.passi[s].nodi) {
                    const NodoTraccia* era = trova(prima, nodo.id);
                    cambiato = cambiato || (era != nullptr && !stessoNodo(nodo, *era));
                }
                if (cambiato) {
                    EXPECT_EQ(c.frasi[s].find("Nothing in the list"), std::string::npos)
                        << c.frasi[s];
                }
            }
        }
        // The page lists the program's node types, their members in order;
        // the library's NodoLista only for the programs that use the library.
        const bool conLibreria =
            std::string(nome) == "due_liste" || std::string(nome) == "sentinella";
        for (const TipoNodo& tipo : c.traccia.tipi) {
            // Both sides are truth values, so this checks presence and absence at once. In
            // due_liste both Nodo and NodoLista must be listed; in proprio Nodo must be, while a
            // NodoLista among the types must not.
            EXPECT_EQ(c.pagina.find("<li><code>" + tipo.nome + "</code>:") != std::string::npos,
                      tipo.nome != "NodoLista" || conLibreria)
                << tipo.nome;
        }
        // The legend names a node's link whatever the type calls it.
        EXPECT_NE(c.pagina.find("its value, then its link"), std::string::npos);
        // succ is the link's name in the library's NodoLista, and would be wrong in the legend of
        // a program whose link is called next.
        EXPECT_EQ(c.pagina.find("then succ"), std::string::npos);
        // Keeps the page's growth linear in the steps: with 50 steps it may have 4096 * 50 +
        // 200000 = 404800 bytes.
        EXPECT_LE(c.pagina.size(), 4096 * c.traccia.passi.size() + 200000);
    }
}

// Here the programs' own behaviour is known beforehand. The phrases of a case are looked for one
// by one, so they may fall at different steps and their order is not checked.
TEST(NodiReali, EachProgramIsSaidInItsMembersOwnNames) {
    struct Caso {
        const char* nome;
        std::vector<std::string> frasi;  // each said at some step
        std::string riepilogo;           // in the summary, when not empty
    };
    // The summary of perdita names where its new and its head = nullptr stand in the source, so
    // moving that code up or down breaks the case. The lost node is #3 because the last one pushed
    // was the head.
    const Caso casi[] = {
        {"proprio", {"now points to", ".next now points to"}, "every node was freed"},
        {"doppia",
         {".next now points to #2 (was null)", "l bound to l of main"},
         "every node was freed"},
        {"circolare", {"#1.next now points to #1 (was"}, "every node was freed"},
        {"due_collegamenti", {"#1.amico now points to #3 (was null)"}, "every node was freed"},
        {"perdita", {"lost"}, "#3 (value 3) was lost at line 12, never freed: made at line 10"},
        {"valori", {"nome"}, ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const Corsa& c = corsa(caso.nome);
        for (const std::string& frase : caso.frasi) {
            EXPECT_TRUE(detto(c, frase)) << frase;
        }
        // valori leaves this empty, so nothing is asked of its summary.
        if (!caso.riepilogo.empty()) {
            EXPECT_NE(c.riepilogo.find(caso.riepilogo), std::string::npos) << c.riepilogo;
        }
    }
}

// fissi has a global node, sentinella, and a local array of nodes, so both places have to turn up
// in one program. They are gathered over all the steps, since a node need not be in every picture.
TEST(NodiReali, NodesOnTheStackOrGlobalSayWhereTheyLive) {
    const Corsa& fissi = corsa("fissi");
    std::set<std::string> dove;
    for (const std::string& svg : fissi.svg) {
        for (const Elemento& e : leggi(svg).tutti) {
            if (e.attributi.count("data-dove") != 0) {
                dove.insert(e.attributi.at("data-dove"));
            }
        }
    }
    EXPECT_EQ(dove.count("pila"), 1u);
    EXPECT_EQ(dove.count("globale"), 1u);
    EXPECT_NE(fissi.pagina.find("a node that is a global variable"), std::string::npos);
    const Corsa& sentinella = corsa("sentinella");
    // The dummy head in sentinella is a local of fondi and exists only during that call, so one
    // step that shows it is enough.
    bool inPila = false;
    for (const std::string& svg : sentinella.svg) {
        inPila = inPila || svg.find("data-dove=\"pila\"") != std::string::npos;
    }
    EXPECT_TRUE(inPila);
}

// Runs celle.cpp, which main writes. Adding 2 makes inCoda call itself with l->next, so l is bound
// to #1.next. Then c starts at &head and moves on to the next of node 1 and of node 2, where it
// finds null and stores node 3 through *c.
TEST(NodiReali, AReferenceToALinkAndAPointerToOneAreArrowsIntoItsCell) {
    const Corsa& c = corsa("celle");
    std::set<std::string> riferimenti;
    std::set<std::string> celle;
    for (const std::string& svg : c.svg) {
        for (const Elemento& e : leggi(svg).tutti) {
            if (e.nome == "g" && haClasse(e, "riferimento")) {
                riferimenti.insert(e.attributi.at("data-a"));
            }
            if (e.nome == "g" && haClasse(e, "puntatore") && haClasse(e, "cella")) {
                celle.insert(e.attributi.at("data-a"));
            }
        }
    }
    EXPECT_EQ(riferimenti.count("1.next"), 1u);
    EXPECT_EQ(celle.count("main.head"), 1u);
    EXPECT_EQ(celle.count("2.next"), 1u);
    EXPECT_TRUE(detto(c, "l bound to #1.next"));
    EXPECT_TRUE(detto(c, "#2.next now points to #3 (was null), written through *c"));
}

}  // namespace

// Takes the tracer, the directory of sources and a working directory. The exit code is 2 for a
// wrong call, 77 when tracing is not possible here, and otherwise the result of the tests.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv, so what is left is the program
    // name and the three paths.
    if (argc != 4) {
        std::cerr << "usage: nodi_reali_test LISTATRACCIA NODI_DIR WORKDIR\n";
        return 2;
    }
    tracciatore = argv[1];
    sorgenti = argv[2];
    lavoro = argv[3];
    // Has to come before the sources are written below and before any command changes into this
    // directory.
    std::filesystem::create_directories(lavoro);
    std::ofstream(lavoro / "costruisci.cpp") << "#include \"lista.h\"\n"
                                                "NodoLista* costruisci(int da, int a) {\n"
                                                "    if (da > a) {\n"
                                                "        return nullptr;\n"
                                                "    }\n"
                                                "    NodoLista* resto = costruisci(da + 1, a);\n"
                                                "    return new NodoLista{da, resto};\n"
                                                "}\n"
                                                "int main() {\n"
                                                "    NodoLista* lista = costruisci(1, 10);\n"
                                                "    ribaltaIterativo(lista);\n"
                                                "    while (lista != nullptr) {\n"
                                                "        DelTesta(lista);\n"
                                                "    }\n"
                                                "    return 0;\n"
                                                "}\n";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the tracer reads it.
    std::ofstream(lavoro / "celle.cpp") << "struct Nodo {\n"
                                           "    int val;\n"
                                           "    Nodo* next;\n"
                                           "};\n"
                                           "void inCoda(Nodo*& l, int v) {\n"
                                           "    if (l == nullptr) {\n"
                                           "        l = new Nodo{v, nullptr};\n"
                                           "        return;\n"
                                           "    }\n"
                                           "    inCoda(l->next, v);\n"
                                           "}\n"
                                           "int main() {\n"
                                           "    Nodo* head = nullptr;\n"
                                           "    inCoda(head, 1);\n"
                                           "    inCoda(head, 2);\n"
                                           "    Nodo** c = &head;\n"
                                           "    while (*c != nullptr) {\n"
                                           "        c = &(*c)->next;\n"
                                           "    }\n"
                                           "    *c = new Nodo{3, nullptr};\n"
                                           "    while (head != nullptr) {\n"
                                           "        Nodo* via = head;\n"
                                           "        head = head->next;\n"
                                           "        delete via;\n"
                                           "    }\n"
                                           "    return 0;\n"
                                           "}\n";
    // A first program tells whether gdb may trace here.
    const std::string prova = "cd '" + lavoro.string() + "' && '" + tracciatore +
                              "' --json prova.jsonl '" + (sorgenti / "perdita.cpp").string() +
                              "' >prova.out 2>prova.err";
    // The trial run writes under the name prova, apart from the perdita files that corsa makes
    // later.
    const int stato = std::system(prova.c_str());  // NOLINT(cert-env33-c): a test's own command
    std::ifstream errori(lavoro / "prova.err");
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string messaggi((std::istreambuf_iterator<char>(errori)),
                               std::istreambuf_iterator<char>());
    // Skips only when the tracer itself gave up with 2 and its messages speak of ptrace or gdb.
    // Any other failure goes on to the tests, so that it is not hidden as a skip.
    if (WIFEXITED(stato) && WEXITSTATUS(stato) == 2 &&
        (messaggi.find("ptrace") != std::string::npos ||
         messaggi.find("gdb") != std::string::npos)) {
        std::cout << "skipped: ListaTraccia cannot trace here: " << messaggi;
        // Differs from the 0 and 1 of RUN_ALL_TESTS, so whoever started the program can tell a
        // skip from a pass or a failure.
        return 77;
    }
    return RUN_ALL_TESTS();
}
