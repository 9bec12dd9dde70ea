// Pushes 1 to 4 onto two lists by parity and keeps both heads' addresses in an array.
struct Nodo {
    int val;
    Nodo* next;
};

void push(Nodo*& l, int v) { l = new Nodo{v, l}; }

int main() {
    Nodo* pari = nullptr;
    Nodo* dispari = nullptr;
    for (int i = 1; i <= 4; ++i) {
        push(i % 2 == 0 ? pari : dispari, i);
    }
    Nodo** teste[2] = {&pari, &dispari};
    (void)teste;
    return 0;
}
