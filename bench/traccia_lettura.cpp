// The cost of drawing a trace already recorded, as ListaTraccia --html draws
// it: the trace read a line at a time to measure its steps, then again to
// draw each step into the page. Prints the time of each reading and of the
// page, and the page's size; with PAGE, writes the page there too.
//   lista_traccia_lettura TRACE.jsonl [MAX_NODES [PAGE]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "leggi_traccia.h"
#include "misura_traccia.h"
#include "traccia.h"
#include "traccia_pagina.h"

namespace {

double secondiDa(std::chrono::steady_clock::time_point inizio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: lista_traccia_lettura TRACE.jsonl [MAX_NODES [PAGE]]\n";
        return 2;
    }
    const std::size_t maxNodi = argc >= 3 ? std::strtoul(argv[2], nullptr, 10) : 24;
    Traccia traccia;
    std::string errore;
    MisureTraccia misure;
    std::size_t passi = 0;
    auto inizio = std::chrono::steady_clock::now();
    {
        std::ifstream ingresso(argv[1], std::ios::binary);
        if (!misuraTraccia(ingresso, misure, errore, argv[1])) {
            std::cerr << errore << '\n';
            return 1;
        }
    }
    const double lettura = secondiDa(inizio);
    inizio = std::chrono::steady_clock::now();
    PaginaTraccia pagina;
    std::ifstream ingresso(argv[1], std::ios::binary);
    bool iniziata = false;
    if (!leggiTracciaAPassi(
            ingresso, traccia,
            [&](PassoTraccia& passo) {
                ++passi;
                if (!iniziata) {
                    iniziaPagina(pagina, traccia, misure, maxNodi, false);
                    iniziata = true;
                }
                aggiungiPassoPagina(pagina, passo);
            },
            errore, argv[1], true)) {
        std::cerr << errore << '\n';
        return 1;
    }
    std::ostringstream uscita;
    concludiPagina(uscita, pagina, traccia);
    const double disegno = secondiDa(inizio);
    std::printf(
        "%zu steps: measured in %.2f s (a quick reading), drawn in %.2f s (a reading and the "
        "page), page %zu bytes, %zu a step\n",
        passi, lettura, disegno, uscita.str().size(),
        uscita.str().size() / std::max<std::size_t>(passi, 1));
    if (argc == 4) {
        std::ofstream(argv[3], std::ios::binary) << uscita.str();
    }
    return 0;
}
