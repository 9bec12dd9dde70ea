// The page of a check: one self-contained HTML file that says, for each
// function the learner's sources define, whether it is right; for a wrong
// one, the smallest case it fails on as ListaVerifica prints it, the reason,
// the nodes the contract leaves and the nodes the call left, drawn alike as
// the tracer draws a step, and the learner's function traced line by line on
// exactly that case (the tracer's own page, inside the same file).
//
// Its input is the --json result of a check (doc/verifica.md): the page
// knows nothing of how the check was made.
#ifndef LISTA_VERIFICA_PAGINA_VERIFICA_H
#define LISTA_VERIFICA_PAGINA_VERIFICA_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

// The trace of one wrong function on its counterexample, or why there is
// none.
struct TracciaCaso {
    std::string funzione;  // the function's name, as in the result
    bool presente = false;
    std::string pagina;  // the tracer's page of the trace, when presente
    std::string motivo;  // why there is no trace, when not presente
    // Where it went wrong, when presente: the first step of the cut trace
    // from which the contract can no longer hold, the learner's line that
    // led there, and the note that says what happened.
    std::size_t passo = 0;
    std::string file;
    std::size_t riga = 0;
    std::string nota;  // empty: no such step found
};

// The call of a counterexample as the learner would write it, from the
// result's "argomenti": "InsPos(lista, 0, 1)", "EstrTesta(lista, valore)".
std::string chiamataCaso(const nlohmann::json& funzione);

// A list of values as ListaVerifica writes one: "[1 0]", "[]".
std::string testoLista(const nlohmann::json& valori);

// The verdict of a wrong function in one line, as ListaVerifica prints it:
// "mio.cpp:3: InsPos is wrong: InsPos(lista, 0, 1) on [1] gave [0 1],
// expected [1 0]"; for a right one "mio.cpp:20: DelCoda is right (N cases)".
std::string rigaVerdetto(const nlohmann::json& funzione);

// The anchor of a function's section in the page, and of its trace.
std::string ancoraFunzione(const std::string& nome);
std::string ancoraTraccia(const std::string& nome);

// Writes the page of esito (the --json result) for the sources named
// titolo. tracce holds the traces of the wrong functions, by name; a wrong
// function without one gets "no trace" and the reason given, or nessunaTraccia
// when it is not among them.
void scriviPaginaVerifica(std::ostream& uscita, const nlohmann::json& esito,
                          const std::string& titolo, const std::vector<TracciaCaso>& tracce,
                          const std::string& nessunaTraccia);

// The policy of the check's page, which holds its own styles, the pictures'
// and the tracer's page: its styles and scripts by their hashes.
std::string politicaPaginaVerifica();

#endif
