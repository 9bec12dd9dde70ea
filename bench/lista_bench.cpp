// Each family of list operations, timed for this library and, beside it, for
// std::forward_list<int> doing the same work. Every family but the reversals
// runs the same algorithm on both sides; since this list keeps no tail
// pointer, the forward_list side of every tail operation walks to the end as
// this list must. The reversals are set beside forward_list::reverse as it
// is: a different algorithm, which moves each node to the front in turn and
// writes three links per node where ribaltaIterativo writes one, and which
// ribaltaRicorsivo's recursion sets against a loop.
//
// Items per second: for the operations at one place (insertion, reading) an
// item is one call, so the rate stays flat for O(1) operations and falls
// with the length for O(n) ones; for the whole-list operations (search,
// reversal, alternate removal) an item is one element, so their rate stays
// flat as the length grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <forward_list>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "lista.h"

namespace {

using Flist = std::forward_list<int>;

// Lengths across more than three orders of magnitude; tail insertion, which
// is quadratic, stops earlier.
void lunghezze(benchmark::internal::Benchmark* b) { b->RangeMultiplier(8)->Range(8, 32768); }
void lunghezzeCoda(benchmark::internal::Benchmark* b) { b->RangeMultiplier(8)->Range(8, 4096); }

int lunghezza(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

NodoLista* costruisciLista(int n) {
    NodoLista* lista = nullptr;
    for (int i = n - 1; i >= 0; --i) {
        InsTesta(lista, i);
    }
    return lista;
}

void liberaLista(NodoLista*& lista) {
    while (lista != nullptr) {
        DelTesta(lista);
    }
}

Flist costruisciFlist(int n) {
    Flist f;
    for (int i = n - 1; i >= 0; --i) {
        f.push_front(i);
    }
    return f;
}

// The whole-list removals consume their input, so each timed round works on
// a batch of fresh lists built with the clock stopped; the batch holds about
// 32768 nodes, so that stopping the clock costs little next to the work.
int listePerLotto(int n) { return std::max(1, 32768 / n); }

// Every value read is stored here, so that the read cannot be optimised away
// on either side (DoNotOptimize alone let the compiler drop the load of an
// element's value on the forward_list side).
volatile int pozzo;

// The time of a walk depends on where the nodes lie in memory, and that
// depends on everything the heap went through before. So the benchmarks that
// walk a prepared list share one pair of lists per length and purpose, built
// once, one node of each in turn: both sides of a comparison walk nodes laid
// out alike, whatever ran before them. The reversals get a pair of their own,
// since they turn their list round.
struct Affiancate {
    NodoLista* lista = nullptr;
    Flist flist;
    ~Affiancate() { liberaLista(lista); }
};

enum class Scopo { Lettura, Ribaltamento };

Affiancate& affiancate(int n, Scopo scopo) {
    static std::map<std::pair<int, Scopo>, Affiancate> preparate;
    auto [posto, nuova] = preparate.try_emplace({n, scopo});
    if (nuova) {
        for (int i = n - 1; i >= 0; --i) {
            InsTesta(posto->second.lista, i);
            posto->second.flist.push_front(i);
        }
    }
    return posto->second;
}

// In the non-destructive benchmarks both sides reach their list through a
// pointer that is hidden from the optimiser on every round, so that neither
// side can keep the head in a register from one round to the next.

// --- Head insertion, then head removal ---------------------------------------

void TestaInsDel_lista(benchmark::State& state) {
    const int n = lunghezza(state);
    for (auto _ : state) {
        NodoLista* lista = nullptr;
        for (int i = 0; i < n; ++i) {
            InsTesta(lista, i);
        }
        benchmark::DoNotOptimize(lista);
        for (int i = 0; i < n; ++i) {
            DelTesta(lista);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

void TestaInsDel_forward_list(benchmark::State& state) {
    const int n = lunghezza(state);
    for (auto _ : state) {
        Flist f;
        for (int i = 0; i < n; ++i) {
            f.push_front(i);
        }
        benchmark::DoNotOptimize(f.begin());
        for (int i = 0; i < n; ++i) {
            f.pop_front();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

// --- Tail insertion (each one walks to the end) ------------------------------

void InsCoda_lista(benchmark::State& state) {
    const int n = lunghezza(state);
    for (auto _ : state) {
        NodoLista* lista = nullptr;
        for (int i = 0; i < n; ++i) {
            InsCoda(lista, i);
        }
        benchmark::DoNotOptimize(lista);
        liberaLista(lista);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void InsCoda_forward_list(benchmark::State& state) {
    const int n = lunghezza(state);
    for (auto _ : state) {
        Flist f;
        for (int i = 0; i < n; ++i) {
            if (f.empty()) {
                f.push_front(i);
                continue;
            }
            auto ultimo = f.begin();
            for (auto dopo = std::next(ultimo); dopo != f.end(); ++dopo) {
                ultimo = dopo;
            }
            f.insert_after(ultimo, i);
        }
        benchmark::DoNotOptimize(f.begin());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// --- Reading at the tail and at a position -----------------------------------

void EstrCoda_lista(benchmark::State& state) {
    NodoLista** lista = &affiancate(lunghezza(state), Scopo::Lettura).lista;
    int valore = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        EstrCoda(*lista, valore);
        pozzo = valore;
    }
    state.SetItemsProcessed(state.iterations());
}

void EstrCoda_forward_list(benchmark::State& state) {
    Flist* lista = &affiancate(lunghezza(state), Scopo::Lettura).flist;
    int valore = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        auto ultimo = lista->begin();
        for (auto dopo = std::next(ultimo); dopo != lista->end(); ++dopo) {
            ultimo = dopo;
        }
        valore = *ultimo;
        pozzo = valore;
    }
    state.SetItemsProcessed(state.iterations());
}

void EstrPos_lista(benchmark::State& state) {
    const int n = lunghezza(state);
    NodoLista** lista = &affiancate(n, Scopo::Lettura).lista;
    int valore = 0;
    int pos = n / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        benchmark::DoNotOptimize(pos);
        EstrPos(*lista, valore, pos);
        pozzo = valore;
    }
    state.SetItemsProcessed(state.iterations());
}

void EstrPos_forward_list(benchmark::State& state) {
    const int n = lunghezza(state);
    Flist* lista = &affiancate(n, Scopo::Lettura).flist;
    int valore = 0;
    int pos = n / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        benchmark::DoNotOptimize(pos);
        // The same walk as EstrPos, which stops at the end of the list.
        auto cursore = lista->begin();
        for (int i = 0; i < pos && cursore != lista->end(); ++i) {
            ++cursore;
        }
        if (cursore != lista->end()) {
            valore = *cursore;
        }
        pozzo = valore;
    }
    state.SetItemsProcessed(state.iterations());
}

// --- Search for an absent value ------------------------------------------------

void esiste_lista(benchmark::State& state) {
    const int n = lunghezza(state);
    NodoLista** lista = &affiancate(n, Scopo::Lettura).lista;
    int assente = -1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        benchmark::DoNotOptimize(assente);
        pozzo = esiste(*lista, assente);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void esiste_forward_list(benchmark::State& state) {
    const int n = lunghezza(state);
    Flist* lista = &affiancate(n, Scopo::Lettura).flist;
    int assente = -1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        benchmark::DoNotOptimize(assente);
        pozzo = std::find(lista->begin(), lista->end(), assente) != lista->end();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// --- Reversal --------------------------------------------------------------------

template <void (*ribalta)(NodoLista*&)>
void ribalta_lista(benchmark::State& state) {
    const int n = lunghezza(state);
    NodoLista** lista = &affiancate(n, Scopo::Ribaltamento).lista;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        ribalta(*lista);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ribaltaConRicorsione(NodoLista*& lista) { ribaltaRicorsivo(lista); }

void reverse_forward_list(benchmark::State& state) {
    const int n = lunghezza(state);
    Flist* lista = &affiancate(n, Scopo::Ribaltamento).flist;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lista);
        lista->reverse();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// --- Alternate-position removal ------------------------------------------------------

template <int (*elimina)(NodoLista*&)>
void eliminaAlterni_lista(benchmark::State& state) {
    const int n = lunghezza(state);
    std::vector<NodoLista*> lotto(static_cast<std::size_t>(listePerLotto(n)));
    for (auto _ : state) {
        state.PauseTiming();
        for (NodoLista*& lista : lotto) {
            lista = costruisciLista(n);
        }
        state.ResumeTiming();
        for (NodoLista*& lista : lotto) {
            benchmark::DoNotOptimize(elimina(lista));
        }
        state.PauseTiming();
        for (NodoLista*& lista : lotto) {
            liberaLista(lista);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lotto.size()) * n);
}

// The same loop as eliminaElemPostoDispari: keep one node, erase the next.
int eliminaDispari(Flist& f) {
    int rimossi = 0;
    for (auto cursore = f.begin(); cursore != f.end() && std::next(cursore) != f.end(); ++cursore) {
        f.erase_after(cursore);
        ++rimossi;
    }
    return rimossi;
}

int eliminaPari(Flist& f) {
    if (f.empty()) {
        return 0;
    }
    f.pop_front();
    return 1 + eliminaDispari(f);
}

template <int (*elimina)(Flist&)>
void eliminaAlterni_forward_list(benchmark::State& state) {
    const int n = lunghezza(state);
    std::vector<Flist> lotto(static_cast<std::size_t>(listePerLotto(n)));
    for (auto _ : state) {
        state.PauseTiming();
        for (Flist& f : lotto) {
            f = costruisciFlist(n);
        }
        state.ResumeTiming();
        for (Flist& f : lotto) {
            benchmark::DoNotOptimize(elimina(f));
        }
        state.PauseTiming();
        for (Flist& f : lotto) {
            f.clear();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lotto.size()) * n);
}

BENCHMARK(TestaInsDel_lista)->Apply(lunghezze);
BENCHMARK(TestaInsDel_forward_list)->Apply(lunghezze);
BENCHMARK(InsCoda_lista)->Apply(lunghezzeCoda);
BENCHMARK(InsCoda_forward_list)->Apply(lunghezzeCoda);
BENCHMARK(EstrCoda_lista)->Apply(lunghezze);
BENCHMARK(EstrCoda_forward_list)->Apply(lunghezze);
BENCHMARK(EstrPos_lista)->Apply(lunghezze);
BENCHMARK(EstrPos_forward_list)->Apply(lunghezze);
BENCHMARK(esiste_lista)->Apply(lunghezze);
BENCHMARK(esiste_forward_list)->Apply(lunghezze);
BENCHMARK(ribalta_lista<ribaltaIterativo>)->Name("ribaltaIterativo_lista")->Apply(lunghezze);
BENCHMARK(ribalta_lista<ribaltaConRicorsione>)->Name("ribaltaRicorsivo_lista")->Apply(lunghezze);
BENCHMARK(reverse_forward_list)->Apply(lunghezze);
BENCHMARK(eliminaAlterni_lista<eliminaElemPostoDispari>)
    ->Name("eliminaDispari_lista")
    ->Apply(lunghezze);
BENCHMARK(eliminaAlterni_forward_list<eliminaDispari>)
    ->Name("eliminaDispari_forward_list")
    ->Apply(lunghezze);
BENCHMARK(eliminaAlterni_lista<eliminaElemPostoPari>)->Name("eliminaPari_lista")->Apply(lunghezze);
BENCHMARK(eliminaAlterni_forward_list<eliminaPari>)
    ->Name("eliminaPari_forward_list")
    ->Apply(lunghezze);

}  // namespace

BENCHMARK_MAIN();
