// The tracer's command line: its options, and the operands that say what to
// trace (sources, a script or a program) and with which arguments.
#ifndef LISTA_TRACCIA_OPZIONI_H
#define LISTA_TRACCIA_OPZIONI_H

#include <cstddef>
#include <string>
#include <vector>

namespace tracciatore {

// What is traced: sources compiled here, a ListaShell script, or a program
// already built against the tracing library.
enum class Modo { sorgenti, script, programma };

struct Opzioni {
    std::string fileJson;  // "-": the standard output, once the run is over
    std::string filePagina;
    std::string cartellaSvg;
    bool soloLibreria = false;
    std::size_t maxPassi = 10000;
    double secondi = 10;
    double secondiCompilazione = 60;
    std::size_t maxNodi = 24;
    bool conLibreria = false;  // the page opens with the library's lines shown

    Modo modo = Modo::sorgenti;
    std::vector<std::string> prima;  // the operands before "--": sources or a script
    std::vector<std::string> dopo;   // those after it: arguments, or a program and its own
    std::string nome;                // the program's name, for NAME.html
    bool predefinito = false;        // no output was asked for: NAME.html is written
    bool jsonSuStdout = false;       // --json -
};

// What each phase of the tracer returns when the tracer is to go on; any
// other value is the status it ends with, its message already written.
constexpr int continua = -1;

// Reads the command line into opzioni and checks what it can before anything
// runs: the operands are readable sources or a script, and no output is one
// of them. Returns continua, or 0 after --help or --version, 2 after the
// message of a bad command line.
int leggiOpzioni(int argc, char** argv, Opzioni& opzioni);

// Writes "ListaTraccia: messaggio" on the standard error; returns 2.
int errore(const std::string& messaggio);

// Seconds as an option gives them, for a message: 10, 0.5.
std::string secondiScritti(double secondi);

}  // namespace tracciatore

#endif
