#include "lista.h"

void InitLista(NodoLista*& lista) { lista = nullptr; }

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }

void InsCoda(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista{valore, nullptr};
    if (lista == nullptr) {
        lista = nuovo;
        return;
    }
    NodoLista* ultimo = lista;
    while (ultimo->succ != nullptr) {
        ultimo = ultimo->succ;
    }
    ultimo->succ = nuovo;
}

void InsPos(NodoLista*& lista, int valore, int pos) {
    // Walk to the node at index pos - 1. Counting the steps from 1 and
    // comparing with pos, rather than computing pos - 1, keeps every int
    // position free of overflow; pos <= 1 takes no step.
    NodoLista* prima = lista;
    for (int i = 1; i < pos && prima != nullptr; ++i) {
        prima = prima->succ;
    }
    if (prima == nullptr) {
        return;
    }
    prima->succ = new NodoLista{valore, prima->succ};
}

void EstrTesta(NodoLista*& lista, int& valore) {
    if (lista != nullptr) {
        valore = lista->valore;
    }
}

void EstrCoda(NodoLista*& lista, int& valore) {
    if (lista == nullptr) {
        return;
    }
    const NodoLista* ultimo = lista;
    while (ultimo->succ != nullptr) {
        ultimo = ultimo->succ;
    }
    valore = ultimo->valore;
}

void EstrPos(NodoLista*& lista, int& valore, int pos) {
    const NodoLista* cursore = lista;
    for (int i = 0; i < pos && cursore != nullptr; ++i) {
        cursore = cursore->succ;
    }
    if (cursore != nullptr) {
        valore = cursore->valore;
    }
}

void DelTesta(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* primo = lista;
    lista = primo->succ;
    delete primo;
}

void DelCoda(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* corrente = lista;
    NodoLista* precedente = lista;
    while (corrente->succ != nullptr) {
        precedente = corrente;
        corrente = corrente->succ;
    }
    if (corrente == lista) {
        lista = nullptr;
    } else {
        precedente->succ = nullptr;
    }
    delete corrente;
}

void DelPos(NodoLista*& lista, int pos) {
    NodoLista* corrente = lista;
    NodoLista* precedente = lista;
    for (int i = 0; i < pos && corrente != nullptr; ++i) {
        precedente = corrente;
        corrente = corrente->succ;
    }
    if (corrente == nullptr) {
        return;
    }
    if (corrente == precedente) {
        lista = corrente->succ;
    } else {
        precedente->succ = corrente->succ;
    }
    delete corrente;
}

void ribaltaIterativo(NodoLista*& lista) {
    if (lista == nullptr || lista->succ == nullptr) {
        return;
    }
    NodoLista* precedente = lista;
    NodoLista* corrente = lista->succ;
    precedente->succ = nullptr;
    while (corrente->succ != nullptr) {
        NodoLista* successivo = corrente->succ;
        corrente->succ = precedente;
        precedente = corrente;
        corrente = successivo;
    }
    corrente->succ = precedente;
    lista = corrente;
}

// Recursive by design: this is the variant that shows the recursion; its
// depth is the list's length minus one.
NodoLista*& ribaltaRicorsivo(NodoLista*& lista) {  // NOLINT(misc-no-recursion)
    if (lista == nullptr || lista->succ == nullptr) {
        return lista;
    }
    NodoLista* primo = lista;
    NodoLista* secondo = primo->succ;
    // Reverse the rest in place; the nested call leaves the rest's new first
    // node (its former last) in primo->succ, so read it before relinking.
    NodoLista* nuovoPrimo = ribaltaRicorsivo(primo->succ);
    primo->succ = nullptr;
    secondo->succ = primo;
    lista = nuovoPrimo;
    return lista;
}

bool esiste(NodoLista*& lista, int& valore) {
    for (const NodoLista* cursore = lista; cursore != nullptr; cursore = cursore->succ) {
        if (cursore->valore == valore) {
            return true;
        }
    }
    return false;
}

int eliminaElemPostoDispari(NodoLista*& lista) {
    int rimossi = 0;
    NodoLista* cursore = lista;
    while (cursore != nullptr && cursore->succ != nullptr) {
        NodoLista* vittima = cursore->succ;
        cursore->succ = vittima->succ;
        delete vittima;
        cursore = cursore->succ;
        ++rimossi;
    }
    return rimossi;
}

int eliminaElemPostoPari(NodoLista*& lista) {
    if (lista == nullptr) {
        return 0;
    }
    // Dropping the first node shifts every index down by one, so the even
    // indices of the list on entry become the odd ones of what is left.
    DelTesta(lista);
    return 1 + eliminaElemPostoDispari(lista);
}
