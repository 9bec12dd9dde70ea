// eliminaElemPostoPari that gathers the nodes in a std::vector first: the
// vector is scratch memory, allocated and freed within the call, which the
// contract allows.
#include <vector>

#include "lista.h"

int eliminaElemPostoPari(NodoLista*& lista) {
    std::vector<NodoLista*> nodi;
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        nodi.push_back(p);
    }
    NodoLista* testa = nullptr;
    for (std::size_t i = nodi.size(); i-- > 0;) {
        if (i % 2 == 0) {
            delete nodi[i];
        } else {
            nodi[i]->succ = testa;
            testa = nodi[i];
        }
    }
    lista = testa;
    return static_cast<int>((nodi.size() + 1) / 2);
}
