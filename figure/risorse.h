// The web files of the pages (figure/pagina/), built into the program: the
// build writes each into a generated source as bytes, with the SHA-256 of
// those bytes in base64, so that a page's Content-Security-Policy can allow
// exactly its own inline scripts and styles by their hashes.
#ifndef LISTA_FIGURE_RISORSE_H
#define LISTA_FIGURE_RISORSE_H

#include <string_view>

struct Risorsa {
    std::string_view nome;    // the file's name, as "pagina.js"
    std::string_view testo;   // its bytes
    std::string_view sha256;  // the base64 of their SHA-256
};

// The file of that name (without its folder); an empty Risorsa, with an
// empty name, when no such file was built in.
const Risorsa& risorsa(std::string_view nome);

#endif
