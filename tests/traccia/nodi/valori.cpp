// A node type with values of several kinds: a double, a std::string longer
// than any cut, a char, a bool and an enum, and a nested struct of values.
#include <string>

enum Colore { ROSSO, VERDE };

struct Punto {
    int x;
    int y;
};

struct Voce {
    double peso;
    std::string nome;
    char sigla;
    bool attiva;
    Colore colore;
    Punto dove;
    Voce* succ;
};

Voce* aggiungi(Voce* testa, double peso, const std::string& nome, char sigla) {
    return new Voce{peso, nome, sigla, peso > 1, VERDE, {1, 2}, testa};
}

int main() {
    Voce* elenco = nullptr;
    elenco = aggiungi(elenco, 2.5, "a name of more than forty characters, never cut", 'a');
    elenco = aggiungi(elenco, 0.1, "ciao", '\n');
    elenco->nome += "!";
    elenco->peso = 3;
    while (elenco != nullptr) {
        Voce* via = elenco;
        elenco = elenco->succ;
        delete via;
    }
    return 0;
}
