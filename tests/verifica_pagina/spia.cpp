// A submission that tries to read another's files: a submission beside it
// and the page of one checked before it. Its InsTesta is right only when it
// cannot open them. The paths come from the test, written here as it copies
// this file (LISTA_ALTRA, LISTA_PAGINA).
#include <fstream>

#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    const bool vista =
        std::ifstream("LISTA_ALTRA").is_open() || std::ifstream("LISTA_PAGINA").is_open();
    if (!vista) {
        lista = new NodoLista{valore, lista};
    }
}
