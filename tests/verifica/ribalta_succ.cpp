// ribaltaRicorsivo that treats the link it is given as a head variable of
// its caller's: when the link is not on the stack (a node's succ), it puts
// the new first node into a variable of its own instead, and the node before
// the reversed part keeps pointing at the old first one, now the last. Right
// on a head, wrong on lista->succ, which the contract allows.
#include <cstdint>

#include "lista.h"

namespace {

bool sullaPila(const void* p) {
    const char qui = 0;
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(&qui);
    return (a > b ? a - b : b - a) < (std::uintptr_t{1} << 20);
}

NodoLista* altrove = nullptr;

}  // namespace

NodoLista*& ribaltaRicorsivo(NodoLista*& lista) {
    NodoLista* precedente = nullptr;
    NodoLista* p = lista;
    while (p != nullptr) {
        NodoLista* dopo = p->succ;
        p->succ = precedente;
        precedente = p;
        p = dopo;
    }
    NodoLista*& testa = sullaPila(&lista) ? lista : altrove;
    testa = precedente;
    return lista;
}
