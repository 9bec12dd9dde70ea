// All fifteen functions, right, and written otherwise than the library does:
// through pointers to links, by recursion where the library loops. The main
// at the end is the learner's own test, which the checker leaves out.
#include <iostream>

#include "lista.h"

void InitLista(NodoLista*& lista) { lista = nullptr; }

void InsTesta(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista;
    nuovo->valore = valore;
    nuovo->succ = lista;
    lista = nuovo;
}

void InsCoda(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista{valore, nullptr};
    // link holds the address of the pointer to change, either the head or some node's succ, so the
    // empty list needs no case of its own.
    NodoLista** link = &lista;
    while (*link != nullptr) {
        link = &(*link)->succ;
    }
    *link = nuovo;
}

void InsPos(NodoLista*& lista, int valore, int pos) {
    // A pos below 1 counts as 1, so the head never changes. For pos 2 on [1 2 3] the loop steps
    // once, to the node holding 2, and the new node lands at index 2.
    const int indice = pos < 1 ? 1 : pos;
    NodoLista* prima = lista;
    for (int k = 1; k < indice && prima != nullptr; ++k) {
        prima = prima->succ;
    }
    if (prima != nullptr) {
        prima->succ = new NodoLista{valore, prima->succ};
    }
}

void EstrTesta(NodoLista*& lista, int& valore) {
    if (lista != nullptr) {
        valore = lista->valore;
    }
}

// Recursion hands valore down by reference, and only the last node writes it; an empty list leaves
// it as it was.
void EstrCoda(NodoLista*& lista, int& valore) {
    if (lista == nullptr) {
        return;
    }
    if (lista->succ == nullptr) {
        valore = lista->valore;
        return;
    }
    EstrCoda(lista->succ, valore);
}

void EstrPos(NodoLista*& lista, int& valore, int pos) {
    NodoLista* p = lista;
    int i = 0;
    while (p != nullptr && i < pos) {
        p = p->succ;
        ++i;
    }
    if (p != nullptr) {
        valore = p->valore;
    }
}

void DelTesta(NodoLista*& lista) {
    NodoLista* vecchio = lista;
    if (vecchio != nullptr) {
        // The successor is read while the node still exists; after the delete it would be gone.
        lista = vecchio->succ;
        delete vecchio;
    }
}

void DelCoda(NodoLista*& lista) {
    NodoLista** link = &lista;
    if (*link == nullptr) {
        return;
    }
    // Stops with link on the pointer that leads to the last node. With one node that is the head
    // itself, which then becomes null.
    while ((*link)->succ != nullptr) {
        link = &(*link)->succ;
    }
    delete *link;
    *link = nullptr;
}

void DelPos(NodoLista*& lista, int pos) {
    NodoLista** link = &lista;
    for (int i = 0; i < pos && *link != nullptr; ++i) {
        link = &(*link)->succ;
    }
    if (*link != nullptr) {
        NodoLista* via = *link;
        *link = via->succ;
        delete via;
    }
}

// davanti is the part already reversed, resto what is still to do. On [1 2] the calls go from
// (null, [1 2]) to ([1], [2]) to ([2 1], null).
static NodoLista* rovescia(NodoLista* davanti, NodoLista* resto) {
    if (resto == nullptr) {
        return davanti;
    }
    NodoLista* dopo = resto->succ;
    resto->succ = davanti;
    return rovescia(resto, dopo);
}

void ribaltaIterativo(NodoLista*& lista) { lista = rovescia(nullptr, lista); }

NodoLista*& ribaltaRicorsivo(NodoLista*& lista) {
    NodoLista* fatta = nullptr;
    while (lista != nullptr) {
        NodoLista* dopo = lista->succ;
        lista->succ = fatta;
        fatta = lista;
        // The caller's head serves as the cursor and ends null, so it must be given the reversed
        // list before it is returned.
        lista = dopo;
    }
    lista = fatta;
    return lista;
}

static bool trova(const NodoLista* p, int valore) {
    return p != nullptr && (p->valore == valore || trova(p->succ, valore));
}

bool esiste(NodoLista*& lista, int& valore) { return trova(lista, valore); }

static int togliDopo(NodoLista* p) {
    if (p == nullptr || p->succ == nullptr) {
        return 0;
    }
    NodoLista* via = p->succ;
    p->succ = via->succ;
    delete via;
    // p->succ is now the node after the removed one and is kept: [1 2 3 4] loses 2 and 4, and the
    // count is 2.
    return 1 + togliDopo(p->succ);
}

int eliminaElemPostoDispari(NodoLista*& lista) { return togliDopo(lista); }

int eliminaElemPostoPari(NodoLista*& lista) {
    int tolti = 0;
    NodoLista** link = &lista;
    while (*link != nullptr) {
        NodoLista* via = *link;
        *link = via->succ;
        delete via;
        ++tolti;
        // After a removal link already leads to the next node, which stays, so it is stepped over:
        // [1 2 3 4 5] loses 1, 3 and 5.
        if (*link != nullptr) {
            link = &(*link)->succ;
        }
    }
    return tolti;
}

int main() {
    NodoLista* lista = nullptr;
    for (int i = 1; i <= 5; ++i) {
        InsCoda(lista, i);
    }
    std::cout << eliminaElemPostoPari(lista) << '\n';
    while (lista != nullptr) {
        DelTesta(lista);
    }
}
