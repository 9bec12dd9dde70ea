// The web files of the pages (pagine/web/, and the pictures' stylesheets of
// figure/stile/), built into the program: the build writes each into a
// generated source as bytes, with the SHA-256 of those bytes in base64, so
// that a page's Content-Security-Policy can allow exactly its own inline
// scripts and styles by their hashes.
#ifndef LISTA_PAGINE_RISORSE_H
#define LISTA_PAGINE_RISORSE_H

#include <string_view>

#include "stile.h"  // Risorsa

// The file of that name (without its folder); an empty Risorsa, with an
// empty name, when no such file was built in.
const Risorsa& risorsa(std::string_view nome);

#endif
