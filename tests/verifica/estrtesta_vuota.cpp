// EstrTesta that forgets the empty list.
#include "lista.h"

void EstrTesta(NodoLista*& lista, int& valore) { valore = lista->valore; }

int main() {
    NodoLista* l = nullptr;
    InsTesta(l, 3);
    int v = 0;
    EstrTesta(l, v);
    return v == 3 ? 0 : 1;
}
