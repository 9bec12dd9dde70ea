// Builds a small tree in which node 'x' hangs from two parents, then frees each node exactly once.
struct Albero {
    char chiave;
    Albero* sinistro;
    Albero* destro;
};

int main() {
    Albero* radice = new Albero{'m', nullptr, nullptr};
    radice->sinistro = new Albero{'c', nullptr, nullptr};
    radice->destro = new Albero{'x', nullptr, nullptr};
    radice->sinistro->destro = radice->destro;
    delete radice->destro;
    delete radice->sinistro;
    delete radice;
    return 0;
}
