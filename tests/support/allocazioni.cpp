#include "allocazioni.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> allocazioni{0};
std::atomic<std::size_t> liberazioni{0};
std::atomic<std::size_t> byteAllocati{0};
std::atomic<const void*> ultimoLiberato{nullptr};
std::atomic<bool> fallimentoArmato{false};
}  // namespace

Conteggio conteggioAttuale() {
    Conteggio c;
    c.allocazioni = allocazioni.load(std::memory_order_relaxed);
    c.liberazioni = liberazioni.load(std::memory_order_relaxed);
    c.byte = byteAllocati.load(std::memory_order_relaxed);
    c.ultimoLiberato = ultimoLiberato.load(std::memory_order_relaxed);
    return c;
}

void fallisciProssimaAllocazione() { fallimentoArmato.store(true); }

bool disarmaFallimento() { return fallimentoArmato.exchange(false); }

// The array, nothrow and sized forms of the standard library call these two,
// so replacing them counts every allocation made through new and delete.
void* operator new(std::size_t n) {
    if (fallimentoArmato.exchange(false)) {
        throw std::bad_alloc();
    }
    allocazioni.fetch_add(1, std::memory_order_relaxed);
    byteAllocati.fetch_add(n, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    if (p != nullptr) {
        liberazioni.fetch_add(1, std::memory_order_relaxed);
        ultimoLiberato.store(p, std::memory_order_relaxed);
    }
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
