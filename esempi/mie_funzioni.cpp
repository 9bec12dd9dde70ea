// A learner's own versions of four of the list's functions. The main below
// is the learner's own test, which runs without a fault; ListaVerifica finds
// what it misses (and leaves the main out):
//
//   ListaVerifica esempi/mie_funzioni.cpp
//
// InsTesta is right. InsPos walks one step too many, DelCoda expects two
// nodes at least, and esiste moves the caller's head along the list.
#include <cstdio>

#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista;
    nuovo->valore = valore;
    nuovo->succ = lista;
    lista = nuovo;
}

void InsPos(NodoLista*& lista, int valore, int pos) {
    NodoLista* prima = lista;
    for (int i = 0; i < pos && prima != nullptr; ++i) {
        prima = prima->succ;
    }
    if (prima != nullptr) {
        prima->succ = new NodoLista{valore, prima->succ};
    }
}

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* penultimo = lista;
    while (penultimo->succ->succ != nullptr) {
        penultimo = penultimo->succ;
    }
    delete penultimo->succ;
    penultimo->succ = nullptr;
}

bool esiste(NodoLista*& lista, int& valore) {
    while (lista != nullptr && lista->valore != valore) {
        lista = lista->succ;
    }
    return lista != nullptr;
}

void stampa(const NodoLista* lista) {
    for (; lista != nullptr; lista = lista->succ) {
        std::printf("%d ", lista->valore);
    }
    std::printf("\n");
}

int main() {
    NodoLista* lista = nullptr;
    for (int valore = 4; valore >= 1; --valore) {
        InsTesta(lista, valore);
    }
    stampa(lista);
    InsPos(lista, 9, 1);
    stampa(lista);
    DelCoda(lista);
    stampa(lista);
    int cercato = 1;
    std::printf("%s\n", esiste(lista, cercato) ? "1 is there" : "1 is not there");
    while (lista != nullptr) {
        NodoLista* primo = lista;
        lista = lista->succ;
        delete primo;
    }
    return 0;
}
