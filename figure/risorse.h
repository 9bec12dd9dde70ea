// The page's web files (figure/pagina/), built into the program: the build
// writes them into a generated source as byte arrays.
#ifndef LISTA_FIGURE_RISORSE_H
#define LISTA_FIGURE_RISORSE_H

#include <string>

std::string risorsaPaginaHtml();  // pagina.html
std::string risorsaPaginaCss();   // pagina.css
std::string risorsaPaginaJs();    // pagina.js
std::string risorsaDisegnoCss();  // disegno.css: the colours of the pictures

#endif
