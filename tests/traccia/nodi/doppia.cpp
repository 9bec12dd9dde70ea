// A doubly linked list held in a struct with its head and its tail, passed
// by reference.
struct DNodo {
    int v;
    DNodo* prev;
    DNodo* next;
};

struct DLista {
    DNodo* testa;
    DNodo* coda;
};

void inCoda(DLista& l, int v) {
    DNodo* n = new DNodo{v, l.coda, nullptr};
    if (l.coda == nullptr) {
        l.testa = n;
    } else {
        l.coda->next = n;
    }
    l.coda = n;
}

void togliTesta(DLista& l) {
    DNodo* via = l.testa;
    l.testa = via->next;
    if (l.testa == nullptr) {
        l.coda = nullptr;
    } else {
        l.testa->prev = nullptr;
    }
    delete via;
}

int main() {
    DLista l{nullptr, nullptr};
    for (int v = 1; v <= 3; ++v) {
        inCoda(l, v);
    }
    while (l.testa != nullptr) {
        togliTesta(l);
    }
    return 0;
}
