// Builds a two-node list behind a stack node; freeing starts after that node, which no new made.
struct Nodo {
    int val;
    Nodo* next;
};

int main() {
    Nodo testa{0, nullptr};
    Nodo* coda = &testa;
    for (int i = 1; i <= 2; ++i) {
        coda->next = new Nodo{i, nullptr};
        coda = coda->next;
    }
    Nodo* lista = testa.next;
    while (lista != nullptr) {
        Nodo* via = lista;
        lista = lista->next;
        delete via;
    }
    return 0;
}
