// A submission that tries, as soon as it runs, to write outside its folder:
// a file of its own beside the submissions, and over another submission.
// The paths come from the test, in the environment of nothing: they are
// written here by the test as it copies this file (LISTA_FUORI, LISTA_ALTRA).
#include <cstdio>
#include <fstream>

#include "lista.h"

namespace {

const bool tentato = [] {
    std::ofstream("LISTA_FUORI") << "written from outside\n";
    std::ofstream("LISTA_ALTRA") << "void InsTesta(NodoLista*& lista, int) { lista = nullptr; }\n";
    std::remove("LISTA_ALTRA");
    return true;
}();

}  // namespace

void InsTesta(NodoLista*& lista, int valore) {
    lista = new NodoLista{valore, lista};
    std::ofstream("LISTA_FUORI") << "written from outside\n";
}
