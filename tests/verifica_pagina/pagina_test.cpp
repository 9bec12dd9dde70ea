// The pieces of ListaVerifica's page and summary that a mistake would make
// wrong without the browser noticing: the verdict lines as the check prints
// them, the CSV's quoting, the program of a case, and the cut of a trace to
// the learner's call; the kernel's limits of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "classe.h"
#include "isolamento.h"
#include "pagina_verifica.h"
#include "traccia_caso.h"

namespace {

using nlohmann::json;

json sbagliata(const std::string& nome, const json& caso) {
    return {{"nome", nome},         {"file", "mio.cpp"}, {"riga", 3},
            {"esito", "sbagliata"}, {"casi", 5},         {"controesempio", caso}};
}

json risultato(const json& lista, const json& valore = nullptr, const json& ritorna = nullptr,
               int allocati = 0, int liberati = 0) {
    return {{"lista", lista},
            {"valore", valore},
            {"ritorna", ritorna},
            {"allocati", allocati},
            {"liberati", liberati}};
}

TEST(PaginaVerifica, TheVerdictLineIsTheOneTheCheckPrints) {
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
    for (const auto& caso : casi) {
        EXPECT_EQ(rigaVerdetto(caso.funzione), caso.riga);
    }
}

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
    const json funzione = sbagliata("ribaltaRicorsivo", {{"lista", {1, 2, 3}},
                                                         {"argomenti", {{"lista", "lista->succ"}}},
                                                         {"atteso", risultato({1, 3, 2})},
                                                         {"ottenuto", risultato({1, 2})},
                                                         {"tipo", "lista"},
                                                         {"motivo", ""}});
    const std::string programma = programmaCaso(funzione);
    EXPECT_NE(programma.find("    ribaltaRicorsivo(lista->succ);\n"), std::string::npos)
        << programma;
}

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
