// DelTesta that waits a while after each removal, on the clock, not the CPU.
#include <unistd.h>

#include "lista.h"

void DelTesta(NodoLista*& lista) {
    if (lista == nullptr) {
        return;
    }
    NodoLista* primo = lista;
    lista = primo->succ;
    delete primo;
    sleep(5);
}
