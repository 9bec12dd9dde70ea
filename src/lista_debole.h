// Force-included (-include) when lista.cpp is built for programs that link a
// learner's own definitions of some of the list's functions: every function
// is declared weak, so that a learner's definition takes the place of the
// library's, and the library supplies the rest.
#ifndef LISTA_DEBOLE_H
#define LISTA_DEBOLE_H

#include "lista.h"

// The declarations repeat lista.h's on purpose: only the attribute is new.
// NOLINTBEGIN(readability-redundant-declaration)
__attribute__((weak)) void InitLista(NodoLista*& lista);
__attribute__((weak)) void InsTesta(NodoLista*& lista, int valore);
__attribute__((weak)) void InsCoda(NodoLista*& lista, int valore);
__attribute__((weak)) void InsPos(NodoLista*& lista, int valore, int pos);
__attribute__((weak)) void EstrTesta(NodoLista*& lista, int& valore);
__attribute__((weak)) void EstrCoda(NodoLista*& lista, int& valore);
__attribute__((weak)) void EstrPos(NodoLista*& lista, int& valore, int pos);
__attribute__((weak)) void DelTesta(NodoLista*& lista);
__attribute__((weak)) void DelCoda(NodoLista*& lista);
__attribute__((weak)) void DelPos(NodoLista*& lista, int pos);
__attribute__((weak)) void ribaltaIterativo(NodoLista*& lista);
__attribute__((weak)) NodoLista*& ribaltaRicorsivo(NodoLista*& lista);
__attribute__((weak)) bool esiste(NodoLista*& lista, int& valore);
__attribute__((weak)) int eliminaElemPostoDispari(NodoLista*& lista);
__attribute__((weak)) int eliminaElemPostoPari(NodoLista*& lista);
// NOLINTEND(readability-redundant-declaration)

#endif
