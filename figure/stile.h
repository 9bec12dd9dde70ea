// The pictures' own stylesheets (figure/stile/), built into the program as
// the pages' web files are (cmake/incorpora.cmake): a picture written alone
// carries them inline. The pages build the same files in again with theirs
// (pagine/risorse.h), so that a page links them by name.
#ifndef LISTA_FIGURE_STILE_H
#define LISTA_FIGURE_STILE_H

#include <string_view>

// A file built into the program.
struct Risorsa {
    std::string_view nome;    // the file's name, as "disegno.css"
    std::string_view testo;   // its bytes
    std::string_view sha256;  // the base64 of their SHA-256
};

// The stylesheet of that name (without its folder), as "disegno.css"; an
// empty Risorsa, with an empty name, when no such file was built in.
const Risorsa& stile(std::string_view nome);

#endif
