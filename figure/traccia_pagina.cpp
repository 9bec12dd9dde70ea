// The page of a trace: the sources, every step's picture with where it is
// and what it printed, and how the run ended, in the web files of
// figure/pagina/traccia*.
#include <string>
#include <unordered_map>

#include "risorse.h"
#include "testo.h"
#include "traccia.h"
#include "traccia_risorse.h"

namespace {

void sostituisci(std::string& pagina, const std::string& segnaposto, const std::string& contenuto) {
    const std::size_t dove = pagina.find(segnaposto);
    if (dove != std::string::npos) {
        pagina.replace(dove, segnaposto.size(), contenuto);
    }
}

using IndiceFile = std::unordered_map<std::string, std::size_t>;

long indiceDi(const IndiceFile& indice, const std::string& file) {
    const auto trovato = indice.find(file);
    return trovato == indice.end() ? -1 : static_cast<long>(trovato->second);
}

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
    uscita << "],\n\"fine\":";
    if (!traccia.conFine) {
        uscita << "null}\n";
        return;
    }
    const FineTraccia& fine = traccia.fine;
    static const char* const motivi[] = {"uscito", "segnale", "passi", "tempo"};
    uscita << "{\"motivo\":\"" << motivi[static_cast<int>(fine.motivo)]
           << "\",\"stato\":" << fine.stato << ",\"segnale\":" << perJson(fine.segnale)
           << ",\"file\":" << (fine.conPosizione ? indiceDi(indice, fine.file) : -1)
           << ",\"riga\":" << fine.riga << ",\"passi\":" << fine.passi
           << ",\"uscita\":" << perJson(fine.uscita) << "}}\n";
}

// Each step with what it added to the output, or the whole output when it
// does not extend the one before.
void scriviPassi(std::ostream& uscita, const Traccia& traccia, const IndiceFile& indice,
                 std::size_t maxNodi) {
    const std::vector<std::string> disegni = disegnaTraccia(traccia, maxNodi, false);
    uscita << "[";
    const std::string* prima = nullptr;
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        const PassoTraccia& passo = traccia.passi[s];
        uscita << (s == 0 ? "\n" : ",\n") << "{\"f\":" << indiceDi(indice, passo.file)
               << ",\"r\":" << passo.riga << ",\"t\":" << perJson(didascaliaPassoTraccia(passo));
        if (passo.conContesto) {
            uscita << ",\"c\":[" << indiceDi(indice, passo.contestoFile) << ","
                   << passo.contestoRiga << "]";
        }
        const std::string vuota;
        const std::string& vecchia = prima == nullptr ? vuota : *prima;
        if (passo.uscita.compare(0, vecchia.size(), vecchia) == 0 &&
            passo.uscita.size() >= vecchia.size()) {
            if (passo.uscita.size() > vecchia.size()) {
                uscita << ",\"u\":" << perJson(passo.uscita.substr(vecchia.size()));
            }
        } else {
            uscita << ",\"U\":" << perJson(passo.uscita);
        }
        prima = &passo.uscita;
        uscita << ",\n\"svg\":" << perJson(disegni[s]) << "}";
    }
    uscita << "]\n";
}

}  // namespace

void scriviPaginaTraccia(std::ostream& uscita, const Traccia& traccia, std::size_t maxNodi) {
    IndiceFile indice;
    for (std::size_t i = 0; i < traccia.sorgenti.size(); ++i) {
        indice.emplace(traccia.sorgenti[i].file, i);
    }
    std::string pagina = risorsaTracciaHtml();
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"pagina.css\">",
                "<style>\n" + std::string(risorsa("pagina.css").testo) + "</style>");
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"disegno.css\">",
                "<style>\n" + std::string(risorsa("disegno.css").testo) + "</style>");
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"traccia-disegno.css\">",
                "<style>\n" + risorsaTracciaDisegno() + "</style>");
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"traccia.css\">",
                "<style>\n" + risorsaTracciaCss() + "</style>");
    sostituisci(pagina, "<script src=\"traccia.js\"></script>",
                "<script>\n" + risorsaTracciaJs() + "</script>");
    const std::string dati = "<!--{dati}-->";
    const std::string passi = "<!--{passi}-->";
    const std::size_t doveDati = pagina.find(dati);
    const std::size_t dovePassi = pagina.find(passi);
    uscita << pagina.substr(0, doveDati);
    scriviDati(uscita, traccia, indice);
    uscita << pagina.substr(doveDati + dati.size(), dovePassi - doveDati - dati.size());
    scriviPassi(uscita, traccia, indice, maxNodi);
    uscita << pagina.substr(dovePassi + passi.size());
}
