// Nodes that no new made: a global dummy head, and a local array of nodes
// linked in a row.
struct Nodo {
    int val;
    Nodo* next;
};

Nodo sentinella{0, nullptr};

int main() {
    Nodo nodi[3] = {{1, nullptr}, {2, nullptr}, {3, nullptr}};
    for (int i = 0; i < 2; ++i) {
        nodi[i].next = &nodi[i + 1];
    }
    sentinella.next = &nodi[0];
    int somma = 0;
    for (Nodo* p = sentinella.next; p != nullptr; p = p->next) {
        somma += p->val;
    }
    sentinella.next = nullptr;
    return somma == 6 ? 0 : 1;
}
