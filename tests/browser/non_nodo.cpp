// A learner's program whose nodes hold what no cell can draw: a forgotten
// InitLista leaves garbage in lista (sporca's locals lie where costruisci's
// will: a global's address, no node), which InsTesta puts in its node's
// succ; a node made without an initialiser has neither member set.
#include "lista.h"

unsigned long rumore[4];

int sporca() {
    NodoLista* a = reinterpret_cast<NodoLista*>(&rumore[0]);
    NodoLista* b = a;
    return a == b;
}

int costruisci() {
    NodoLista* lista;
    InsTesta(lista, 1);
    NodoLista* fresco = new NodoLista;
    fresco->valore = 2;
    delete fresco;
    return lista->valore;
}

int main() {
    sporca();
    return costruisci() == 1 ? 0 : 1;
}
