// Heap accounting for the test binaries: allocazioni.cpp replaces the global
// operator new and operator delete with versions that count every call. A
// test reads the counters just before and just after a library call, so that
// only what the library itself allocates or frees is seen. A test can also
// make one allocation fail, to see what a call does on std::bad_alloc.
#ifndef LISTA_TEST_ALLOCAZIONI_H
#define LISTA_TEST_ALLOCAZIONI_H

#include <cstddef>

struct Conteggio {
    std::size_t allocazioni = 0;           // calls of operator new
    std::size_t liberazioni = 0;           // calls of operator delete on a non-null pointer
    std::size_t byte = 0;                  // bytes asked of operator new
    const void* ultimoLiberato = nullptr;  // last pointer given to operator delete
};

// The counters since the program started.
Conteggio conteggioAttuale();

// Makes the next call of operator new throw std::bad_alloc without
// allocating (and without counting it); the calls after it allocate again.
// Arm it right before the call under test, since anything that allocates in
// between takes the failure. The switch stays armed until an allocation
// takes it or disarmaFallimento() is called.
void fallisciProssimaAllocazione();

// The same, after letting riuscite allocations through: it makes the
// (riuscite + 1)-th call of operator new from now throw. A test that tries
// every count in turn makes each allocation of the code under test fail once.
void fallisciDopo(std::size_t riuscite);

// Disarms the switch and says whether it was still armed, that is, whether
// the allocation meant to fail was never attempted.
bool disarmaFallimento();

// What f() allocated and freed; ultimoLiberato is the last block it freed, or
// null when it freed nothing.
template <typename F>
Conteggio contaDurante(F&& f) {
    const Conteggio prima = conteggioAttuale();
    f();
    Conteggio dopo = conteggioAttuale();
    Conteggio delta;
    delta.allocazioni = dopo.allocazioni - prima.allocazioni;
    delta.liberazioni = dopo.liberazioni - prima.liberazioni;
    delta.byte = dopo.byte - prima.byte;
    delta.ultimoLiberato = delta.liberazioni > 0 ? dopo.ultimoLiberato : nullptr;
    return delta;
}

#endif
