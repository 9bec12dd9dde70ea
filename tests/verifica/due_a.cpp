// InsTesta, defined here and again in due_b.cpp.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
