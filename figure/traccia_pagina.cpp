// The page of a trace: the sources, where each step is and what it printed,
// how the run ended, and every step's picture, compressed, in the web files
// of figure/pagina/traccia*, written as every page of the pictures is
// (documento.h).
#include <string>
#include <unordered_map>

#include "comprimi.h"
#include "disegna.h"
#include "documento.h"
#include "legenda.h"
#include "testo.h"
#include "traccia.h"

namespace {

using IndiceFile = std::unordered_map<std::string, std::size_t>;

long indiceDi(const IndiceFile& indice, const std::string& file) {
    const auto trovato = indice.find(file);
    return trovato == indice.end() ? -1 : static_cast<long>(trovato->second);
}

// The data the page reads at once: the sources, each step's place (its file
// and line, and in a script's trace the script's line), what each step added
// to the output, and how the run ended. The pictures come apart, compressed.
void scriviDati(std::ostream& uscita, const Traccia& traccia, const IndiceFile& indice) {
    uscita << "{\"programma\":" << perJson(traccia.programma) << ",\n\"sorgenti\":[";
    for (std::size_t i = 0; i < traccia.sorgenti.size(); ++i) {
        const SorgenteTraccia& sorgente = traccia.sorgenti[i];
        uscita << (i == 0 ? "" : ",\n") << "{\"file\":" << perJson(sorgente.file) << ",\"righe\":[";
        for (std::size_t r = 0; r < sorgente.righe.size(); ++r) {
            uscita << (r == 0 ? "\n" : ",\n") << perJson(sorgente.righe[r]);
        }
        uscita << "]}";
    }
    uscita << "],\n\"posti\":[";
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        const PassoTraccia& passo = traccia.passi[s];
        uscita << (s == 0        ? ""
                   : s % 16 == 0 ? ",\n"
                                 : ",")
               << "[" << indiceDi(indice, passo.file) << "," << passo.riga;
        if (passo.conContesto) {
            uscita << "," << indiceDi(indice, passo.contestoFile) << "," << passo.contestoRiga;
        }
        uscita << "]";
    }
    // Each step that printed: what it added, or the whole output when it
    // does not extend the one before.
    uscita << "],\n\"uscite\":[";
    const std::string* prima = nullptr;
    bool primo = true;
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        const std::string& ora = traccia.passi[s].uscita;
        const std::size_t giaScritti = prima == nullptr ? 0 : prima->size();
        const bool estende = ora.size() >= giaScritti &&
                             (prima == nullptr || ora.compare(0, giaScritti, *prima) == 0);
        if (!estende || ora.size() > giaScritti) {
            uscita << (primo ? "\n" : ",\n") << "[" << s << ","
                   << perJson(estende ? ora.substr(giaScritti) : ora) << (estende ? "]" : ",1]");
            primo = false;
        }
        prima = &ora;
    }
    uscita << "],\n\"fine\":";
    if (!traccia.conFine) {
        uscita << "null}";
        return;
    }
    const FineTraccia& fine = traccia.fine;
    static const char* const motivi[] = {"uscito", "segnale", "passi", "tempo"};
    uscita << "{\"motivo\":\"" << motivi[static_cast<int>(fine.motivo)]
           << "\",\"stato\":" << fine.stato << ",\"segnale\":" << perJson(fine.segnale)
           << ",\"file\":" << (fine.conPosizione ? indiceDi(indice, fine.file) : -1)
           << ",\"riga\":" << fine.riga << ",\"passi\":" << fine.passi
           << ",\"uscita\":" << perJson(fine.uscita) << "}}";
}

// The pictures, one step a line, as the page reads them while they inflate.
void comprimiPassi(Compressione& compressione, const Traccia& traccia, std::size_t maxNodi) {
    comprimi(compressione, "[");
    std::string riga;
    disegnaOgniPasso(traccia, maxNodi, false, [&](std::size_t s, const std::string& svg) {
        riga = s == 0 ? "\n{\"svg\":" : ",\n{\"svg\":";
        riga += perJson(svg);
        riga += "}";
        comprimi(compressione, riga);
    });
    comprimi(compressione, "\n]\n");
}

// The marks of the pictures that a trace's pictures share, without the
// shell's own (its head lista, valore, the node a command read).
std::vector<VoceLegenda> legenda() {
    std::vector<VoceLegenda> voci;
    for (VoceLegenda& voce : legendaPasso()) {
        const std::string& d = voce.disegno;
        if (d.find("class=\"testa\"") == std::string::npos &&
            d.find("class=\"valore\"") == std::string::npos &&
            d.find("letto") == std::string::npos) {
            voci.push_back(std::move(voce));
        }
    }
    for (VoceLegenda& voce : legendaTraccia()) {
        voci.push_back(std::move(voce));
    }
    return voci;
}

}  // namespace

void scriviPaginaTraccia(std::ostream& uscita, const Traccia& traccia, std::size_t maxNodi) {
    IndiceFile indice;
    for (std::size_t i = 0; i < traccia.sorgenti.size(); ++i) {
        indice.emplace(traccia.sorgenti[i].file, i);
    }
    Compressione compressione;
    comprimiPassi(compressione, traccia, maxNodi);
    const std::string& passi = chiudiCompressione(compressione);
    scriviDocumento(uscita, "traccia.html",
                    {
                        {"dati", [&](std::ostream& o) { scriviDati(o, traccia, indice); }},
                        {"passi", [&](std::ostream& o) { scriviBase64(o, passi); }},
                        {"legenda", [](std::ostream& o) { scriviLegenda(o, legenda()); }},
                    });
}
