#include "allocazioni.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> allocazioni{0};
std::atomic<std::size_t> liberazioni{0};
std::atomic<std::size_t> byteAllocati{0};
std::atomic<const void*> ultimoLiberato{nullptr};
// Allocations still to let through before the one that fails; -1 when
// nothing is to fail.
std::atomic<long> primaDelFallimento{-1};
}  // namespace

Conteggio conteggioAttuale() {
    Conteggio c;
    c.allocazioni = allocazioni.load(std::memory_order_relaxed);
    c.liberazioni = liberazioni.load(std::memory_order_relaxed);
    c.byte = byteAllocati.load(std::memory_order_relaxed);
    c.ultimoLiberato = ultimoLiberato.load(std::memory_order_relaxed);
    return c;
}

void fallisciProssimaAllocazione() { fallisciDopo(0); }

void fallisciDopo(std::size_t riuscite) { primaDelFallimento.store(static_cast<long>(riuscite)); }

bool disarmaFallimento() { return primaDelFallimento.exchange(-1) >= 0; }

// The array, nothrow and sized forms of the standard library call these two,
// so replacing them counts every allocation made through new and delete.
void* operator new(std::size_t n) {
    // The test binaries run the code under test on one thread, so a plain
    // read and write of the countdown is enough.
    const long restanti = primaDelFallimento.load();
    if (restanti == 0) {
        primaDelFallimento.store(-1);
        throw std::bad_alloc();
    }
    if (restanti > 0) {
        primaDelFallimento.store(restanti - 1);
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
