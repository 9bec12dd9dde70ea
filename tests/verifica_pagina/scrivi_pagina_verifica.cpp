// Writes the page of a check from a result already made, as ListaVerifica
// --html does after its check, for the tests of the page:
//   scrivi_pagina_verifica RESULT.json PAGE.html SOURCE.cpp...
// The traces are made with the tracer, in a scratch folder under $TMPDIR.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "pagina_verifica.h"
#include "traccia_caso.h"

int scrivi(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: scrivi_pagina_verifica RESULT.json PAGE.html SOURCE.cpp...\n";
        return 2;
    }
    std::ifstream ingresso(argv[1]);
    const nlohmann::json esito = nlohmann::json::parse(ingresso, nullptr, false);
    if (!esito.is_object()) {
        std::cerr << argv[1] << ": not a JSON object\n";
        return 2;
    }
    const std::vector<std::string> sorgenti(argv + 3, argv + argc);
    const char* tmp = std::getenv("TMPDIR");
    std::string cartella = std::string(tmp != nullptr ? tmp : "/tmp") + "/pagina-XXXXXX";
    if (mkdtemp(cartella.data()) == nullptr) {
        return 2;
    }
    std::string motivo;
    const std::vector<TracciaCaso> tracce = tracceDi(esito, sorgenti, cartella, motivo);
    for (const TracciaCaso& t : tracce) {
        if (!t.presente) {
            std::cerr << t.funzione << ": no trace: " << t.motivo << "\n";
        }
    }
    std::ofstream pagina(argv[2], std::ios::binary);
    scriviPaginaVerifica(pagina, esito, sorgenti[0], tracce, motivo);
    std::filesystem::remove_all(cartella);
    return pagina ? 0 : 1;
}

int main(int argc, char** argv) {
    try {
        return scrivi(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "scrivi_pagina_verifica: " << e.what() << "\n";
        return 2;
    }
}
