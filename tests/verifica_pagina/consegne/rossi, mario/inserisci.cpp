/*
 * Puts a new node holding valore before the list's first.
 */
#include "lista_mia.h"

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
