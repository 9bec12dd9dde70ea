// Where the tracer finds the rest of itself (its gdb side, the library's
// tracing build and source, the shell built for tracing), and the temporary
// folder it works in.
#ifndef LISTA_TRACCIA_PERCORSI_H
#define LISTA_TRACCIA_PERCORSI_H

#include <string>

#include "comando.h"

namespace tracciatore {

// What the launcher needs, in the build tree or in an installed prefix.
struct Percorsi {
    std::string python;    // lista_traccia.py
    std::string listaCpp;  // the library's source, shown beside the trace
    std::string include;   // the folder of lista.h
    std::string libreria;  // liblista_traccia.a
    std::string shell;     // the shell built for tracing
};

// Installed, the files lie at fixed places relative to the program's own
// folder, so that the tree can be moved; otherwise this is the build tree.
// The program that lies where it was built uses the build tree's files,
// even when an installed tree happens to sit beside that folder.
bool trovaPercorsi(Percorsi& p);

// The temporary folder of a run, removed at the end, or before the outputs
// are written (rimuovi); kept when LISTA_TRACCIA_TIENI is set.
using comando::Lavoro;

// Makes the folder of a run; false, with errno, when it cannot.
bool creaLavoro(Lavoro& lavoro);

}  // namespace tracciatore

#endif
