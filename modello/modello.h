// A reference model of the list: a std::vector<int> with the documented
// semantics of every operation, position rules included, written as plainly
// as possible so that it can be checked by reading.
#ifndef LISTA_MODELLO_H
#define LISTA_MODELLO_H

#include <cstddef>
#include <vector>

namespace modello {

using Lista = std::vector<int>;

inline long long lunghezza(const Lista& l) { return static_cast<long long>(l.size()); }

inline Lista::iterator a(Lista& l, long long indice) {
    return l.begin() + static_cast<std::ptrdiff_t>(indice);
}

// The index that InsPos gives the new value, or -1 when it inserts nothing:
// any pos <= 1 means index 1; an empty list or pos beyond the length, none.
inline long long indiceInsPos(const Lista& l, int pos) {
    if (l.empty() || pos > lunghezza(l)) {
        return -1;
    }
    return pos < 1 ? 1 : pos;
}

// The index that EstrPos reads and DelPos removes, or -1 when there is none:
// any pos <= 0 means the first element; an empty list or pos at or beyond
// the length, none.
inline long long indicePos(const Lista& l, int pos) {
    if (l.empty() || pos >= lunghezza(l)) {
        return -1;
    }
    return pos < 0 ? 0 : pos;
}

inline void insTesta(Lista& l, int valore) { l.insert(l.begin(), valore); }
inline void insCoda(Lista& l, int valore) { l.push_back(valore); }

inline void insPos(Lista& l, int valore, int pos) {
    const long long i = indiceInsPos(l, pos);
    if (i >= 0) {
        l.insert(a(l, i), valore);
    }
}

inline void estrTesta(const Lista& l, int& valore) {
    if (!l.empty()) {
        valore = l.front();
    }
}

inline void estrCoda(const Lista& l, int& valore) {
    if (!l.empty()) {
        valore = l.back();
    }
}

inline void estrPos(const Lista& l, int& valore, int pos) {
    const long long i = indicePos(l, pos);
    if (i >= 0) {
        valore = l[static_cast<std::size_t>(i)];
    }
}

inline void delTesta(Lista& l) {
    if (!l.empty()) {
        l.erase(l.begin());
    }
}

inline void delCoda(Lista& l) {
    if (!l.empty()) {
        l.pop_back();
    }
}

inline void delPos(Lista& l, int pos) {
    const long long i = indicePos(l, pos);
    if (i >= 0) {
        l.erase(a(l, i));
    }
}

inline void ribalta(Lista& l) {
    Lista r(l.rbegin(), l.rend());
    l.swap(r);
}

inline bool esiste(const Lista& l, int valore) {
    for (int v : l) {
        if (v == valore) {
            return true;
        }
    }
    return false;
}

// Keeps the elements whose index has the given parity (0 keeps the even
// indices, 1 the odd ones) and returns how many it dropped.
inline int tieniIndici(Lista& l, std::size_t parita) {
    Lista tenuti;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (i % 2 == parita) {
            tenuti.push_back(l[i]);
        }
    }
    const int tolti = static_cast<int>(l.size() - tenuti.size());
    l.swap(tenuti);
    return tolti;
}

inline int eliminaElemPostoDispari(Lista& l) { return tieniIndici(l, 0); }
inline int eliminaElemPostoPari(Lista& l) { return tieniIndici(l, 1); }

}  // namespace modello

#endif
