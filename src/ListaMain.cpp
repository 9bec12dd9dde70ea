// Demonstration of the list library: runs one fixed script of insertions,
// reads, removals and a reversal, and writes each step's effect to standard
// output. Reads no arguments and no input; always exits with status 0.
#include <iostream>

#include "lista.h"

// Writes every value from head to tail, each followed by a tab, then a
// newline, and flushes. An empty list gives an empty line. Changes neither
// the head nor any node.
void StampaLista(NodoLista*& lista) {
    for (const NodoLista* cursore = lista; cursore != nullptr; cursore = cursore->succ) {
        std::cout << cursore->valore << '\t';
    }
    std::cout << std::endl;
}

int main() {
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
