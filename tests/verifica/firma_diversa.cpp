// An InsTesta that takes the head by value: it is not lista.h's InsTesta,
// and inserts nothing the caller can see.
#include "lista.h"

void InsTesta(NodoLista* lista, int valore) {
    lista = new NodoLista{valore, lista};
    delete lista;
}
