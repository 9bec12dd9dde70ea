#include "traccia.h"

std::string disegnaPassoTraccia(const Traccia& traccia, std::size_t passo, std::size_t maxNodi,
                                bool conStile) {
    (void)traccia;
    (void)passo;
    (void)maxNodi;
    (void)conStile;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"lista-passo\"/>\n";
}

std::vector<std::string> disegnaTraccia(const Traccia& traccia, std::size_t maxNodi,
                                        bool conStile) {
    std::vector<std::string> disegni;
    for (std::size_t i = 0; i < traccia.passi.size(); ++i) {
        disegni.push_back(disegnaPassoTraccia(traccia, i, maxNodi, conStile));
    }
    return disegni;
}

void scriviPaginaTraccia(std::ostream& uscita, const Traccia& traccia, std::size_t maxNodi) {
    (void)maxNodi;
    uscita << "<!DOCTYPE html>\n<title>" << traccia.programma.size() << "</title>\n";
}
