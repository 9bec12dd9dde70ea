// Draws a trace for the tests: reads TRACE.jsonl and writes DIR/step-NNNN.svg
// for every step and DIR/pagina.html, as ListaTraccia would, making DIR;
// DIR/folded-NNNN.svg, the picture of a whole call into the library, on the
// step back from it; and DIR/frasi.html, each step's sentence and the
// summary, to read them.
//   scrivi_traccia TRACE.jsonl DIR [MAX_NODES]
// Exits 1, with leggiTraccia's message, on a malformed trace.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "leggi_traccia.h"
#include "misura_traccia.h"
#include "traccia.h"
#include "traccia_pagina.h"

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
    MisureTraccia misure;
    for (const PassoTraccia& passo : traccia.passi) {
        misuraPasso(misure, passo);
    }
    DisegnoTraccia disegno;
    iniziaDisegno(disegno, traccia, misure, maxNodi, true);
    std::ofstream frasi(cartella + "/frasi.html", std::ios::binary);
    for (std::size_t i = 0; i < traccia.passi.size(); ++i) {
        PassoTraccia passo = traccia.passi[i];
        const PassoDisegnato disegnato = disegnaPassoSeguente(disegno, passo);
        char nome[40];
        std::snprintf(nome, sizeof nome, "/step-%04zu.svg", i);
        std::ofstream(cartella + nome, std::ios::binary) << disegnato.svg;
        if (!disegnato.svgPiegata.empty()) {
            std::snprintf(nome, sizeof nome, "/folded-%04zu.svg", i);
            std::ofstream(cartella + nome, std::ios::binary) << disegnato.svgPiegata;
        }
        frasi << "<p>" << i << ": " << disegnato.frase;
        if (!disegnato.piegata.empty()) {
            frasi << " <b>folded:</b> " << disegnato.piegata;
        }
        frasi << "</p>\n";
    }
    frasi << riepilogoTraccia(disegno, traccia.fine) << "\n";
    std::ofstream pagina(cartella + "/pagina.html", std::ios::binary);
    scriviPaginaTraccia(pagina, traccia, maxNodi);
    return pagina ? 0 : 1;
}
