// ListaTraccia: trace a program that uses the list library line by line,
// under gdb, and see every pointer, frame and node.
//
//   ListaTraccia [OPTION]... FILE.cpp... [-- ARG...]
//   ListaTraccia [OPTION]... SCRIPT.lista
//   ListaTraccia [OPTION]... -- PROGRAM [ARG...]
//
// The launcher compiles the sources against the library's tracing build
// (lista_traccia), runs gdb in batch with the Python side lista_traccia.py,
// which writes the trace as JSON lines, and turns that into the outputs. See
// --help, the README and doc/traccia.md. Its phases, each in a file of its
// own: the command line (opzioni), the outputs opened before anything runs
// (uscite), the program to trace, compiled if need be (compila), the run
// under gdb (sotto_gdb), the outputs written (uscite) and the last line
// (ultima_riga); segnali says what a signal leaves behind at each.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "compila.h"
#include "opzioni.h"
#include "percorsi.h"
#include "segnali.h"
#include "sotto_gdb.h"
#include "ultima_riga.h"
#include "uscite.h"

namespace {

using namespace tracciatore;

int traccia(int argc, char** argv) {
    Opzioni opzioni;
    int stato = leggiOpzioni(argc, argv, opzioni);
    if (stato != continua) {
        return stato;
    }
    // From here on a signal leaves nothing behind (see segnali.h).
    prendiSegnaliEFigli();
    Uscite uscite;
    if ((stato = apriUscite(opzioni, uscite)) != continua) {
        return stato;
    }

    Percorsi percorsi;
    if (!trovaPercorsi(percorsi)) {
        return errore(
            "cannot find lista_traccia.py, neither installed beside this program "
            "nor in the build tree");
    }
    const std::string gdb = trovaGdb();
    if (gdb.empty()) {
        return errore(
            "gdb not found: ListaTraccia runs the program under gdb "
            "(Debian: apt-get install gdb)");
    }
    Lavoro lavoro;
    if (!creaLavoro(lavoro)) {
        return errore(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    }
    Programma programma;
    if ((stato = preparaProgramma(opzioni, percorsi, lavoro, programma)) != continua) {
        return stato;
    }
    std::string fileTraccia;
    int statoProgramma = 0;
    if ((stato = tracciaSottoGdb(opzioni, percorsi, lavoro, programma, gdb, fileTraccia,
                                 statoProgramma)) != continua) {
        return stato;
    }

    // The trace's file stays open, and readable, once the work folder has
    // gone: once for --json, copied a piece at a time (a trace can be
    // gigabytes), once for the drawing. Its last two records are read now,
    // for the line that says how the run ended.
    std::ifstream tracciaAperta(fileTraccia, std::ios::binary);
    const bool conJson = opzioni.jsonSuStdout || !opzioni.fileJson.empty();
    std::ifstream tracciaJson;
    if (conJson) {
        tracciaJson.open(fileTraccia, std::ios::binary);
    }
    const std::string coda = ultimeRighe(fileTraccia, 2);

    // Only the outputs are left to write: the work folder goes now, and from
    // here on a signal removes their temporary files and ends the tracer at
    // once.
    lavoro.rimuovi();
    soloUscite = 1;
    if (segnaleRicevuto != 0) {
        cancellaAvanzamento();
        return 128 + segnaleRicevuto;
    }
    stato = scriviUscite(opzioni, uscite, tracciaJson, tracciaAperta);
    cancellaAvanzamento();
    if (stato != continua) {
        return stato;
    }
    scriviUltimaRiga(coda, statoProgramma, opzioni, uscite.dove);
    return statoProgramma;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return traccia(argc, argv);
    } catch (const std::exception& e) {
        // Out of memory, or a filesystem error that a check above missed.
        std::fprintf(stderr, "ListaTraccia: %s\n", e.what());
        return 2;
    }
}
