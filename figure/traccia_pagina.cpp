#include "traccia.h"

void scriviPaginaTraccia(std::ostream& uscita, const Traccia& traccia, std::size_t maxNodi) {
    (void)maxNodi;
    uscita << "<!DOCTYPE html>\n<title>" << traccia.programma.size() << "</title>\n";
}
