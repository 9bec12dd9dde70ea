// An inline InsTesta, and a DelTesta inside a namespace: neither is the
// function lista.h declares.
#include "lista.h"

inline void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }

namespace mio {

void DelTesta(NodoLista*& lista) {
    NodoLista* via = lista;
    lista = via->succ;
    delete via;
}

}  // namespace mio
