// A trace's records, pictures and page, from hand-made traces: the JSON
// lines read into records and refused with their line when malformed, and
// each picture parsed as XML and checked on its structure (frames,
// variables, the arrows of pointers and references, ghosts, places).
#include "traccia.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "leggi_traccia.h"
#include "misura_traccia.h"
#include "traccia_pagina.h"
#include "visto.h"

namespace {

// A file that will not open or parse is recorded as a failure, and the trace is still returned as
// far as it was read: gtest's ASSERT macros need a void function, so EXPECT is used here. Callers
// that index with at() then throw instead of reading past the end.
Traccia leggiFile(const std::string& nome) {
    std::ifstream ingresso(std::string(LISTA_TRACCE_PROVA) + "/" + nome);
    EXPECT_TRUE(ingresso) << nome;
    Traccia traccia;
    std::string errore;
    EXPECT_TRUE(leggiTraccia(ingresso, traccia, errore, nome)) << errore;
    return traccia;
}

// The file is parsed once, at the first call, and the one constant object serves every test that
// asks for it. A test that needs to alter a trace must build or read its own, as those below do
// with costruita and with traccia().
const Traccia& ribalta() {
    static const Traccia traccia = leggiFile("ribalta.jsonl");
    return traccia;
}

// The step of traccia at line riga of file, the first from da on.
std::size_t passoA(const Traccia& traccia, const std::string& funzione, std::size_t riga,
                   std::size_t da = 0) {
    for (std::size_t s = da; s < traccia.passi.size(); ++s) {
        if (traccia.passi[s].funzione == funzione && traccia.passi[s].riga == riga) {
            return s;
        }
    }
    // The failure is recorded without stopping the test, since a function that returns a value
    // cannot use the fatal macros. The 0 returned is merely an index that a trace with steps can
    // take, so what the caller checks next may fail too.
    ADD_FAILURE() << "no step of " << funzione << " at line " << riga;
    return 0;
}

TEST(LeggiTraccia, ReadsEveryRecordOfAHandMadeTrace) {
    const Traccia& t = ribalta();
    EXPECT_EQ(t.programma, "prova");
    ASSERT_EQ(t.sorgenti.size(), 2u);
    EXPECT_EQ(t.sorgenti[0].file, "prova.cpp");  // in the trace's order, not sorted
    EXPECT_EQ(t.sorgenti[1].file, "libreria/lista.cpp");
    EXPECT_EQ(t.sorgenti[0].righe.at(7), "    ribaltaRicorsivo(lista);");
    ASSERT_TRUE(t.conFine);
    EXPECT_EQ(t.fine.motivo, MotivoFine::uscito);
    EXPECT_EQ(t.fine.passi, t.passi.size());
    EXPECT_FALSE(t.fine.conPosizione);
    EXPECT_EQ(t.fine.uscita, "done\n");

    const PassoTraccia& chiamata = t.passi.at(1);
    EXPECT_EQ(chiamata.evento, EventoTraccia::chiamata);
    EXPECT_EQ(chiamata.funzione, "ribaltaRicorsivo");
    ASSERT_EQ(chiamata.pila.size(), 2u);  // innermost first
    EXPECT_EQ(chiamata.pila[1].funzione, "main");
    // A reference carries two separate facts: rif with its companions says which cell it is bound
    // to, here main's variable lista, and punta with puntaId says what the pointer in that cell
    // designates, here node 1. Both have to survive the reading, as the pictures draw the first as
    // a reference's arrow.
    const VariabileTraccia& lista = chiamata.pila[0].variabili.at(0);
    EXPECT_EQ(lista.tipo, "NodoLista *&");
    EXPECT_EQ(lista.rif, Riferimento::variabile);
    EXPECT_EQ(lista.rifFunzione, "main");
    EXPECT_EQ(lista.rifNome, "lista");
    EXPECT_EQ(lista.punta, Bersaglio::nodo);
    EXPECT_EQ(lista.puntaId, 1u);
    EXPECT_FALSE(chiamata.pila[0].variabili.at(1).inizializzata);
    const VariabileTraccia& legato =
        t.passi.at(passoA(t, "ribaltaRicorsivo", 125, 2)).pila[0].variabili[0];
    EXPECT_EQ(legato.rif, Riferimento::campo);
    EXPECT_EQ(legato.rifNodo, 1u);
    EXPECT_EQ(legato.rifCampo, "succ");
    ASSERT_EQ(t.tipi.size(), 1u);
    EXPECT_EQ(t.tipi[0].nome, "NodoLista");
    ASSERT_EQ(t.tipi[0].membri.size(), 2u);
    EXPECT_FALSE(t.tipi[0].membri[0].collegamento);
    EXPECT_TRUE(t.tipi[0].membri[1].collegamento);

    const PassoTraccia& ritorno = t.passi.at(passoA(t, "ribaltaRicorsivo", 133, 12));
    EXPECT_EQ(ritorno.evento, EventoTraccia::ritorno);
    EXPECT_TRUE(ritorno.conRitorna);
    const PassoTraccia& ultimo = t.passi.back();
    EXPECT_EQ(ultimo.uscita, "done\n");
    EXPECT_EQ(ultimo.nodi.at(0).stato, StatoNodoTraccia::perso);
    EXPECT_EQ(ultimo.nodi.at(2).stato, StatoNodoTraccia::liberato);
    // A freed node keeps its last value, from the step that last recorded it.
    EXPECT_EQ(ultimo.nodi.at(2).campi.at(0).valore, "3");
    EXPECT_EQ(ultimo.nodi.at(2).tipo, "NodoLista");
}

// A small trace that is right, line by line, for the malformed ones to
// change one thing in.
const char* const giusta[] = {
    R"({"traccia": 3, "programma": "p", "sorgenti": {"p.cpp": ["int main() {", "  f();", "}"], "l.cpp": ["x"]}, "libreria": ["l.cpp"], "tipi": [{"nome": "NodoLista", "campi": [{"nome": "valore", "tipo": "int"}, {"nome": "succ", "tipo": "NodoLista *", "collegamento": true}]}]})",
    R"({"passo": 0, "evento": "riga", "file": "p.cpp", "riga": 2, "funzione": "main", "pila": [{"funzione": "main", "file": "p.cpp", "riga": 2, "variabili": [{"nome": "l", "tipo": "NodoLista *", "valore": "0x10", "punta": 1}, {"nome": "c", "tipo": "NodoLista **", "valore": "0x20", "cella": {"nodo": 1, "campo": "succ"}}]}, {"omesse": 3}, {"funzione": "::", "file": "p.cpp", "riga": null, "variabili": [{"nome": "g", "tipo": "NodoLista *", "valore": null, "illeggibile": "cannot read memory at 0x1234"}]}], "nodi": [{"id": 1, "tipo": "NodoLista", "dove": "heap", "campi": [{"nome": "valore", "tipo": "int", "valore": "7"}, {"nome": "succ", "tipo": "NodoLista *", "valore": "0x0", "punta": null}], "stato": "raggiungibile", "allocato": {"file": "l.cpp", "riga": 1}}]})",
    R"({"passo": 1, "evento": "ritorno", "ritorna": "3", "file": "p.cpp", "riga": 3, "funzione": "main", "pila": [{"funzione": "main", "file": "p.cpp", "riga": 3, "variabili": []}], "nodi": [{"id": 1, "tipo": "NodoLista", "dove": "heap", "campi": [{"nome": "valore", "tipo": "int", "valore": "7"}, {"nome": "succ", "tipo": "NodoLista *", "valore": "0x0", "punta": null}], "stato": "liberato", "allocato": {"file": "l.cpp", "riga": 1}, "liberato": {"file": "p.cpp", "riga": 2}}], "uscita": "x", "errori": "e"})",
    R"({"fine": "uscito", "stato": 0, "segnale": null, "file": null, "riga": null, "passi": 2, "uscita": "x\n", "errori": "e"})",
};

// Joins the four lines of giusta, replacing the first da in line riga with a. Lines count from 1,
// as in the reader's messages, and the default 99 matches none, so traccia() is the right trace
// unchanged. Only the first occurrence changes, so da must be long enough to single out its place:
// "riga": 2 followed by "funzione" is the step's own line, and followed by "variabili" it is the
// frame's.
std::string traccia(std::size_t riga = 99, const std::string& da = "", const std::string& a = "") {
    std::string testo;
    for (std::size_t i = 0; i < std::size(giusta); ++i) {
        std::string linea = giusta[i];
        if (i + 1 == riga) {
            const std::size_t dove = linea.find(da);
            EXPECT_NE(dove, std::string::npos) << da;
            // When da is not in the line, dove is npos and replace throws std::out_of_range, so a
            // case whose text no longer matches giusta ends the test instead of quietly trying the
            // unchanged trace.
            linea.replace(dove, da.size(), a);
        }
        testo += linea + "\n";
    }
    return testo;
}

// Each case spoils one thing in a trace that is otherwise right, so the message can only be about
// that thing. A case with an empty inizio is the opposite: a variation that must still be read,
// such as a stack without its mark of omitted frames, or a freed node named in rimossi instead of
// being recorded.
TEST(LeggiTraccia, RefusesAMalformedTraceWithItsLine) {
    struct Caso {
        std::string testo;
        std::string inizio;  // of the message
        std::string parte;   // somewhere in it
    };
    const Caso casi[] = {
        {traccia(), "", ""},  // the trace as it is: read
        {"", "t:1: error: ", "empty"},
        {traccia(2, "\"passo\": 0,", "\"passo\": 0"), "t:2:", "not JSON"},
        {traccia(1, "\"traccia\": 3", "\"traccia\": 1"),
         "t:1: error: /traccia: ", "a version 1 trace: this program reads version 3"},
        {traccia(1, "\"traccia\": 3", "\"traccia\": 2"),
         "t:1: error: /traccia: ", "a version 2 trace: this program reads version 3"},
        {traccia(1, "\"traccia\": 3", "\"traccia\": 4"), "t:1: error: /traccia: ", "version 3"},
        {traccia(1, "{\"traccia\": 3, ", "{"), "t:1: error: ", "header"},
        {traccia(1, ", \"collegamento\": true", ""), "t:1: error: /tipi/0/campi: ", "link"},
        {traccia(1, "\"tipi\": [", "\"tipo\": ["), "t:1: error: ", "\"tipi\" is missing"},
        {traccia(1, ", \"libreria\": [\"l.cpp\"]", ""), "t:1: error: ", "\"libreria\" is missing"},
        {traccia(1, "[\"l.cpp\"], ", "[\"m.cpp\"], "), "t:1: error: /libreria/0: ", "m.cpp"},
        {traccia(1, "[\"int main() {\"", "[7"), "t:1: error: /sorgenti/p.cpp/0: ", "string"},
        {traccia(2, "{", "[{") + "]", "t:2:", "not JSON"},
        {"[1]\n", "t:1: error: ", "object"},
        {traccia(3, "\"passo\": 1", "\"passo\": 2"), "t:3: error: /passo: ", "step 1"},
        {traccia(2, "\"riga\", \"file\"", "\"salto\", \"file\""), "t:2: error: /evento: ", ""},
        {traccia(3, "\"ritorno\", \"ritorna\"", "\"riga\", \"ritorna\""),
         "t:3: error: /ritorna: ", "return"},
        {traccia(2, "\"file\": \"p.cpp\", \"riga\": 2, \"f",
                 "\"file\": \"q.cpp\", \"riga\": 2, \"f"),
         "t:2: error: /file: ", "q.cpp"},
        {traccia(2, "\"riga\": 2, \"funzione\"", "\"riga\": 4, \"funzione\""),
         "t:2: error: /riga: ", "past the end"},
        {traccia(2, "\"riga\": 2, \"funzione\"", "\"riga\": 0, \"funzione\""),
         "t:2: error: /riga: ", "from 1"},
        {traccia(2, "\"riga\": 2, \"variabili\"", "\"riga\": 2.5, \"variabili\""),
         "t:2: error: /pila/0/riga: ", "whole number"},
        {traccia(2, "\"punta\": 1", "\"punta\": 2"),
         "t:2: error: /pila/0/variabili/0/punta: ", "node 2"},
        {traccia(2, "\"punta\": 1", "\"punta\": \"x\""),
         "t:2: error: /pila/0/variabili/0/punta: ", "\"?\""},
        {traccia(2, "\"0x0\", \"punta\": null", "\"0x0\", \"punta\": 5"),
         "t:2: error: /nodi/0/campi/1/punta: ", "node 5"},
        {traccia(2, "\"tipo\": \"int\", \"valore\": \"7\"", "\"tipo\": \"int\", \"valore\": 7"),
         "t:2: error: /nodi/0/campi/0/valore: ", "string"},
        {traccia(2, "\"tipo\": \"NodoLista\", ", "\"tipo\": \"Nodo\", "),
         "t:2: error: /nodi/0/tipo: ", "\"Nodo\""},
        {traccia(2, "\"dove\": \"heap\"", "\"dove\": \"pila\""),
         "t:2: error: /nodi/0/nome: ", "stack"},
        {traccia(2, "{\"nome\": \"valore\", \"tipo\": \"int\", \"valore\": \"7\"}, ", ""),
         "t:2: error: /nodi/0/campi: ", "2 members"},
        {traccia(2, ", \"punta\": null}], \"stato\"", "}], \"stato\""),
         "t:2: error: /nodi/0/campi/1: ", "punta"},
        {traccia(3, "\"nodi\": [", "\"rimossi\": [1], \"nodi\": ["),
         "t:3: error: /rimossi/0: ", "both"},
        {traccia(
             3,
             std::string("\"nodi\": [") +
                 R"({"id": 1, "tipo": "NodoLista", "dove": "heap", "campi": [{"nome": "valore", "tipo": "int", "valore": "7"}, {"nome": "succ", "tipo": "NodoLista *", "valore": "0x0", "punta": null}], "stato": "liberato", "allocato": {"file": "l.cpp", "riga": 1}, "liberato": {"file": "p.cpp", "riga": 2}}])",
             "\"rimossi\": [1]"),
         "", ""},
        {traccia(3, "\"uscita\"", "\"rimossi\": [2], \"uscita\""),
         "t:3: error: /rimossi/0: ", "node 2"},
        {traccia(2, "\"raggiungibile\"", "\"vivo\""), "t:2: error: /nodi/0/stato: ", ""},
        {traccia(
             2, "\"nodi\": [",
             std::string("\"nodi\": [") +
                 R"({"id": 1, "tipo": "NodoLista", "dove": "heap", "campi": [{"nome": "valore", "tipo": "int", "valore": "7"}, {"nome": "succ", "tipo": "NodoLista *", "valore": "0x0", "punta": null}], "stato": "raggiungibile", "allocato": {"file": "l.cpp", "riga": 1}}, )"),
         "t:2: error: /nodi/1/id: ", "twice"},
        {traccia(2, "\"punta\": 1", "\"punta\": 1, \"rif\": {\"funzione\": \"main\"}"),
         "t:2: error: /pila/0/variabili/0/rif: ", "\"nome\" is missing"},
        {traccia(3,
                 "\"pila\": [{\"funzione\": \"main\", \"file\": \"p.cpp\", \"riga\": 3, "
                 "\"variabili\": []}]",
                 "\"pila\": []"),
         "t:3: error: /pila: ", "frame"},
        {traccia(3, "\"uscita\": \"x\"", "\"uscita\": 0"), "t:3: error: /uscita: ", "string"},
        {traccia(3, "\"errori\": \"e\"", "\"errori\": []"), "t:3: error: /errori: ", "string"},
        {traccia(4, ", \"errori\": \"e\"", ""), "t:4: error: ", "\"errori\" is missing"},
        {traccia(2, "{\"omesse\": 3}", "{\"omesse\": 0}"),
         "t:2: error: /pila/1/omesse: ", "from 1"},
        {traccia(2, "{\"omesse\": 3}", "{\"omesse\": 3}, {\"omesse\": 1}"),
         "t:2: error: /pila/2: ", "twice"},
        {traccia(2, "{\"omesse\": 3}, ", "") + "", "", ""},
        {traccia(2, "\"riga\": null, \"variabili\"",
                 "\"riga\": null, \"variabili\": []}, {\"funzione\": \"f\", \"file\": \"p.cpp\", "
                 "\"riga\": 1, \"variabili\""),
         "t:2: error: /pila/2/funzione: ", "last"},
        {traccia(2, "\"valore\": null, \"illeggibile\"", "\"valore\": \"1\", \"illeggibile\""),
         "t:2: error: /pila/2/variabili/0/valore: ", "null expected"},
        {traccia(2, "\"cella\": {\"nodo\": 1", "\"cella\": {\"nodo\": 4"),
         "t:2: error: /pila/0/variabili/1/cella/nodo: ", "node 4"},
        {traccia(2, "\"cella\": {\"nodo\": 1, \"campo\": \"succ\"}",
                 "\"cella\": {\"funzione\": \"main\"}"),
         "t:2: error: /pila/0/variabili/1/cella: ", "\"nome\" is missing"},
        {traccia(2, "\"cella\": {\"nodo\": 1, \"campo\": \"succ\"}", "\"cella\": 5"),
         "t:2: error: /pila/0/variabili/1/cella: ", "object"},
        {traccia(2, ", \"allocato\": {\"file\": \"l.cpp\", \"riga\": 1}", ""),
         "t:2: error: /nodi/0: ", "\"allocato\" is missing"},
        {traccia(2, "\"allocato\": {\"file\": \"l.cpp\", \"riga\": 1}",
                 "\"allocato\": {\"file\": \"l.cpp\", \"riga\": 9}"),
         "t:2: error: /nodi/0/allocato/riga: ", "past the end"},
        {traccia(3, ", \"liberato\": {\"file\": \"p.cpp\", \"riga\": 2}", ""),
         "t:3: error: /nodi/0/liberato: ", "freed"},
        {traccia(4, "\"passi\": 2", "\"passi\": 3"), "t:4: error: /passi: ", "2 steps"},
        {traccia(4, "\"uscito\", \"stato\": 0, \"segnale\": null",
                 "\"segnale\", \"stato\": 139, \"segnale\": null"),
         "t:4: error: /segnale: ", "signal"},
        {traccia(4, "\"file\": null", "\"file\": \"p.cpp\""), "t:4: error: /riga: ", "both"},
        {traccia(4, "\"fine\"", "\"fermo\""), "t:4: error: ", "\"fine\""},
        {traccia(4, "{", "{\"ultimo\": 1}\n{"), "t:4: error: ", "\"fine\""},
        {traccia() + giusta[3] + "\n", "t:5: error: ", "after the last"},
        {traccia().substr(0, traccia().rfind("{\"fine\"")), "t:3: error: ", "without its last"},
    };
    for (const Caso& caso : casi) {
        std::istringstream ingresso(caso.testo);
        Traccia t;
        std::string errore;
        const bool letta = leggiTraccia(ingresso, t, errore, "t");
        SCOPED_TRACE(caso.testo);
        // A trace that should be accepted has no message to compare, so the checks below are
        // skipped for it.
        if (caso.inizio.empty()) {
            EXPECT_TRUE(letta) << errore;
            continue;
        }
        EXPECT_FALSE(letta);
        // rfind with position 0 can only match at the very start, so this asks that the message
        // begin with inizio; parte may stand anywhere in it. The message must also stay on one
        // line, even where the offending text comes from the trace.
        EXPECT_EQ(errore.rfind(caso.inizio, 0), 0u) << errore;
        EXPECT_NE(errore.find(caso.parte), std::string::npos) << errore;
        EXPECT_EQ(errore.find('\n'), std::string::npos) << errore;
    }
}

// The measure that sizes the pictures, read from the JSON lines, is that
// of the records read.
TEST(LeggiTraccia, TheMeasureOfEveryStepIsThatOfTheRecordsRead) {
    // The same measure is taken by two routes: misuraPasso over records already read, and
    // misuraTraccia straight from the JSON lines. They have to agree field by field, because a
    // page drawn step by step is sized from the second before its records are read. A new field in
    // MisureTraccia needs its comparison here and in the test of the real traces.
    for (const char* nome : {"ribalta.jsonl", "nullo.jsonl"}) {
        SCOPED_TRACE(nome);
        const Traccia t = leggiFile(nome);
        MisureTraccia attese;
        for (const PassoTraccia& passo : t.passi) {
            misuraPasso(attese, passo);
        }
        std::ifstream ingresso(std::string(LISTA_TRACCE_PROVA) + "/" + nome);
        MisureTraccia misure;
        std::string errore;
        ASSERT_TRUE(misuraTraccia(ingresso, misure, errore)) << errore;
        EXPECT_EQ(misure.nome, attese.nome);
        EXPECT_EQ(misure.valore, attese.valore);
        EXPECT_EQ(misure.testata, attese.testata);
        EXPECT_EQ(misure.posti, attese.posti);
        EXPECT_EQ(misure.conPuntatori, attese.conPuntatori);
    }
    // The small trace's every kind of variable: a cell pointer, the
    // globals, a value that could not be read.
    std::istringstream ingresso(traccia());
    MisureTraccia misure;
    std::string errore;
    ASSERT_TRUE(misuraTraccia(ingresso, misure, errore)) << errore;
    // The first stream has been read to its end by misuraTraccia, so the records are read from a
    // fresh one over the same text.
    std::istringstream dinuovo(traccia());
    Traccia t;
    ASSERT_TRUE(leggiTraccia(dinuovo, t, errore)) << errore;
    MisureTraccia attese;
    for (const PassoTraccia& passo : t.passi) {
        misuraPasso(attese, passo);
    }
    EXPECT_EQ(misure.testata, attese.testata);
    EXPECT_EQ(misure.valore, attese.valore);
    EXPECT_EQ(misure.conPuntatori, attese.conPuntatori);
    // The object is never closed, so the very first line is not JSON. With no name given, the
    // message calls the input "trace".
    std::istringstream rotta("{\"passo\": 0,\n");
    EXPECT_FALSE(misuraTraccia(rotta, misure, errore));
    EXPECT_EQ(errore.rfind("trace:1:", 0), 0u) << errore;
    EXPECT_NE(errore.find("error: not JSON"), std::string::npos) << errore;
}

// A trace drawn a step at a time from what each step changed, as
// ListaTraccia draws its page, gives the page of the trace read whole, with
// every node at every step: at the default nodes drawn, and with all but two
// of them hidden behind the mark. The traces of the tests, and one whose
// stack node goes with its block while a heap node it linked stays.
TEST(LeggiTraccia, ThePageFromEachStepsChangesIsThePageOfTheTraceReadWhole) {
    // The members of node 1, whose next points to node 2. This link from a stack node to a heap
    // node is the point of the case: when node 1 goes with its block, node 2 stays allocated with
    // nothing pointing to it.
    const std::string nodo =
        R"("tipo": "Nodo", "campi": [{"nome": "v", "tipo": "int", "valore": "1"}, )"
        R"({"nome": "next", "tipo": "Nodo *", "valore": "0x20", "punta": 2}])";
    const std::string pila =
        R"({"id": 1, "dove": "pila", "nome": "testa", )" + nodo +
        R"(, "stato": "raggiungibile", "allocato": {"file": "p.cpp", "riga": 2}})";
    const std::string heap =
        R"({"id": 2, "dove": "heap", "tipo": "Nodo", "campi": [{"nome": "v", "tipo": "int", )"
        R"("valore": "2"}, {"nome": "next", "tipo": "Nodo *", "valore": "0x0", "punta": null}], )"
        R"("stato": "STATO", "allocato": {"file": "p.cpp", "riga": 2}})";
    // Writes one step in main with an empty frame. The node records come in through resto, because
    // a step lists only the nodes that changed, and may list none.
    const auto passo = [](int numero, const std::string& resto) {
        return R"({"passo": )" + std::to_string(numero) +
               R"(, "evento": "riga", "file": "p.cpp", "riga": 3, "funzione": "main", "pila": )"
               R"([{"funzione": "main", "file": "p.cpp", "riga": 3, "variabili": []}])" +
               resto + "}\n";
    };
    // The same heap node is needed in two states, so STATO is replaced in two copies of its
    // record: reachable for step 0, lost for step 1.
    std::string perso = heap;
    perso.replace(perso.find("STATO"), 5, "perso");
    std::string tenuto = heap;
    tenuto.replace(tenuto.find("STATO"), 5, "raggiungibile");
    // Three steps: step 0 records nodes 1 and 2; step 1 records node 2 as lost and names node 1 in
    // rimossi; step 2 records nothing, which means no change, so node 2 must still be there and
    // still lost. A reader that took a missing list for an empty one would lose it.
    const std::string finita =
        R"({"traccia": 3, "programma": "p", "sorgenti": {"p.cpp": ["int main() {", "  {", )"
        R"("  }", "}"]}, "libreria": [], "tipi": [{"nome": "Nodo", "campi": [{"nome": "v", )"
        R"("tipo": "int"}, {"nome": "next", "tipo": "Nodo *", "collegamento": true}]}]})"
        "\n" +
        passo(0, R"(, "nodi": [)" + pila + ", " + tenuto + "]") +
        passo(1, R"(, "nodi": [)" + perso + R"(], "rimossi": [1])") + passo(2, "") +
        R"({"fine": "uscito", "stato": 0, "segnale": null, "file": null, "riga": null, )"
        R"("passi": 3, "uscita": "", "errori": ""})"
        "\n";
    std::vector<std::pair<std::string, std::string>> tracce{{"finita", finita}};
    for (const char* nome : {"ribalta.jsonl", "nullo.jsonl", "forme/doppia.jsonl",
                             "forme/due_liste.jsonl", "forme/testa_finta.jsonl",
                             "forme/circolare.jsonl", "forme/albero.jsonl", "forme/valori.jsonl"}) {
        std::ifstream file(std::string(LISTA_TRACCE_PROVA) + "/" + nome);
        // The text is kept in memory because each round reads it three times from separate
        // streams: whole, for the measure, and step by step.
        tracce.emplace_back(nome, std::string(std::istreambuf_iterator<char>(file), {}));
    }
    for (const auto& [nome, testo] : tracce) {
        // 24 is the limit used by most tests here. 2 is below the number of nodes in several
        // lists, so the choice of which nodes are drawn and which are counted by the mark has to
        // come out the same on both routes.
        for (const std::size_t maxNodi : {std::size_t{24}, std::size_t{2}}) {
            SCOPED_TRACE(nome + " at " + std::to_string(maxNodi) + " nodes");
            std::istringstream tutta(testo);
            Traccia intera;
            std::string errore;
            ASSERT_TRUE(leggiTraccia(tutta, intera, errore)) << errore;
            std::ostringstream attesa;
            scriviPaginaTraccia(attesa, intera, maxNodi);
            std::istringstream misurata(testo);
            MisureTraccia misure;
            // The measure covers all the steps, and iniziaPagina wants it before the first one is
            // drawn, so the trace has to be gone through once for it ahead of the real reading.
            ASSERT_TRUE(misuraTraccia(misurata, misure, errore)) << errore;
            std::istringstream ingresso(testo);
            Traccia traccia;
            PaginaTraccia pagina;
            bool iniziata = false;
            // The last argument asks for steps that hold only what changed, which soloCambiati
            // confirms inside the callback. Without it each step would carry every node, and the
            // comparison would no longer test how the page carries unchanged nodes from one step
            // to the next.
            ASSERT_TRUE(leggiTracciaAPassi(
                ingresso, traccia,
                [&](PassoTraccia& uno) {
                    EXPECT_TRUE(uno.soloCambiati);
                    // The page cannot be started before the reading, since it needs the header,
                    // and traccia is still empty then. By the first callback the header has been
                    // read into traccia, so the page is begun there, once, before that step is
                    // added.
                    if (!iniziata) {
                        iniziaPagina(pagina, traccia, misure, maxNodi, false);
                        iniziata = true;
                    }
                    aggiungiPassoPagina(pagina, uno);
                },
                errore, "trace", true))
                << errore;
            std::ostringstream aPassi;
            // This comes after the reading has returned, when traccia also has its last record,
            // from which the page's ending is made.
            concludiPagina(aPassi, pagina, traccia);
            // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both pages
            // in full when they differ.
            EXPECT_TRUE(aPassi.str() == attesa.str());
            if (nome == "finita") {
                std::string frase;
                // Only the sentence of step 1 is kept, the step in which node 1 disappears with
                // its block. The loss must be put into words there, not merely be absent from the
                // picture.
                disegnaOgniPasso(intera, maxNodi, false,
                                 [&](std::size_t s, const PassoDisegnato& disegnato) {
                                     frase += s == 1 ? disegnato.frase : "";
                                 });
                EXPECT_NE(frase.find("is gone"), std::string::npos) << frase;
            }
        }
    }
}

// leggiFineDallaCoda takes text that may start at any record, here a single step and the last
// record with no header before them. So how a run ended can be known without reading the whole
// trace.
TEST(LeggiTraccia, TheLastRecordIsReadFromTheTracesLastLinesAlone) {
    FineTraccia fine;
    PostoTraccia ultimo;
    std::string errore;
    // A run that ended with no place of its own: its last step's is given.
    ASSERT_TRUE(
        leggiFineDallaCoda(std::string(giusta[2]) + "\n" + giusta[3] + "\n", fine, ultimo, errore))
        << errore;
    EXPECT_EQ(fine.motivo, MotivoFine::uscito);
    EXPECT_EQ(fine.passi, 2u);
    EXPECT_FALSE(fine.conPosizione);
    EXPECT_EQ(ultimo.file, "p.cpp");
    EXPECT_EQ(ultimo.riga, 3u);
    const std::string segnale = traccia(
        4, "\"uscito\", \"stato\": 0, \"segnale\": null, \"file\": null, \"riga\": null",
        "\"segnale\", \"stato\": 139, \"segnale\": \"SIGSEGV\", \"file\": \"p.cpp\", \"riga\": 2");
    ASSERT_TRUE(leggiFineDallaCoda(segnale, fine, ultimo, errore)) << errore;
    EXPECT_EQ(fine.motivo, MotivoFine::segnale);
    EXPECT_EQ(fine.segnale, "SIGSEGV");
    EXPECT_EQ(fine.riga, 2u);
    // Text that stops at a step has no last record, as when a run is cut short, and this must be
    // an error instead of a result made up from the step. Empty text is refused too.
    EXPECT_FALSE(leggiFineDallaCoda(std::string(giusta[2]) + "\n", fine, ultimo, errore));
    EXPECT_NE(errore.find("last record"), std::string::npos) << errore;
    EXPECT_FALSE(leggiFineDallaCoda("", fine, ultimo, errore));
}

// Step 7 stands where step 1 is due, so the third line is refused. The header and step 0 came
// before it and must remain in t, so that a caller can still use the good part of a damaged trace.
TEST(LeggiTraccia, KeepsWhatWasReadBeforeTheFault) {
    std::istringstream ingresso(traccia(3, "\"passo\": 1", "\"passo\": 7"));
    Traccia t;
    std::string errore;
    EXPECT_FALSE(leggiTraccia(ingresso, t, errore));
    EXPECT_EQ(errore.rfind("trace:3: error: ", 0), 0u) << errore;
    EXPECT_EQ(t.passi.size(), 1u);
    EXPECT_EQ(t.sorgenti.size(), 2u);
}

TEST(DisegnoTraccia, EachFrameIsABoxWithItsVariablesAndTheInnermostIsCurrent) {
    const Traccia& t = ribalta();
    // Drawing all the steps together carries state from one to the next, while disegnaPassoTraccia
    // is asked for one step alone. The two must give identical text, or a picture would depend on
    // how it was requested.
    const std::vector<std::string> disegni = disegnaTraccia(t, 24, true);
    ASSERT_EQ(disegni.size(), t.passi.size());
    for (std::size_t s = 0; s < t.passi.size(); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        const PassoTraccia& passo = t.passi[s];
        // One by one, the same picture as all at once.
        EXPECT_EQ(disegnaPassoTraccia(t, s, 24, true), disegni[s]);
        const Visto visto = leggi(disegni[s]);
        ASSERT_EQ(visto.cornici.size(), passo.pila.size());
        for (std::size_t k = 0; k < passo.pila.size(); ++k) {
            // Drawn innermost first, from the top.
            const std::size_t i = k;
            EXPECT_EQ(visto.cornici[k].first, passo.pila[i].funzione);
            EXPECT_EQ(visto.cornici[k].second, std::to_string(i));
            std::vector<std::string> nomi;
            for (const VariabileTraccia& v : passo.pila[i].variabili) {
                nomi.push_back(v.nome);
            }
            // A frame without variables has no entry in visto.variabili, so a missing key is read
            // as an empty list. Calling at() directly would throw for such a frame.
            EXPECT_EQ(visto.variabili.count(std::to_string(i)) != 0
                          ? visto.variabili.at(std::to_string(i))
                          : std::vector<std::string>{},
                      nomi);
        }
        EXPECT_EQ(visto.correnti, std::vector<std::string>{"0"});
        // Every initialised pointer has its arrow, to its node or to null.
        std::set<std::string> attesi;
        // The expected arrows are written as level:name>target, for example 0:lista>1 or
        // 0:lista>nullo. Variables that hold no pointer and those not yet initialised have no
        // arrow, and references are left out because they are collected apart, in riferimenti, by
        // the cell they are bound to.
        for (std::size_t i = 0; i < passo.pila.size(); ++i) {
            for (const VariabileTraccia& v : passo.pila[i].variabili) {
                if (v.inizializzata && v.rif != Riferimento::variabile &&
                    v.rif != Riferimento::campo && v.punta != Bersaglio::assente) {
                    attesi.insert(
                        std::to_string(i) + ":" + v.nome + ">" +
                        (v.punta == Bersaglio::nullo ? "nullo" : std::to_string(v.puntaId)));
                }
            }
        }
        EXPECT_EQ(visto.puntatori, attesi);
        // Every link between nodes still allocated.
        std::set<std::pair<std::string, std::string>> legami;
        for (const NodoTraccia& nodo : passo.nodi) {
            const VariabileTraccia& succ = nodo.campi.at(1);
            // Only reachable nodes are taken, so the links of lost and freed nodes are not
            // expected among legami, and a null succ is no link between nodes.
            if (nodo.stato == StatoNodoTraccia::raggiungibile && succ.punta == Bersaglio::nodo) {
                legami.emplace(std::to_string(nodo.id), std::to_string(succ.puntaId));
            }
        }
        EXPECT_EQ(visto.legami, legami);
    }
}

TEST(DisegnoTraccia, EachLevelsReferenceIsAnArrowToTheCellItRefersTo) {
    // With the list 1, 2, 3 each call passes on the succ of its own node. Seen from the innermost
    // level, 0 is bound to 2.succ, 1 to 1.succ and 2, the call made by main, to main's lista.
    // Level 3 is main itself, which has no reference.
    const Traccia& t = ribalta();
    // The deepest step: three frames of ribaltaRicorsivo under main.
    const std::size_t s = passoA(t, "ribaltaRicorsivo", 127);
    ASSERT_EQ(t.passi[s].pila.size(), 4u);
    const Visto visto = leggi(disegnaPassoTraccia(t, s, 24, false));
    EXPECT_EQ(visto.riferimenti,
              (std::set<std::string>{"0:lista>2.succ", "1:lista>1.succ", "2:lista>main.lista"}));
}

TEST(DisegnoTraccia, NodesKeepTheirPlacesWhileTheReversalTurnsTheLinks) {
    const Traccia& t = ribalta();
    const std::size_t chiamata = 1;
    const std::size_t ritorno = passoA(t, "main", 8, 2);
    ASSERT_EQ(t.passi[ritorno].evento, EventoTraccia::ritorno);
    const Visto primo = leggi(disegnaPassoTraccia(t, chiamata, 24, false));
    EXPECT_EQ(primo.legami,
              (std::set<std::pair<std::string, std::string>>{{"1", "2"}, {"2", "3"}}));
    std::set<std::pair<std::string, std::string>> sostituiti;
    for (std::size_t s = chiamata; s <= ritorno; ++s) {
        const Visto visto = leggi(disegnaPassoTraccia(t, s, 24, false));
        // The places must be equal, not just in the same order: from the call to its return, both
        // included, no node may move, so that the turning links are the only thing that changes
        // between two pictures.
        EXPECT_EQ(visto.posti, primo.posti) << "step " << s;
        // The replaced links are gathered over all the steps because each is seen only around its
        // own change. Besides the two of the original list, 1 to 3 turns up: it is in neither the
        // first picture nor the last, but stands for a while in 1.succ, the cell that the middle
        // level's lista is bound to.
        sostituiti.insert(visto.sostituiti.begin(), visto.sostituiti.end());
    }
    const Visto ultimo = leggi(disegnaPassoTraccia(t, ritorno, 24, false));
    EXPECT_EQ(ultimo.legami,
              (std::set<std::pair<std::string, std::string>>{{"3", "2"}, {"2", "1"}}));
    // Each link that turned was shown, faint, where it had been.
    EXPECT_EQ(sostituiti,
              (std::set<std::pair<std::string, std::string>>{{"1", "2"}, {"2", "3"}, {"1", "3"}}));
    // Back in main, the nodes are laid out again in list order, from main's lista.
    const Visto dopo = leggi(disegnaPassoTraccia(t, ritorno + 1, 24, false));
    // The first of a place is its horizontal position. The list is now 3, 2, 1, so node 3 must be
    // the leftmost. This is checked one step after the return, because the return's own picture
    // still keeps the old places.
    EXPECT_LT(dopo.posti.at("3").first, dopo.posti.at("2").first);
    EXPECT_LT(dopo.posti.at("2").first, dopo.posti.at("1").first);
}

// DelTesta freed node 3, the head after the reversal, while main's vecchio still held it. The
// pointer must be drawn as dangling and end at the ghost of node 3, which stays in the picture for
// as long as something points to it.
TEST(DisegnoTraccia, APointerKeptAfterDelTestaPointsAtTheFreedGhost) {
    const Traccia& t = ribalta();
    const std::size_t s = passoA(t, "main", 11);
    const Visto visto = leggi(disegnaPassoTraccia(t, s, 24, false));
    EXPECT_EQ(visto.liberati, std::set<std::string>{"3"});
    EXPECT_EQ(visto.pendenti, std::set<std::string>{"0:vecchio>3"});
    EXPECT_EQ(visto.nodi, (std::set<std::string>{"1", "2"}));
    // After InitLista, the two nodes left are lost; the ghost is still reached.
    const Visto fine = leggi(disegnaPassoTraccia(t, t.passi.size() - 1, 24, false));
    EXPECT_EQ(fine.persi, (std::set<std::string>{"1", "2"}));
    EXPECT_TRUE(fine.nodi.empty());
    EXPECT_EQ(fine.liberati, std::set<std::string>{"3"});
    EXPECT_EQ(fine.puntatori, (std::set<std::string>{"0:lista>nullo", "0:vecchio>3"}));
}

TEST(DisegnoTraccia, AFreedNodeNothingReachesIsDrawnOnlyInTheStepThatFreedIt) {
    std::istringstream ingresso(traccia());
    Traccia t;
    std::string errore;
    ASSERT_TRUE(leggiTraccia(ingresso, t, errore)) << errore;
    EXPECT_EQ(leggi(disegnaPassoTraccia(t, 1, 24, false)).liberati, std::set<std::string>{"1"});
    // Step 2 is a copy of step 1, so node 1 is recorded as freed in both, and main has no variable
    // that could reach it. It is freed by step 1 and merely still freed in step 2, so its ghost
    // must be gone there. Appending an element of the same vector is allowed even if it
    // reallocates.
    t.passi.push_back(t.passi[1]);
    t.passi[2].passo = 2;
    EXPECT_TRUE(leggi(disegnaPassoTraccia(t, 2, 24, false)).liberati.empty());
}

}  // namespace

namespace {

// A NodoLista's record, its succ pointing to b (and id).
NodoTraccia nodoLista(std::size_t id, int valore, Bersaglio b, std::size_t succ,
                      StatoNodoTraccia stato = StatoNodoTraccia::raggiungibile) {
    NodoTraccia nodo;
    nodo.id = id;
    nodo.tipo = "NodoLista";
    VariabileTraccia v;
    v.nome = "valore";
    v.tipo = "int";
    v.valore = std::to_string(valore);
    VariabileTraccia collegamento;
    collegamento.nome = "succ";
    collegamento.tipo = "NodoLista *";
    // The address is made up from the id, 0x12 for node 2, to give the record some text. The
    // checks on arrows go by punta and puntaId.
    collegamento.valore = b == Bersaglio::nullo ? "0x0" : "0x1" + std::to_string(succ);
    collegamento.punta = b;
    collegamento.puntaId = succ;
    // The order matters: valore is member 0 and succ member 1, and collega and the tests above
    // pick the link by that index.
    nodo.campi = {v, collegamento};
    nodo.stato = stato;
    return nodo;
}

// Turns an existing link to another node or to null. The text in valore keeps its old address, so
// a test that looked at the text shown would not see the change.
void collega(NodoTraccia& nodo, Bersaglio b, std::size_t succ) {
    nodo.campi.at(1).punta = b;
    nodo.campi.at(1).puntaId = succ;
}

// A step of a program that has made a list of lunghezza nodes, 10, 20, ...,
// held by main's lista, with profondita frames of f above main.
Traccia costruita(std::size_t lunghezza, std::size_t profondita) {
    // The trace has one step and no last record. In pila the calls of f come first, innermost at
    // 0, and main is last, so costruita(3, 20) has frames 0 to 20. With any f at all, lunghezza
    // must be at least 1, because each ultimo points to node lunghezza. Nodes have ids from 1, so
    // node id is at nodi[id - 1].
    Traccia t;
    t.programma = "costruita";
    t.sorgenti.push_back(SorgenteTraccia{"c.cpp", {"int main() {", "}"}, false});
    PassoTraccia passo;
    passo.file = "c.cpp";
    passo.riga = 1;
    passo.funzione = "f";
    for (std::size_t id = 1; id <= lunghezza; ++id) {
        passo.nodi.push_back(nodoLista(id, static_cast<int>(id * 10),
                                       id < lunghezza ? Bersaglio::nodo : Bersaglio::nullo,
                                       id < lunghezza ? id + 1 : 0));
    }
    for (std::size_t i = 0; i < profondita; ++i) {
        VariabileTraccia n;
        n.nome = "n";
        n.tipo = "int";
        n.valore = std::to_string(i);
        VariabileTraccia ultimo;
        ultimo.nome = "ultimo";
        ultimo.tipo = "NodoLista *";
        ultimo.valore = "0x1";
        ultimo.punta = Bersaglio::nodo;
        ultimo.puntaId = lunghezza;
        passo.pila.push_back(CorniceTraccia{"f", "c.cpp", 1, {n, ultimo}});
    }
    VariabileTraccia lista;
    lista.nome = "lista";
    lista.tipo = "NodoLista *";
    lista.valore = "0x1";
    lista.punta = lunghezza == 0 ? Bersaglio::nullo : Bersaglio::nodo;
    lista.puntaId = 1;
    passo.pila.push_back(CorniceTraccia{"main", "c.cpp", 1, {lista}});
    t.passi.push_back(passo);
    return t;
}

TEST(DisegnoTraccia, ADeepStackShowsItsOutermostAndInnermostFramesAroundAMark) {
    // There are 21 frames, 20 of f and main. The first six and the last two are drawn, 8 in all,
    // and the mark stands for the other 13, levels 6 to 18. The shallow stack below has exactly 8
    // frames and needs no mark, which fixes the limit from the other side.
    const Visto visto = leggi(disegnaPassoTraccia(costruita(3, 20), 0, 24, true));
    std::vector<std::string> livelli;
    for (const auto& cornice : visto.cornici) {
        livelli.push_back(cornice.second);
    }
    EXPECT_EQ(livelli, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "19", "20"}));
    const std::vector<Elemento> mark = conClasse(visto.tutti, "cornici-nascoste");
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0].attributi.at("data-quanti"), "13");
    EXPECT_EQ(visto.correnti, std::vector<std::string>{"0"});
    // A shallow one shows every frame and no mark.
    const Visto basso = leggi(disegnaPassoTraccia(costruita(3, 7), 0, 24, true));
    EXPECT_EQ(basso.cornici.size(), 8u);
    EXPECT_TRUE(conClasse(basso.tutti, "cornici-nascoste").empty());
}

TEST(DisegnoTraccia, NodesPastMaxNodesAreCountedByAMarkThatTheirPointersReach) {
    // Of 30 nodes 24 are drawn, 1 to 24 in list order, and the mark counts the other 6. Node 25 is
    // the first one hidden.
    const Visto visto = leggi(disegnaPassoTraccia(costruita(30, 1), 0, 24, true));
    EXPECT_EQ(visto.nodi.size(), 24u);
    const std::vector<Elemento> altri = conClasse(visto.tutti, "altri");
    ASSERT_EQ(altri.size(), 1u);
    EXPECT_EQ(altri[0].attributi.at("data-quanti"), "6");
    // ultimo designates node 30, behind the mark: its arrow is still drawn.
    EXPECT_EQ(visto.puntatori, (std::set<std::string>{"0:ultimo>30", "1:lista>1"}));
    EXPECT_EQ(visto.nodi.count("25"), 0u);
}

TEST(DisegnoTraccia, AnyTextOfTheProgramIsEscaped) {
    Traccia t = costruita(1, 1);
    PassoTraccia& passo = t.passi[0];
    passo.pila[0].funzione = "f<int>";
    passo.pila[0].variabili[0].nome = "a&b";
    // The value tries to close the svg element early and ends with two bytes that well-formed XML
    // in UTF-8 cannot hold: 0xFF, which is never part of a character, and the control character
    // 0x01. Escaping the angle brackets alone would not be enough for the picture to parse.
    passo.pila[0].variabili[0].valore = "\"</svg>\xFF\x01";
    // A returned value is shown only in the step of a return, so conRitorna and evento are set
    // along with it; otherwise this text would not be put to the test.
    passo.ritorna = "<script>";
    passo.conRitorna = true;
    passo.evento = EventoTraccia::ritorno;
    const std::string svg = disegnaPassoTraccia(t, 0, 24, true);
    const Visto visto = leggi(svg);
    EXPECT_EQ(visto.cornici.front().first, "f<int>");
    EXPECT_EQ(visto.cornici.back().first, "main");
    EXPECT_EQ(visto.variabili.at("0").front(), "a&b");
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    std::ostringstream pagina;
    scriviPaginaTraccia(pagina, t, 24);
    EXPECT_EQ(pagina.str().find("</svg>\xFF"), std::string::npos);
}

}  // namespace

namespace {

TEST(PaginaTraccia, ItsLegendHasTheTracesMarksAndNotTheShellsOwn) {
    std::ostringstream pagina;
    scriviPaginaTraccia(pagina, ribalta(), 24);
    const std::string testo = pagina.str();
    EXPECT_NE(testo.find("the running frame, at the top"), std::string::npos);
    EXPECT_NE(testo.find("lost: no pointer reaches it"), std::string::npos);
    // The phrases that must be absent belong to the shell's legend and would describe marks that a
    // trace's pictures do not have. The last check is of another kind: 'unsafe-inline' is the
    // Content-Security-Policy keyword that lets inline scripts and styles run, and the page must
    // not contain it.
    EXPECT_EQ(testo.find("InitLista left"), std::string::npos);
    EXPECT_NE(testo.find("a dangling pointer"), std::string::npos);
    EXPECT_NE(testo.find("a linked node"), std::string::npos);
    EXPECT_EQ(testo.find("lista, the head"), std::string::npos);
    EXPECT_EQ(testo.find("EstrTesta, EstrCoda and EstrPos write"), std::string::npos);
    EXPECT_EQ(testo.find("'unsafe-inline'"), std::string::npos);
}

// The page's data: which sources are the library's, whether their lines are
// shown at first, each step's place with its depth and whether it is the
// library's, and the summary.
std::string datiDi(const Traccia& t, bool mostraLibreria) {
    std::ostringstream pagina;
    scriviPaginaTraccia(pagina, t, 24, mostraLibreria);
    const std::string testo = pagina.str();
    const std::size_t inizio = testo.find("<script type=\"application/json\" id=\"dati\">");
    const std::size_t fine = testo.find("</script>", inizio);
    EXPECT_NE(inizio, std::string::npos);
    return testo.substr(inizio, fine - inizio);
}

TEST(PaginaTraccia, ItsDataSayWhichStepsAreTheLibrarysAndHowDeepEachIs) {
    const Traccia& t = ribalta();
    const std::string dati = datiDi(t, false);
    EXPECT_NE(dati.find("\"libreria\":[1]"), std::string::npos);
    EXPECT_NE(dati.find("\"mostraLibreria\":false"), std::string::npos);
    EXPECT_NE(datiDi(t, true).find("\"mostraLibreria\":true"), std::string::npos);
    // Step 0 in main, step 1 the call of ribaltaRicorsivo, two frames deep.
    EXPECT_NE(dati.find("\"posti\":[[0,8,1,0],[1,125,2,1],"), std::string::npos) << dati;
    EXPECT_NE(dati.find("\"riepilogo\":\"\\u003cdiv class=\\\"riepilogo\\\""), std::string::npos)
        << dati;
    // A trace of the library's lines only (a script's) opens with them shown.
    Traccia script = costruita(2, 1);
    // With the library's lines hidden, as false asks, a trace whose only source is the library's
    // would have no step to show, so the page must override the argument and open with them
    // visible.
    script.sorgenti[0].libreria = true;
    EXPECT_NE(datiDi(script, false).find("\"mostraLibreria\":true"), std::string::npos);
}

TEST(PaginaTraccia, TheRowOfAReturnSaysWhatTheCallReturnedAndItsNodesValue) {
    const Traccia& t = ribalta();
    std::size_t ritorni = 0;
    for (std::size_t s = 1; s < t.passi.size(); ++s) {
        if (t.passi[s].evento != EventoTraccia::ritorno || !t.passi[s].conRitorna) {
            continue;
        }
        const Visto visto = leggi(disegnaPassoTraccia(t, s, 24, false));
        const std::vector<Elemento> righe = conClasse(visto.tutti, "ritornato");
        ASSERT_EQ(righe.size(), 1u) << s;
        // The step of a return already has the caller's stack, so the function that returned is
        // the innermost frame of the step before. The loop starts at 1 for this reason.
        EXPECT_EQ(righe[0].attributi.at("data-funzione"), t.passi[s - 1].pila.front().funzione);
        // The row shows the value whole: "↩ returned #1 (value 4)", not cut.
        const std::vector<Elemento> scritte = conClasse(visto.tutti, "ritorno");
        ASSERT_EQ(scritte.size(), 1u) << s;
        EXPECT_NE(scritte[0].testo.find(" returned "), std::string::npos) << scritte[0].testo;
        // These three bytes are the ellipsis in UTF-8, the sign that a text was shortened to fit
        // its row.
        EXPECT_EQ(scritte[0].testo.find("\xE2\x80\xA6"), std::string::npos) << scritte[0].testo;
        const std::string didascalia = didascaliaPassoTraccia(t, s);
        EXPECT_NE(didascalia.find(" (value "), std::string::npos) << didascalia;
        ++ritorni;
    }
    // Without this the test would pass on a trace that has no returns, having checked nothing.
    EXPECT_GT(ritorni, 0u);
}

}  // namespace

namespace {

TEST(DisegnoTraccia, GhostsNothingReachesTakeNoPlaceFromTheNodesAProgramMakesAfter) {
    // A call begins with 30 nodes freed long ago and a list of one, and
    // makes two more nodes: all three are drawn, and no mark hides any.
    Traccia t = costruita(31, 1);
    PassoTraccia& inizio = t.passi[0];
    inizio.evento = EventoTraccia::chiamata;
    // Index i holds node i + 1, so nodes 1 to 30 become ghosts and node 31 is left as the whole
    // list. Their links are cleared too, so that no ghost leads to another or to node 31.
    for (std::size_t i = 0; i < 30; ++i) {
        inizio.nodi[i].stato = StatoNodoTraccia::liberato;
        collega(inizio.nodi[i], Bersaglio::nullo, 0);
    }
    inizio.pila.back().variabili[0].puntaId = 31;
    inizio.pila[0].variabili[1].puntaId = 31;
    PassoTraccia dopo = inizio;
    dopo.passo = 1;
    dopo.evento = EventoTraccia::riga;
    // Step 1 has the list 31, 32, 33 among 33 recorded nodes, while only 24 may be drawn. If the
    // 30 ghosts were given places at the call, the new nodes would fall behind the mark.
    collega(dopo.nodi[30], Bersaglio::nodo, 32);
    dopo.nodi.push_back(nodoLista(32, 320, Bersaglio::nodo, 33));
    dopo.nodi.push_back(nodoLista(33, 330, Bersaglio::nullo, 0));
    t.passi.push_back(dopo);
    // Places are kept during a call, so they depend on earlier steps. The step is therefore drawn
    // both alone and as part of the whole trace.
    for (const std::string& svg :
         {disegnaPassoTraccia(t, 1, 24, true), disegnaTraccia(t, 24, true)[1]}) {
        const Visto visto = leggi(svg);
        EXPECT_EQ(visto.nodi, (std::set<std::string>{"31", "32", "33"}));
        EXPECT_TRUE(visto.liberati.empty());
        EXPECT_TRUE(conClasse(visto.tutti, "altri").empty());
    }
}

}  // namespace
