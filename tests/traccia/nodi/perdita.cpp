// A leak of the learner's own nodes: the head is lost, the nodes stay.
struct Nodo {
    int val;
    Nodo* next;
};

int main() {
    Nodo* head = nullptr;
    for (int i = 1; i <= 3; ++i) {
        head = new Nodo{i, head};
    }
    head = nullptr;
    return 0;
}
