// A program that defines none of the list's functions: it only uses them.
#include "lista.h"

int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    DelTesta(lista);
    return 0;
}
