// Nodes made without an initialiser have no values until the program
// writes them; made with one, they have them at once.
struct Nodo {
    int val;
    Nodo* next;
};

int main() {
    Nodo* n = new Nodo;
    n->val = 5;
    n->next = nullptr;
    Nodo* m = new Nodo{};
    Nodo* k = new Nodo();
    Nodo* v = new Nodo{7, m};
    Nodo locale;
    locale.next = k;
    int somma = n->val + m->val + k->val + v->val + (locale.next == k ? 1 : 0);
    delete n;
    delete m;
    delete k;
    delete v;
    return somma == 13 ? 0 : 1;
}
