// Calling any of the list library's operations the same way, by its row in
// the table: for the programs that run operations chosen at run time (the
// checker's bench, the tests' interpreter).
#ifndef LISTA_OPERAZIONI_CHIAMATA_H
#define LISTA_OPERAZIONI_CHIAMATA_H

#include <type_traits>

#include "lista.h"
#include "operazioni.h"

namespace operazioni {

// What an operation returned: the bool or the count as a number (0 when it
// returns nothing), and the reference it returned (ribaltaRicorsivo), or null.
struct Ritorno {
    long long numero = 0;
    NodoLista** riferimento = nullptr;
};

namespace dettaglio {

// Calls f with what its row says it takes after the list.
template <Valore valore, bool pos, typename Funzione>
Ritorno chiamaCon(Funzione f, NodoLista*& lista, int& v, int p) {
    const auto chiama = [&]() -> decltype(auto) {
        if constexpr (valore == Valore::nessuno && !pos) {
            return f(lista);
        } else if constexpr (valore == Valore::nessuno) {
            return f(lista, p);
        } else if constexpr (!pos) {
            return f(lista, v);
        } else {
            return f(lista, v, p);
        }
    };
    using Tipo = decltype(chiama());
    Ritorno r;
    if constexpr (std::is_void_v<Tipo>) {
        chiama();
    } else if constexpr (std::is_reference_v<Tipo>) {
        r.riferimento = &chiama();
    } else {
        r.numero = static_cast<long long>(chiama());
    }
    return r;
}

}  // namespace dettaglio

// Calls the operation id on lista, with valore (read, or written, as its row
// says) and pos when it takes them.
inline Ritorno chiama(Id id, NodoLista*& lista, int& valore, int pos) {
    switch (id) {
#define LISTA_CHIAMA(nome, ritorno, parametri, valore_, scriveValore, pos_, ...) \
    case Id::nome:                                                               \
        return dettaglio::chiamaCon<Valore::valore_, pos_>(nome, lista, valore, pos);
        LISTA_OPERAZIONI(LISTA_CHIAMA)
#undef LISTA_CHIAMA
    }
    return {};
}

}  // namespace operazioni

#endif
