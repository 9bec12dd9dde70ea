// A submission that does not compile.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    lista = new NodoLista { valore, lista }
}
