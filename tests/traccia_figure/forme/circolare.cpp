// Closes three nodes into a ring, then opens it again before freeing each one.
struct Nodo {
    int val;
    Nodo* next;
};

int main() {
    Nodo* a = new Nodo{1, nullptr};
    Nodo* b = new Nodo{2, nullptr};
    Nodo* c = new Nodo{3, nullptr};
    a->next = b;
    b->next = c;
    c->next = a;
    c->next = nullptr;
    delete c;
    delete b;
    delete a;
    return 0;
}
