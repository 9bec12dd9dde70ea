/*
 * Pushes two nodes holding a double and a string, then links the older back to the newer, a ring
 * of two.
 */
#include <string>
struct Nodo {
    double peso;
    std::string nome;
    Nodo* next;
};
void push(Nodo*& head, double p, const std::string& s) { head = new Nodo{p, s, head}; }
int main() {
    Nodo* head = nullptr;
    push(head, 2.5, "ciao");
    push(head, 1, "a very long name that goes on and on");
    Nodo* c = head;
    head->next->next = head;
    return 0;
}
