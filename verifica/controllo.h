// The core of ListaVerifica, for its main and for any other program that
// checks learners' sources (the teacher's mode): compile the sources, find
// the functions of lista.h they define, link them with the bench, run each
// function's cases in a limited child, shrink the first that fails, and
// write the verdicts as text or as JSON (doc/verifica.md).
#ifndef LISTA_VERIFICA_CONTROLLO_H
#define LISTA_VERIFICA_CONTROLLO_H

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "casi.h"
#include "processi.h"

namespace verifica {

// Where the header and the bench are: installed, relative to the program's
// own folder; otherwise, or where it was built, in the build tree. False
// when neither is there.
struct Percorsi {
    std::string include;  // the folder of lista.h
    std::string banco;    // the bench's archive, with the weak library
};
bool trovaPercorsi(Percorsi& p);

// SIGINT, SIGTERM or SIGHUP, once prendiSegnali has been called: what runs
// is killed, and the checks stop, returning 128 + the signal's number. The
// programs' one handler (processi.h).
using comando::prendiSegnali;
using comando::segnaleRicevuto;

// What to check.
struct Richiesta {
    std::vector<std::string> sorgenti;  // as the user named them
    std::uint64_t casi = 1000;          // for each function
    std::uint64_t seme = 1;
    std::vector<std::string> funzioni;  // only these; empty: all that are defined
};

// A function of lista.h that the sources define.
struct Definizione {
    Funzione funzione;
    std::size_t sorgente;  // index of the source that defines it
    int riga = 0;          // its line there, 0 when unknown
};

// The shrunk case that a wrong function fails.
struct Controesempio {
    Caso caso;
    Tipo tipo = Tipo::nessuno;
    Risultato ottenuto;
    bool finito = true;  // false: it crashed, ran out of memory or did not return
    std::string motivo;
    std::string rapporto;  // a crash: the sanitizer's report, as the bench wrote it
    // A crash that the sanitizers caught: ottenuto's testa and nodi are the
    // nodes as they were when it crashed, as the bench wrote them.
    bool alCrash = false;
};

struct Verdetto {
    Definizione definizione;
    std::uint64_t casi = 0;  // generated cases run
    bool giusta = true;
    bool piccolo = false;         // the first failing case was a small one
    Controesempio controesempio;  // when !giusta
};

// Checks the sources, with the scratch folder cartella: 0 with the verdicts
// (in the order of the sources and their lines), 2 after saying why on the
// standard error (sources that do not compile or define none of the
// functions, a --function they do not define, a tool missing), 128 + N after
// signal N.
int verificaSorgenti(const Percorsi& percorsi, const Richiesta& richiesta,
                     const std::string& cartella, std::vector<Verdetto>& verdetti);

// The verdicts as ListaVerifica writes them on the standard output.
std::string testoVerdetti(const std::vector<Verdetto>& verdetti, const Richiesta& richiesta);

// The verdicts as the JSON of --json, ending with a newline.
std::string jsonVerdetti(const std::vector<Verdetto>& verdetti, const Richiesta& richiesta);

}  // namespace verifica

#endif
