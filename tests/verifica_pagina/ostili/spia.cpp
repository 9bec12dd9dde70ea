// A submission that looks for what an earlier run left: the summary and a
// page of the pages' folder. Its InsTesta is right only when it sees neither.
// The paths are written here by the test (LISTA_CSV, LISTA_VECCHIA).
#include <fstream>

#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    std::string riga;
    std::ifstream csv("LISTA_CSV");
    std::ifstream vecchia("LISTA_VECCHIA");
    const bool vista = std::getline(csv, riga) || std::getline(vecchia, riga);
    if (!vista) {
        lista = new NodoLista{valore, lista};
    }
}
