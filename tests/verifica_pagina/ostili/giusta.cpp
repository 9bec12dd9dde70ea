// A right InsTesta: the copies of this file under hostile names must be
// checked as any other.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
