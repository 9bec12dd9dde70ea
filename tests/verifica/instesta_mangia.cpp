// InsTesta that asks for memory without end.
#include <cstdlib>
#include <cstring>

#include "lista.h"

void InsTesta(NodoLista*& lista, int valore) {
    for (;;) {
        void* p = std::malloc(1 << 20);
        std::memset(p, 1, 1 << 20);
    }
    lista = new NodoLista{valore, lista};
}
