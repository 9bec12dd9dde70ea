/*
 * Writes the entries as an HTML list in vector order, putting each drawing in unescaped as markup.
 */
#include "legenda.h"

#include "testo.h"

void scriviLegenda(std::ostream& uscita, const std::vector<VoceLegenda>& voci) {
    uscita << "<ul class=\"legenda\">\n";
    for (const VoceLegenda& voce : voci) {
        uscita << "<li>" << voce.disegno << "<span>" << perXml(voce.testo) << "</span></li>\n";
    }
    uscita << "</ul>";
}
