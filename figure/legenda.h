// The legend of a page: every mark its pictures use, each drawn small by the
// same code that draws the pictures, beside the words that say what it
// means. Always shown, so that a learner needs to open nothing to read it.
#ifndef LISTA_FIGURE_LEGENDA_H
#define LISTA_FIGURE_LEGENDA_H

#include <ostream>
#include <string>
#include <vector>

struct VoceLegenda {
    std::string disegno;  // a small SVG, as the drawing code makes it
    std::string testo;    // what the mark means; any text, escaped when written
    // What a picture that uses the mark holds ("class=\"perso\""), for a
    // page that lists only the marks its pictures use; empty: every one does.
    std::string segno = {};
};

// Writes the legend as a list of class legenda.
void scriviLegenda(std::ostream& uscita, const std::vector<VoceLegenda>& voci);

#endif
