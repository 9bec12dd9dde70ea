// InsTesta again, beside the one of due_a.cpp.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista{valore, lista};
    lista = nuovo;
}
