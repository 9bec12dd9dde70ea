// A singly linked list of a node type of the learner's own: pushes at the
// head, a reversal, and every node freed.
#include <iostream>

struct Nodo {
    int val;
    Nodo* next;
};

void push(Nodo*& head, int v) {
    Nodo* n = new Nodo{v, head};
    head = n;
}

Nodo* reverse(Nodo* head) {
    Nodo* prev = nullptr;
    while (head != nullptr) {
        Nodo* succ = head->next;
        head->next = prev;
        prev = head;
        head = succ;
    }
    return prev;
}

int main() {
    Nodo* head = nullptr;
    for (int i = 1; i <= 4; ++i) {
        push(head, i);
    }
    head = reverse(head);
    for (Nodo* p = head; p != nullptr; p = p->next) {
        std::cout << p->val << ' ';
    }
    std::cout << '\n';
    while (head != nullptr) {
        Nodo* via = head;
        head = head->next;
        delete via;
    }
    return 0;
}
