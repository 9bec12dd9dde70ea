// What the tracer runs under gdb: the learner's sources compiled here against
// the library's tracing build, the shell built for tracing (for a script), or
// a program found along PATH.
#ifndef LISTA_TRACCIA_COMPILA_H
#define LISTA_TRACCIA_COMPILA_H

#include <string>
#include <vector>

#include "opzioni.h"
#include "percorsi.h"

namespace tracciatore {

// A program to trace and the arguments it gets.
struct Programma {
    std::string percorso;
    std::vector<std::string> argomenti;
};

// Makes programma ready for what opzioni trace, compiling the sources into
// the folder of lavoro. Returns continua; 128 + N when signal N reached the
// tracer; or 2 after saying why there is no program (the sources did not
// compile, the compiler or the program could not be run).
int preparaProgramma(const Opzioni& opzioni, const Percorsi& percorsi, const Lavoro& lavoro,
                     Programma& programma);

}  // namespace tracciatore

#endif
