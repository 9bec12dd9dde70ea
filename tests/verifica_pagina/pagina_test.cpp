// The pieces of ListaVerifica's page and summary that a mistake would make
// wrong without the browser noticing: the verdict lines as the check prints
// them, the CSV's quoting, the program of a case, and the cut of a trace to
// the learner's call; the kernel's limits of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

#include "classe.h"
#include "isolamento.h"
#include "pagina_verifica.h"
#include "traccia_caso.h"

namespace {

using nlohmann::json;

// A wrong verdict in which only the function's name and its counterexample vary. The file and the
// line are fixed, which is why the expected lines built from it start with mio.cpp:3.
json sbagliata(const std::string& nome, const json& caso) {
    return {{"nome", nome},         {"file", "mio.cpp"}, {"riga", 3},
            {"esito", "sbagliata"}, {"casi", 5},         {"controesempio", caso}};
}

// One side of a counterexample, used for both atteso and ottenuto. The defaults stand for a
// function that hands back no value, returns nothing and touches no memory, so a row spells out
// only what matters to it. An empty list has to be passed as json::array(), because empty braces
// would make a JSON null.
json risultato(const json& lista, const json& valore = nullptr, const json& ritorna = nullptr,
               int allocati = 0, int liberati = 0) {
    return {{"lista", lista},
            {"valore", valore},
            {"ritorna", ritorna},
            {"allocati", allocati},
            {"liberati", liberati}};
}

// Compares whole lines, so a changed space or word fails. The rows go through the kinds of
// difference a case can have: the list, valore, the returned value, memory, a crash and a call
// that does not return. The last row is a right verdict, which has a count of cases in place of a
// counterexample.
TEST(PaginaVerifica, TheVerdictLineIsTheOneTheCheckPrints) {
    // In the cycle row ottenuto holds just 1 and 2, and in the row with the foreign link it equals
    // atteso, so the "..." and the "?" can come only from motivo. Three rows have a null ottenuto,
    // as there is no result to show, and their line ends with what happened instead. EstrPos and
    // EstrCoda print valore by name and add its starting value after "with", while InsPos and
    // esiste print the number itself. A null riga drops the line number from the prefix.
    const struct {
        json funzione;
        const char* riga;
    } casi[] = {
        {sbagliata("InsPos", {{"lista", {1}},
                              {"argomenti", {{"valore", 0}, {"pos", 1}}},
                              {"atteso", risultato({1, 0}, nullptr, nullptr, 1)},
                              {"ottenuto", risultato({0, 1}, nullptr, nullptr, 1)},
                              {"tipo", "lista"},
                              {"motivo", "the values differ"}}),
         "mio.cpp:3: InsPos is wrong: InsPos(lista, 0, 1) on [1] gave [0 1], expected [1 0]"},
        {sbagliata("EstrPos", {{"lista", {4}},
                               {"argomenti", {{"valore", 0}, {"pos", 1}}},
                               {"atteso", risultato({4}, 0)},
                               {"ottenuto", risultato({4}, 4)},
                               {"tipo", "valore"},
                               {"motivo", "valore differs"}}),
         "mio.cpp:3: EstrPos is wrong: EstrPos(lista, valore, 1) on [4] with valore 0 gave "
         "valore 4, expected valore 0"},
        {sbagliata("esiste", {{"lista", {3}},
                              {"argomenti", {{"valore", 3}}},
                              {"atteso", risultato({3}, 3, true)},
                              {"ottenuto", risultato({3}, 3, false)},
                              {"tipo", "ritorna"},
                              {"motivo", "it returned the wrong value"}}),
         "mio.cpp:3: esiste is wrong: esiste(lista, 3) on [3] returned false, expected true"},
        {sbagliata("ribaltaRicorsivo", {{"lista", {1, 2}},
                                        {"argomenti", json::object()},
                                        {"atteso", risultato({2, 1}, nullptr, "lista")},
                                        {"ottenuto", risultato({2, 1}, nullptr, "altro")},
                                        {"tipo", "ritorna"},
                                        {"motivo", "it returned another reference"}}),
         "mio.cpp:3: ribaltaRicorsivo is wrong: ribaltaRicorsivo(lista) on [1 2] returned "
         "another reference, expected the reference it was given"},
        {sbagliata("ribaltaRicorsivo", {{"lista", {0, 0, 0}},
                                        {"argomenti", {{"lista", "lista->succ"}}},
                                        {"atteso", risultato({0, 0, 0}, nullptr, "lista")},
                                        {"ottenuto", risultato({0, 0}, nullptr, "lista")},
                                        {"tipo", "lista"},
                                        {"motivo", "the values differ"}}),
         "mio.cpp:3: ribaltaRicorsivo is wrong: ribaltaRicorsivo(lista->succ) on [0 0 0] gave "
         "[0 0], expected [0 0 0]"},
        {sbagliata("DelPos", {{"lista", {7}},
                              {"argomenti", {{"pos", 0}}},
                              {"atteso", risultato(json::array(), nullptr, nullptr, 0, 1)},
                              {"ottenuto", risultato(json::array(), nullptr, nullptr, 0, 0)},
                              {"tipo", "memoria"},
                              {"motivo", "a node leaked"}}),
         "mio.cpp:3: DelPos is wrong: DelPos(lista, 0) on [7] gave [] allocating 0 and freeing "
         "0, expected [] allocating 0 and freeing 1"},
        {sbagliata("ribaltaIterativo", {{"lista", {1, 2}},
                                        {"argomenti", json::object()},
                                        {"atteso", risultato({2, 1})},
                                        {"ottenuto", risultato({1, 2})},
                                        {"tipo", "lista"},
                                        {"motivo", "the list has a cycle: node 2 links back"}}),
         "mio.cpp:3: ribaltaIterativo is wrong: ribaltaIterativo(lista) on [1 2] gave [1 2 ...], "
         "expected [2 1]"},
        {sbagliata("eliminaElemPostoPari", {{"lista", {1, 2}},
                                            {"argomenti", json::object()},
                                            {"atteso", risultato({1}, nullptr, 1, 0, 1)},
                                            {"ottenuto", risultato({1}, nullptr, 0, 0, 1)},
                                            {"tipo", "ritorna"},
                                            {"motivo", "it returned the wrong count"}}),
         "mio.cpp:3: eliminaElemPostoPari is wrong: eliminaElemPostoPari(lista) on [1 2] "
         "returned 0, expected 1"},
        {sbagliata("InsCoda", {{"lista", json::array()},
                               {"argomenti", {{"valore", 0}}},
                               {"atteso", risultato({0}, nullptr, nullptr, 1, 0)},
                               {"ottenuto", nullptr},
                               {"tipo", "memoria"},
                               {"motivo", "it asked for more than 256 blocks"}}),
         "mio.cpp:3: InsCoda is wrong: InsCoda(lista, 0) on [] ran out of memory"},
        {sbagliata("InsCoda", {{"lista", {1}},
                               {"argomenti", {{"valore", 2}}},
                               {"atteso", risultato({1, 2}, nullptr, nullptr, 1)},
                               {"ottenuto", risultato({1, 2}, nullptr, nullptr, 1)},
                               {"tipo", "lista"},
                               {"motivo",
                                "node 2 links to something that is not one of the "
                                "list's nodes"}}),
         "mio.cpp:3: InsCoda is wrong: InsCoda(lista, 2) on [1] gave [1 2 ?], expected [1 2]"},
        {sbagliata("DelCoda", {{"lista", {0}},
                               {"argomenti", json::object()},
                               {"atteso", risultato(json::array(), nullptr, nullptr, 0, 1)},
                               {"ottenuto", nullptr},
                               {"tipo", "crash"},
                               {"motivo", "it crashed"}}),
         "mio.cpp:3: DelCoda is wrong: DelCoda(lista) on [0] crashed"},
        {sbagliata("EstrCoda", {{"lista", {0}},
                                {"argomenti", {{"valore", 0}}},
                                {"atteso", risultato({0}, 0)},
                                {"ottenuto", nullptr},
                                {"tipo", "tempo"},
                                {"motivo", "it did not return"}}),
         "mio.cpp:3: EstrCoda is wrong: EstrCoda(lista, valore) on [0] with valore 0 did not "
         "return"},
        {{{"nome", "InsTesta"},
          {"file", "a.cpp"},
          {"riga", nullptr},
          {"esito", "giusta"},
          {"casi", 9}},
         "a.cpp: InsTesta is right (9 cases)"},
    };
    // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
    for (const auto& caso : casi) {
        EXPECT_EQ(rigaVerdetto(caso.funzione), caso.riga);
    }
}

// A comma, a double quote, a line feed, a carriage return or a leading space puts the field in
// quotes; colons and inner spaces do not. Quotes inside are doubled as well: say "hi" has 8
// characters and becomes 12, two for the doubled quotes and two for the outer pair.
TEST(PaginaVerifica, CsvFieldsAreQuotedAsRfc4180Has) {
    const struct {
        const char* testo;
        const char* campo;
    } casi[] = {
        {"", ""},
        {"right", "right"},
        {"rossi, mario", "\"rossi, mario\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" spaced", "\" spaced\""},
        {"mio.cpp:3: InsPos", "mio.cpp:3: InsPos"},
    };
    for (const auto& caso : casi) {
        // The input is added to the message because the rows have no names to tell them apart.
        EXPECT_EQ(campoCsv(caso.testo), caso.campo) << caso.testo;
    }
}

TEST(PaginaVerifica, TheCaseProgramBuildsTheListAndCallsOnce) {
    const json funzione = sbagliata("EstrPos", {{"lista", {-2147483647 - 1, 5}},
                                                {"argomenti", {{"valore", 2147483647}, {"pos", 1}}},
                                                {"atteso", risultato({1})},
                                                {"ottenuto", risultato({1})},
                                                {"tipo", "valore"},
                                                {"motivo", ""}});
    const std::string programma = programmaCaso(funzione);
    // Built from the head, so that the trace numbers the head #1.
    const std::size_t testa =
        programma.find("NodoLista* lista = new NodoLista{-2147483647 - 1, nullptr};");
    const std::size_t coda = programma.find("ultimo = ultimo->succ = new NodoLista{5, nullptr};");
    ASSERT_NE(coda, std::string::npos) << programma;
    ASSERT_NE(testa, std::string::npos) << programma;
    EXPECT_LT(testa, coda);
    EXPECT_NE(programma.find("int valore = 2147483647;"), std::string::npos) << programma;
    EXPECT_NE(programma.find("    EstrPos(lista, valore, 1);\n"), std::string::npos) << programma;
    // The one node the call left is freed by the case's own end.
    EXPECT_NE(programma.find("for (int i = 0; i < 1; ++i) {"), std::string::npos) << programma;
}

TEST(PaginaVerifica, TheCaseProgramCallsOnTheLinkOfTheCase) {
    // The argument named lista says which link the call gets. With lista->succ on [1 2 3] the
    // first node stays where it is and the rest is reversed, which is why atteso is [1 3 2].
    const json funzione = sbagliata("ribaltaRicorsivo", {{"lista", {1, 2, 3}},
                                                         {"argomenti", {{"lista", "lista->succ"}}},
                                                         {"atteso", risultato({1, 3, 2})},
                                                         {"ottenuto", risultato({1, 2})},
                                                         {"tipo", "lista"},
                                                         {"motivo", ""}});
    const std::string programma = programmaCaso(funzione);
    // The indent and the line's end are part of the search, so the call must be a statement alone
    // on its line, with the link as its one argument.
    EXPECT_NE(programma.find("    ribaltaRicorsivo(lista->succ);\n"), std::string::npos)
        << programma;
}

// The SVG of the page's figure of class figura ("atteso", "ottenuto"),
// drawn from nodes; empty when it is not.
std::string disegnoDi(const std::string& pagina, const std::string& figura) {
    const std::size_t inizio = pagina.find("<figure class=\"" + figura + "\">");
    const std::size_t fine = pagina.find("</figure>", inizio);
    const std::size_t rimasti = pagina.find("<div class=\"figura rimasti\"", inizio);
    if (inizio == std::string::npos || rimasti == std::string::npos || rimasti > fine) {
        return {};
    }
    const std::size_t svg = pagina.find("<svg", rimasti);
    return pagina.substr(svg, pagina.find("</svg>", svg) + 6 - svg);
}

// For each of the functions, a call that left what its contract says (and
// returned something else, so that it is wrong): Expected, drawn from the
// nodes the contract leaves, is Obtained's picture to the byte, but for the
// word that names it. Written out by hand from lista.h, numbered as the
// check numbers nodes: #1 the case's head, #2 the next, a new node after;
// each node [id, valore, stato, succ], as the result records it.
TEST(PaginaVerifica, ExpectedIsDrawnFromNodesAsObtainedIs) {
    const struct {
        const char* nome;
        const char* caso;
    } casi[] = {
        // InitLista forgets the nodes: lost, not freed.
        {"InitLista", R"({"lista":[1,2],"atteso":[[],null,null,0,0],"testa":null,
                          "nodi":[[1,1,"perso",2],[2,2,"perso",null]]})"},
        {"InsTesta", R"({"lista":[1],"argomenti":{"valore":5},"atteso":[[5,1],null,null,1,0],
                         "testa":2,"nodi":[[2,5,"collegato",1],[1,1,"collegato",null]]})"},
        {"InsCoda", R"({"lista":[1],"argomenti":{"valore":5},"atteso":[[1,5],null,null,1,0],
                        "testa":1,"nodi":[[1,1,"collegato",2],[2,5,"collegato",null]]})"},
        {"InsPos", R"({"lista":[1,2],"argomenti":{"valore":5,"pos":1},
                       "atteso":[[1,5,2],null,null,1,0],"testa":1,
                       "nodi":[[1,1,"collegato",3],[3,5,"collegato",2],[2,2,"collegato",null]]})"},
        {"EstrTesta", R"({"lista":[1,2],"argomenti":{"valore":0},"atteso":[[1,2],1,null,0,0],
                          "testa":1,"nodi":[[1,1,"collegato",2],[2,2,"collegato",null]]})"},
        {"EstrCoda", R"({"lista":[1,2],"argomenti":{"valore":0},"atteso":[[1,2],2,null,0,0],
                         "testa":1,"nodi":[[1,1,"collegato",2],[2,2,"collegato",null]]})"},
        {"EstrPos", R"({"lista":[1,2],"argomenti":{"valore":0,"pos":1},
                        "atteso":[[1,2],2,null,0,0],
                        "testa":1,"nodi":[[1,1,"collegato",2],[2,2,"collegato",null]]})"},
        {"DelTesta", R"({"lista":[1,2],"atteso":[[2],null,null,0,1],
                         "testa":2,"nodi":[[2,2,"collegato",null],[1,1,"liberato"]]})"},
        {"DelCoda", R"({"lista":[1,2],"atteso":[[1],null,null,0,1],
                        "testa":1,"nodi":[[1,1,"collegato",null],[2,2,"liberato"]]})"},
        {"DelPos", R"({"lista":[1,2,3],"argomenti":{"pos":1},"atteso":[[1,3],null,null,0,1],
                       "testa":1,
                       "nodi":[[1,1,"collegato",3],[3,3,"collegato",null],[2,2,"liberato"]]})"},
        {"ribaltaIterativo",
         R"({"lista":[1,2,3],"atteso":[[3,2,1],null,null,0,0],"testa":3,
             "nodi":[[3,3,"collegato",2],[2,2,"collegato",1],[1,1,"collegato",null]]})"},
        // On the head's succ: #1 stays, the rest reversed behind it.
        {"ribaltaRicorsivo",
         R"({"lista":[1,2,3],"argomenti":{"lista":"lista->succ"},
             "atteso":[[1,3,2],null,"lista",0,0],"testa":1,
             "nodi":[[1,1,"collegato",3],[3,3,"collegato",2],[2,2,"collegato",null]]})"},
        {"esiste", R"({"lista":[1,2],"argomenti":{"valore":2},"atteso":[[1,2],2,true,0,0],
                       "testa":1,"nodi":[[1,1,"collegato",2],[2,2,"collegato",null]]})"},
        {"eliminaElemPostoDispari",
         R"({"lista":[1,2,3],"atteso":[[1,3],null,1,0,1],"testa":1,
             "nodi":[[1,1,"collegato",3],[3,3,"collegato",null],[2,2,"liberato"]]})"},
        {"eliminaElemPostoPari",
         R"({"lista":[1,2,3],"atteso":[[2],null,2,0,2],"testa":2,
             "nodi":[[2,2,"collegato",null],[1,1,"liberato"],[3,3,"liberato"]]})"},
    };
    std::set<std::string> nomi;
    for (const auto& riga : casi) {
        nomi.insert(riga.nome);
        const json caso = json::parse(riga.caso);
        const json& a = caso["atteso"];
        const json atteso = risultato(a[0], a[1], a[2], a[3], a[4]);
        json ottenuto = atteso;
        ottenuto["testa"] = caso["testa"];
        ottenuto["nodi"] = json::array();
        for (const json& n : caso["nodi"]) {
            json nodo = {{"id", n[0]}, {"valore", n[1]}, {"stato", n[2]}};
            if (n.size() > 3) {
                nodo["succ"] = n[3];
            }
            ottenuto["nodi"].push_back(nodo);
        }
        const json funzione =
            sbagliata(riga.nome, {{"lista", caso["lista"]},
                                  {"argomenti", caso.value("argomenti", json::object())},
                                  {"atteso", atteso},
                                  {"ottenuto", ottenuto},
                                  {"tipo", "ritorna"},
                                  {"motivo", "it returned something else"}});
        std::ostringstream pagina;
        scriviPaginaVerifica(pagina,
                             {{"verifica", 1}, {"casi", 5}, {"seme", 1}, {"funzioni", {funzione}}},
                             "mio.cpp", {}, "no gdb");
        std::string disegnoAtteso = disegnoDi(pagina.str(), "atteso");
        const std::string disegnoOttenuto = disegnoDi(pagina.str(), "ottenuto");
        ASSERT_FALSE(disegnoAtteso.empty()) << riga.nome << ": Expected is not drawn from nodes";
        ASSERT_FALSE(disegnoOttenuto.empty()) << riga.nome;
        for (std::size_t i = disegnoAtteso.find("expected: "); i != std::string::npos;
             i = disegnoAtteso.find("expected: ", i)) {
            disegnoAtteso.replace(i, 10, "obtained: ");
        }
        EXPECT_EQ(disegnoAtteso, disegnoOttenuto) << riga.nome;
        // Nothing in it is unexpected.
        EXPECT_EQ(disegnoOttenuto.find("inatteso"), std::string::npos) << riga.nome;
    }
    EXPECT_EQ(nomi.size(), 15U);
}

// A step with only what the cut is tested on: the event, the function and the depth of the stack.
// The frames in pila are left at their defaults, since their number is what counts here.
PassoTraccia passo(EventoTraccia evento, const std::string& funzione, std::size_t profondita) {
    PassoTraccia p;
    p.evento = evento;
    p.funzione = funzione;
    p.pila.resize(profondita);
    return p;
}

TEST(PaginaVerifica, TheTraceStartsAtTheCallAndEndsAtItsReturn) {
    Traccia traccia;
    traccia.passi = {
        passo(EventoTraccia::chiamata, "main", 1),
        passo(EventoTraccia::riga, "main", 1),
        passo(EventoTraccia::chiamata, "DelCoda", 2),
        passo(EventoTraccia::riga, "DelCoda", 2),
        // A recursive call: a deeper return is not the end.
        passo(EventoTraccia::chiamata, "DelCoda", 3),
        passo(EventoTraccia::ritorno, "DelCoda", 2),
        passo(EventoTraccia::ritorno, "main", 1),
        passo(EventoTraccia::riga, "main", 1),
        passo(EventoTraccia::riga, "main", 1),
    };
    for (std::size_t i = 0; i < traccia.passi.size(); ++i) {
        traccia.passi[i].passo = i;
    }
    traccia.conFine = true;
    const Traccia tagliata = tagliaAllaChiamata(traccia, "DelCoda");
    // From the call to its return, then the run's last step.
    ASSERT_EQ(tagliata.passi.size(), 6U);
    EXPECT_EQ(tagliata.passi.front().evento, EventoTraccia::chiamata);
    EXPECT_EQ(tagliata.passi.front().funzione, "DelCoda");
    EXPECT_EQ(tagliata.passi[4].evento, EventoTraccia::ritorno);
    EXPECT_EQ(tagliata.passi[4].pila.size(), 1U);
    EXPECT_EQ(tagliata.passi.back().evento, EventoTraccia::riga);
    for (std::size_t i = 0; i < tagliata.passi.size(); ++i) {
        EXPECT_EQ(tagliata.passi[i].passo, i);
    }
    EXPECT_TRUE(tagliata.conFine);
    // A crash inside the call: the trace goes to its end.
    traccia.passi.resize(4);
    EXPECT_EQ(tagliaAllaChiamata(traccia, "DelCoda").passi.size(), 2U);
    // No such call: the whole trace.
    EXPECT_EQ(tagliaAllaChiamata(traccia, "InsPos").passi.size(), 4U);
}

// Where a call went wrong, from traces too short to show it: none that holds
// no call (its limit of steps spent building a long list), and for a call
// that stops, a node freed twice that the trace's end caught, not what held
// only at the step where it stopped.
TEST(PaginaVerifica, WhereItWentWrongOnlyFromTheCallsOwnSteps) {
    const nlohmann::json funzione = nlohmann::json::parse(
        R"({"nome":"DelCoda","controesempio":{"lista":[0],"argomenti":{},"tipo":"crash",)"
        R"("motivo":"it crashed"}})");
    Traccia traccia;
    traccia.passi = {passo(EventoTraccia::chiamata, "main", 1),
                     passo(EventoTraccia::riga, "main", 1)};
    TracciaCaso caso;
    doveSbagliata(tagliaAllaChiamata(traccia, "DelCoda"), funzione, {"mio.cpp"}, caso);
    EXPECT_EQ(caso.nota, "");

    traccia.passi = {passo(EventoTraccia::chiamata, "DelCoda", 2),
                     passo(EventoTraccia::riga, "DelCoda", 2)};
    for (PassoTraccia& p : traccia.passi) {
        p.file = "mio.cpp";
        p.riga = 14;
    }
    traccia.passi[1].riga = 15;
    traccia.conFine = true;
    ErroreMemoria doppio;
    doppio.genere = GenereErrore::doppio;
    doppio.nodo = 1;
    doppio.dove.file = "mio.cpp";
    doppio.dove.riga = 15;
    traccia.fine.memoria.push_back(doppio);
    doveSbagliata(traccia, funzione, {"mio.cpp"}, caso);
    EXPECT_EQ(caso.nota, "here it freed #1 again");
    EXPECT_EQ(caso.riga, 15U);
    EXPECT_EQ(caso.passo, 1U);
}

// A crash that the trace, run without the sanitizers, went past: the check's
// run stopped at some visit of the crash's line, and the trace went the same
// way up to there. When the call visits that line only before the step the
// trace's own rules find, the crash came first, and the trace opens at the
// line's last visit; when it visits it at or after that step, the step stays.
TEST(PaginaVerifica, WhereItWentWrongIsTheCrashWhenTheTraceRanPastIt) {
    const nlohmann::json funzione = nlohmann::json::parse(
        R"({"nome":"ribaltaIterativo","controesempio":{"lista":[0,0],"argomenti":{},)"
        R"("tipo":"crash","motivo":"it crashed at mio.cpp:9: UndefinedBehaviorSanitizer: )"
        R"(index 10 out of bounds for type 'NodoLista *[10]'"}})");
    // #2 lost from the step after line 13 on: rule 1 finds that step.
    const auto traccia = [](const std::vector<std::size_t>& righe, std::size_t persoDa) {
        Traccia t;
        t.passi.push_back(passo(EventoTraccia::chiamata, "ribaltaIterativo", 2));
        for (const std::size_t riga : righe) {
            t.passi.push_back(passo(EventoTraccia::riga, "ribaltaIterativo", 2));
            t.passi.back().riga = riga;
        }
        t.passi.push_back(passo(EventoTraccia::ritorno, "main", 1));
        for (std::size_t i = 0; i < t.passi.size(); ++i) {
            PassoTraccia& p = t.passi[i];
            p.passo = i;
            p.file = i + 1 < t.passi.size() ? "mio.cpp" : "caso.cpp";
            p.riga = p.riga == 0 ? 5 : p.riga;
            for (std::size_t id = 1; id <= 2; ++id) {
                NodoTraccia nodo;
                nodo.id = id;
                nodo.stato = id == 2 && i >= persoDa ? StatoNodoTraccia::perso
                                                     : StatoNodoTraccia::raggiungibile;
                p.nodi.push_back(nodo);
            }
        }
        return t;
    };
    const struct {
        std::vector<std::size_t> righe;
        std::size_t persoDa;
        std::size_t riga;
        std::size_t passo;
        const char* nota;
    } casi[] = {
        // Line 9 runs at steps 1 and 3, then #2 is lost at step 5: the crash.
        {{9, 8, 9, 13, 14},
         5,
         9,
         3,
         "here it crashed: UndefinedBehaviorSanitizer: index 10 out of bounds for type "
         "'NodoLista *[10]'"},
        // Line 9 runs again after #2 is lost: the crash may come after it.
        {{9, 13, 9, 14},
         3,
         13,
         3,
         "here #2 was lost: nothing points to it any more, but the list still needs it"},
        // Nothing else went wrong: the crash, not the return.
        {{8, 9, 14},
         99,
         9,
         2,
         "here it crashed: UndefinedBehaviorSanitizer: index 10 out of bounds for type "
         "'NodoLista *[10]'"},
    };
    for (const auto& c : casi) {
        TracciaCaso caso;
        doveSbagliata(traccia(c.righe, c.persoDa), funzione, {"mio.cpp"}, caso);
        EXPECT_EQ(caso.nota, c.nota) << c.riga;
        EXPECT_EQ(caso.file, "mio.cpp");
        EXPECT_EQ(caso.riga, c.riga);
        EXPECT_EQ(caso.passo, c.passo) << c.nota;
    }
}

// The note names a line of the learner's sources, or is not given: a memory
// error made in the library's code is placed at the learner's line that led
// there; a trace with no line of the learner's (the case's own program, the
// library) gives no note, and says why.
TEST(PaginaVerifica, WhereItWentWrongIsALineOfTheLearners) {
    const nlohmann::json funzione = nlohmann::json::parse(
        R"({"nome":"DelCoda","controesempio":{"lista":[0],"argomenti":{},"tipo":"crash",)"
        R"("motivo":"it crashed"}})");
    Traccia traccia;
    traccia.passi = {
        passo(EventoTraccia::chiamata, "DelCoda", 2), passo(EventoTraccia::riga, "DelCoda", 2),
        passo(EventoTraccia::chiamata, "DelTesta", 3), passo(EventoTraccia::riga, "DelTesta", 3)};
    const std::pair<const char*, std::size_t> posti[] = {
        {"mio.cpp", 14}, {"mio.cpp", 15}, {"lista.cpp", 30}, {"lista.cpp", 31}};
    for (std::size_t i = 0; i < traccia.passi.size(); ++i) {
        traccia.passi[i].passo = i;
        traccia.passi[i].file = posti[i].first;
        traccia.passi[i].riga = posti[i].second;
    }
    ErroreMemoria letto;
    letto.genere = GenereErrore::liberato;
    letto.nodo = 1;
    letto.campo = "succ";
    letto.dove.file = "lista.cpp";
    letto.dove.riga = 31;
    traccia.passi[3].memoria.push_back(letto);
    TracciaCaso caso;
    doveSbagliata(traccia, funzione, {"mio.cpp"}, caso);
    EXPECT_EQ(caso.nota, "here it read `#1.succ`, but #1 was freed");
    EXPECT_EQ(caso.file, "mio.cpp");
    EXPECT_EQ(caso.riga, 15U);
    EXPECT_EQ(caso.passo, 3U);

    for (PassoTraccia& p : traccia.passi) {
        p.file = "/tmp/ListaVerifica-x/caso_DelCoda.cpp";
    }
    caso = TracciaCaso();
    doveSbagliata(traccia, funzione, {"mio.cpp"}, caso);
    EXPECT_EQ(caso.nota, "");
    EXPECT_EQ(caso.file, "");
    EXPECT_NE(caso.motivo, "");
}

// A run's limits hold in every process it starts, not only its first, and
// the process that passes one ends with the kernel's signal for it.
TEST(PaginaVerifica, EveryProcessOfARunHasTheKernelsLimits) {
    const std::string cartella = "limiti-di-una-corsa";
    mkdir(cartella.c_str(), 0700);
    Esecuzione esecuzione;
    esecuzione.cartella = cartella;
    esecuzione.ambiente = ambientePulito(cartella, {});
    esecuzione.limiti.secondi = 30;
    esecuzione.limiti.cpu = 1;
    esecuzione.limiti.file = 1 << 20;
    esecuzione.uscita = cartella + "/limiti.txt";
    // sh forks cat, which reads its own limits.
    esecuzione.argomenti = {"sh", "-c", "cat /proc/self/limits; true"};
    ASSERT_EQ(eseguiLimitato(esecuzione), 0);
    std::ifstream file(esecuzione.uscita);
    std::ostringstream letto;
    letto << file.rdbuf();
    const std::string limiti = letto.str();
    for (const char* riga :
         {"Max cpu time              1                    2                    seconds",
          "Max file size             1048576              1048576              bytes",
          "Max core file size        0                    0                    bytes",
          "Max open files            1024                 1024                 files"}) {
        EXPECT_NE(limiti.find(riga), std::string::npos) << riga << " not in\n" << limiti;
    }
    const struct {
        const char* comando;
        int stato;
    } casi[] = {
        {"head -c 2000000 /dev/zero > grande", 128 + SIGXFSZ},
        {"while :; do :; done", 128 + SIGXCPU},
    };
    for (const auto& caso : casi) {
        esecuzione.argomenti = {"sh", "-c", caso.comando};
        EXPECT_EQ(eseguiLimitato(esecuzione), caso.stato) << caso.comando;
    }
}

}  // namespace
