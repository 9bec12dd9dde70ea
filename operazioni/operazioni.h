// The list library's operations, once: each one's name, its declaration,
// what it takes after the list (valore, pos), whether it writes valore, what
// it returns, and what it does in a few words. The shell, the checker, the
// tests' interpreter and the weak build read them from here, so that adding
// an operation means the library, its model, this table and their tests.
// Nothing here knows the library: the declarations are only words, made
// into code where lista.h is at hand (lista_debole.h, chiamata.h).
#ifndef LISTA_OPERAZIONI_H
#define LISTA_OPERAZIONI_H

#include <cstddef>
#include <string>
#include <string_view>

// The table, in the order lista.h declares the operations. Each row:
//   X(nome, ritorno, parametri, valore, scriveValore, pos, restituisce, descrizione)
// ritorno and parametri are the declaration's own; valore is how it takes
// an int valore (nessuno, perValore, perRiferimento), scriveValore whether
// its final value is the result (the Estr operations), pos whether it takes
// an int pos, restituisce what it returns, descrizione what it does.
#define LISTA_OPERAZIONI(X)                                                                    \
    X(InitLista, void, (NodoLista * &lista), nessuno, false, false, niente,                    \
      "make the head null (frees nothing: the nodes stay allocated, unreachable)")             \
    X(InsTesta, void, (NodoLista * &lista, int valore), perValore, false, false, niente,       \
      "insert v first")                                                                        \
    X(InsCoda, void, (NodoLista * &lista, int valore), perValore, false, false, niente,        \
      "insert v last")                                                                         \
    X(InsPos, void, (NodoLista * &lista, int valore, int pos), perValore, false, true, niente, \
      "insert v at index pos (pos <= 1 means index 1; nothing past the end)")                  \
    X(EstrTesta, void, (NodoLista * &lista, int& valore), perRiferimento, true, false, niente, \
      "copy the first value into valore")                                                      \
    X(EstrCoda, void, (NodoLista * &lista, int& valore), perRiferimento, true, false, niente,  \
      "copy the last value into valore")                                                       \
    X(EstrPos, void, (NodoLista * &lista, int& valore, int pos), perRiferimento, true, true,   \
      niente, "copy the value at index pos into valore (pos <= 0 means the first)")            \
    X(DelTesta, void, (NodoLista * &lista), nessuno, false, false, niente,                     \
      "remove and free the first node")                                                        \
    X(DelCoda, void, (NodoLista * &lista), nessuno, false, false, niente,                      \
      "remove and free the last node")                                                         \
    X(DelPos, void, (NodoLista * &lista, int pos), nessuno, false, true, niente,               \
      "remove and free the node at index pos (pos <= 0 means the first)")                      \
    X(ribaltaIterativo, void, (NodoLista * &lista), nessuno, false, false, niente,             \
      "reverse the list with a loop")                                                          \
    X(ribaltaRicorsivo, NodoLista*&, (NodoLista * &lista), nessuno, false, false, riferimento, \
      "reverse the list by recursion, one stack frame a node")                                 \
    X(esiste, bool, (NodoLista * &lista, int& valore), perRiferimento, false, false, booleano, \
      "tell whether some node holds v")                                                        \
    X(eliminaElemPostoDispari, int, (NodoLista * &lista), nessuno, false, false, intero,       \
      "remove the nodes at indices 1, 3, 5, ...; tell how many")                               \
    X(eliminaElemPostoPari, int, (NodoLista * &lista), nessuno, false, false, intero,          \
      "remove the nodes at indices 0, 2, 4, ...; tell how many")

namespace operazioni {

// The operations, by the names lista.h gives them.
enum class Id {
#define LISTA_ID(nome, ...) nome,
    LISTA_OPERAZIONI(LISTA_ID)
#undef LISTA_ID
};

// How an operation takes valore: not at all, as an int, or as an int&.
enum class Valore { nessuno, perValore, perRiferimento };

// What an operation returns: nothing, a bool, an int (a count), or the
// reference to a link it was given.
enum class Restituisce { niente, booleano, intero, riferimento };

// One row of the table.
struct Voce {
    std::string_view nome;
    std::string_view descrizione;
    Id id;
    Valore valore;
    Restituisce restituisce;
    bool scriveValore;
    bool pos;
};

inline constexpr Voce voci[] = {
#define LISTA_VOCE(nome, ritorno, parametri, valore, scriveValore, pos, restituisce, descrizione) \
    {#nome, descrizione, Id::nome, Valore::valore, Restituisce::restituisce, scriveValore, pos},
    LISTA_OPERAZIONI(LISTA_VOCE)
#undef LISTA_VOCE
};

inline constexpr std::size_t numeroOperazioni = sizeof voci / sizeof voci[0];

// The row of an operation.
constexpr const Voce& voce(Id id) { return voci[static_cast<std::size_t>(id)]; }

// The row of the operation named nome, exactly as lista.h spells it; null
// when there is none.
constexpr const Voce* voceDi(std::string_view nome) {
    for (const Voce& v : voci) {
        if (v.nome == nome) {
            return &v;
        }
    }
    return nullptr;
}

// Whether a caller gives valore to the operation: it takes one and does not
// only write it.
constexpr bool prendeValore(const Voce& v) {
    return v.valore != Valore::nessuno && !v.scriveValore;
}

// The mangled name of the operation's declaration in lista.h (Itanium
// ABI), as nm shows a definition of it: "_Z8InsTestaRP9NodoListai".
inline std::string simbolo(const Voce& v) {
    std::string s = "_Z" + std::to_string(v.nome.size());
    s.append(v.nome).append("RP9NodoLista");
    if (v.valore == Valore::perValore) {
        s += "i";
    } else if (v.valore == Valore::perRiferimento) {
        s += "Ri";
    }
    if (v.pos) {
        s += "i";
    }
    return s;
}

}  // namespace operazioni

#endif
