// Demonstration of the list library: runs one fixed script of insertions,
// reads, removals and a reversal, and writes each step's effect to standard
// output, with exit status 0. Reads no input. Without arguments it runs the
// demo; --help and --version answer and exit 0; any other argument is
// refused on the standard error with exit status 2.
#include <cstring>
#include <iostream>

#include "lista.h"

#ifndef LISTA_VERSIONE
#define LISTA_VERSIONE "unknown"
#endif

namespace {

const char* const uso =
    "Usage: ListaMain [OPTION]\n"
    "Run a fixed demonstration of the list library: insertions at the head, the tail\n"
    "and a position, reads, removals and a reversal, writing each step and the list\n"
    "after it. Exit status 0; 2 for a bad argument.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

// What the arguments ask, when there are some: writes the help or the
// version (status 0) or refuses the first argument that is neither, as the
// other programs refuse a bad option (status 2). Returns -1 when there are
// no arguments, so that the demo runs.
int rispondiAgliArgomenti(int argc, char** argv) {
    if (argc < 2) {
        return -1;
    }
    const char* primo = argv[1];
    if (argc == 2 && (std::strcmp(primo, "--help") == 0 || std::strcmp(primo, "-h") == 0)) {
        std::cout << uso;
        return 0;
    }
    if (argc == 2 && std::strcmp(primo, "--version") == 0) {
        std::cout << "ListaMain " << LISTA_VERSIONE << '\n';
        return 0;
    }
    const bool opzione = primo[0] == '-' && primo[1] != '\0';
    const bool conosciuta = std::strcmp(primo, "--help") == 0 || std::strcmp(primo, "-h") == 0 ||
                            std::strcmp(primo, "--version") == 0;
    const char* sbagliato = conosciuta ? argv[2] : primo;
    std::cerr << "ListaMain: "
              << (!conosciuta && opzione ? "unknown option '" : "unexpected argument '")
              << sbagliato << "'\nTry 'ListaMain --help' for more information.\n";
    return 2;
}

}  // namespace

// Writes every value from head to tail, each followed by a tab, then a
// newline, and flushes. An empty list gives an empty line. Changes neither
// the head nor any node.
void StampaLista(NodoLista*& lista) {
    for (const NodoLista* cursore = lista; cursore != nullptr; cursore = cursore->succ) {
        std::cout << cursore->valore << '\t';
    }
    std::cout << std::endl;
}

int main(int argc, char** argv) {
    if (const int stato = rispondiAgliArgomenti(argc, argv); stato >= 0) {
        return stato;
    }
    NodoLista* lista;
    int valore = 0;

    // Construction: head, tail and positional insertions.
    std::cout << "Init Lista" << std::endl;
    InitLista(lista);
    StampaLista(lista);
    std::cout << "InsTesta 1" << std::endl;
    InsTesta(lista, 1);
    StampaLista(lista);
    std::cout << "InsTesta 2" << std::endl;
    InsTesta(lista, 2);
    StampaLista(lista);
    std::cout << "InsTesta 3" << std::endl;
    InsTesta(lista, 3);
    StampaLista(lista);
    std::cout << "InsCoda 4" << std::endl;
    InsCoda(lista, 4);
    StampaLista(lista);
    std::cout << "InsCoda 5" << std::endl;
    InsCoda(lista, 5);
    StampaLista(lista);
    std::cout << "InsPos 6 in [3]" << std::endl;
    InsPos(lista, 6, 3);
    // Under this one label the demo also appends a 4: the list grows by two.
    InsCoda(lista, 4);
    StampaLista(lista);
    std::cout << "InsCoda 4" << std::endl;
    InsCoda(lista, 4);
    StampaLista(lista);
    std::cout << "InsCoda 4" << std::endl;
    InsCoda(lista, 4);
    StampaLista(lista);
    std::cout << "InsCoda 4" << std::endl;
    InsCoda(lista, 4);
    StampaLista(lista);
    std::cout << "Stampa Lista" << std::endl;
    StampaLista(lista);

    // Inspection: each value is read before its line is written.
    EstrTesta(lista, valore);
    std::cout << "EstrTesta " << valore << std::endl;
    EstrCoda(lista, valore);
    std::cout << "EstrCoda " << valore << std::endl;
    EstrPos(lista, valore, 3);
    std::cout << "EstrPos [3] " << valore << std::endl;

    // Dismantling: three removals, then the recursive reversal.
    DelTesta(lista);
    DelCoda(lista);
    DelPos(lista, 3);
    std::cout << "DelTesta, DelCoda, DelPos[3]" << std::endl;
    StampaLista(lista);
    std::cout << "ribalta ricorsivo\n" << std::endl;
    ribaltaRicorsivo(lista);
    StampaLista(lista);

    // The seven nodes still linked are left to the operating system.
    return 0;
}
