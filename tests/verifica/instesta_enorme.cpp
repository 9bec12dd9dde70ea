// InsTesta asks for an array of 4 GB, which the sanitizer's allocator
// refuses: a crash that names the kind of the refusal.
#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    int* scorta = new int[1000000000];
    scorta[0] = valore;
    lista = new NodoLista{scorta[0], lista};
    delete[] scorta;
}
