// A circular list: the last node links back to the first.
struct Nodo {
    int val;
    Nodo* next;
};

int main() {
    Nodo* primo = new Nodo{1, nullptr};
    primo->next = primo;
    Nodo* ultimo = primo;
    for (int v = 2; v <= 3; ++v) {
        ultimo->next = new Nodo{v, primo};
        ultimo = ultimo->next;
    }
    int somma = 0;
    Nodo* p = primo;
    do {
        somma += p->val;
        p = p->next;
    } while (p != primo);
    ultimo->next = nullptr;
    while (primo != nullptr) {
        Nodo* via = primo;
        primo = primo->next;
        delete via;
    }
    return somma == 6 ? 0 : 1;
}
