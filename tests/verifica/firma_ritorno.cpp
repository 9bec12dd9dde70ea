// ribaltaRicorsivo that returns a pointer, not the reference it was given:
// the return type is no part of the mangled name, so only the source can
// tell. It does not include lista.h, which would not let it compile.
struct NodoLista {
    int valore;
    NodoLista* succ;
};

NodoLista* ribaltaRicorsivo(NodoLista*& lista) {
    NodoLista* precedente = nullptr;
    while (lista != nullptr) {
        NodoLista* dopo = lista->succ;
        lista->succ = precedente;
        precedente = lista;
        lista = dopo;
    }
    lista = precedente;
    return lista;
}
