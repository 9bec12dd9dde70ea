// A DelTesta that does not compile.
#include "lista.h"

void DelTesta(NodoLista*& lista) { lista = lista->seguente; }
