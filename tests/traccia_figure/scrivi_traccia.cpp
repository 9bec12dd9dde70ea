// Draws a trace for the tests: reads TRACE.jsonl and writes DIR/step-NNNN.svg
// for every step and DIR/pagina.html, as ListaTraccia would, making DIR.
//   scrivi_traccia TRACE.jsonl DIR [MAX_NODES]
// Exits 1, with leggiTraccia's message, on a malformed trace.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "leggi_traccia.h"
#include "traccia.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: scrivi_traccia TRACE.jsonl DIR [MAX_NODES]\n";
        return 2;
    }
    const std::size_t maxNodi = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 24;
    std::ifstream ingresso(argv[1]);
    Traccia traccia;
    std::string errore;
    if (!leggiTraccia(ingresso, traccia, errore, argv[1])) {
        std::cerr << errore << '\n';
        return 1;
    }
    const std::string cartella = argv[2];
    std::filesystem::create_directories(cartella);
    const std::vector<std::string> disegni = disegnaTraccia(traccia, maxNodi, true);
    for (std::size_t i = 0; i < disegni.size(); ++i) {
        char nome[32];
        std::snprintf(nome, sizeof nome, "/step-%04zu.svg", i);
        std::ofstream(cartella + nome, std::ios::binary) << disegni[i];
    }
    std::ofstream pagina(cartella + "/pagina.html", std::ios::binary);
    scriviPaginaTraccia(pagina, traccia, maxNodi);
    return pagina ? 0 : 1;
}
