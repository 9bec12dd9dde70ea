// The trace of a learner's function on its counterexample: a small program
// that builds the counterexample's list node by node and calls the function
// once, built with the learner's sources against the library's tracing build
// (the learner's functions in place of the library's, its main left out), and
// run under ListaTraccia. The trace is cut to the call: it starts where the
// function is entered and ends where it returns, since the steps that build
// the list are not the lesson.
#ifndef LISTA_VERIFICA_TRACCIA_CASO_H
#define LISTA_VERIFICA_TRACCIA_CASO_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pagina_verifica.h"
#include "traccia.h"

// What making a trace needs; found beside the program when installed, else
// in the build tree.
struct StrumentiTraccia {
    std::string listaTraccia;  // the tracer
    std::string libreria;      // liblista_traccia.a
    std::string include;       // the folder of lista.h
    std::string compilatore;   // $CXX, or the one this tree was built with, or c++
};

// Fills strumenti; false with the reason when the tracer or its library is
// missing.
bool trovaStrumentiTraccia(StrumentiTraccia& strumenti, std::string& motivo);

// The program of a counterexample (funzione is one entry of the result's
// "funzioni", with its "controesempio"): its source text. It builds the
// list, makes the call, and frees the nodes the call left in the list, so
// that a trace's summary names only the function's own leaks.
std::string programmaCaso(const nlohmann::json& funzione);

// Which nodes the expected list holds after the call, index by index, by
// their index in the case's list (#1 the head is 0); -1 for a node the call
// must allocate. Empty when the function or its case is unknown.
std::vector<int> nodiAttesiDi(const nlohmann::json& funzione);

// The steps of traccia from the call of funzione out of main to its return
// into main, then the run's last step (after the case's own end freed the
// list), numbered again from 0; the whole trace when there is no such call.
// The end record stays.
Traccia tagliaAllaChiamata(const Traccia& traccia, const std::string& funzione);

// Where funzione's trace (cut to the call) went wrong, into caso's passo,
// file, riga and nota: the first step at which, checked in this order, a
// node that the expected list keeps is lost or freed, a cycle closes, a link
// leads to a freed node, a value that the list keeps is overwritten (each of
// these holding from there to the call's end), or a memory error is made;
// else the step that returns into main. But when the check saw the call
// crash at a line that the trace visits only before that step (the trace,
// without the sanitizers, ran past the crash), the crash at that line, at
// its last visit. file is the name of the learner's source as sorgenti
// gives it; where no line of theirs led to that step, no nota is given, and
// motivo says why.
void doveSbagliata(const Traccia& tagliata, const nlohmann::json& funzione,
                   const std::vector<std::string>& sorgenti, TracciaCaso& caso);

// Builds and traces the counterexample of funzione in the scratch folder
// cartella, with the learner's sorgenti, and returns the tracer's page of the
// call, or why there is none (the tracer missing, gdb missing or not allowed
// to trace...).
TracciaCaso tracciaCaso(const StrumentiTraccia& strumenti, const std::vector<std::string>& sorgenti,
                        const nlohmann::json& funzione, const std::string& cartella);

// The traces of every wrong function of esito (the --json result), each
// made in a folder of its own under cartella; without the tools, none, and
// motivo says why.
std::vector<TracciaCaso> tracceDi(const nlohmann::json& esito,
                                  const std::vector<std::string>& sorgenti,
                                  const std::string& cartella, std::string& motivo);

#endif
