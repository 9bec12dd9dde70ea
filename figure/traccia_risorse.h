// The web files of a trace's page and pictures (figure/pagina/traccia*),
// built into the program as the page's own are.
#ifndef LISTA_FIGURE_TRACCIA_RISORSE_H
#define LISTA_FIGURE_TRACCIA_RISORSE_H

#include <string>

std::string risorsaTracciaHtml();     // traccia.html
std::string risorsaTracciaCss();      // traccia.css
std::string risorsaTracciaJs();       // traccia.js
std::string risorsaTracciaDisegno();  // traccia-disegno.css: the marks of a trace's pictures

#endif
