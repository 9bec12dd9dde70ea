// A node type with two unrelated links: who a person reports to, and a
// friend.
#include <string>

struct Persona {
    std::string nome;
    Persona* capo;
    Persona* amico;
};

int main() {
    Persona* anna = new Persona{"Anna", nullptr, nullptr};
    Persona* bruno = new Persona{"Bruno", anna, nullptr};
    Persona* carla = new Persona{"Carla", anna, bruno};
    anna->amico = carla;
    bruno->amico = anna;
    delete carla;
    delete bruno;
    delete anna;
    return 0;
}
