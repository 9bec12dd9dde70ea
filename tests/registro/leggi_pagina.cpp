// Unpacks a page that ListaShell --html wrote, for the tests that run it:
//   leggi_pagina PAGE.html DIR
// writes the picture of every step the page holds as DIR/step-NNNN.svg, as
// --svg names them, and the page's data as DIR/dati.json. Exits 1 when the
// page cannot be read.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "pagina_letta.h"

namespace {

int leggi(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: leggi_pagina PAGE.html DIR\n";
        return 2;
    }
    std::ifstream ingresso(argv[1], std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(ingresso)),
                           std::istreambuf_iterator<char>());
    PaginaLetta pagina;
    std::string errore;
    if (!ingresso || !leggiPagina(html, pagina, errore)) {
        std::cerr << argv[1] << ": " << (ingresso ? errore : "cannot read it") << '\n';
        return 1;
    }
    const std::string cartella = argv[2];
    for (std::size_t i = 0; i < pagina.passi.size(); ++i) {
        std::string numero = std::to_string(i);
        numero.insert(0, numero.size() < 4 ? 4 - numero.size() : 0, '0');
        std::string nome = cartella;
        nome.append("/step-").append(numero).append(".svg");
        std::ofstream(nome, std::ios::binary) << pagina.passi[i].at("svg").get<std::string>();
    }
    std::ofstream(cartella + "/dati.json", std::ios::binary) << pagina.dati.dump() << '\n';
    std::cout << pagina.passi.size() << " steps\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return leggi(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
}
