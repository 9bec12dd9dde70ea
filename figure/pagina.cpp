#include "pagina.h"

#include "risorse.h"
#include "testo.h"

namespace {

// Puts contenuto in place of the one occurrence of segnaposto in pagina.
void sostituisci(std::string& pagina, const std::string& segnaposto, const std::string& contenuto) {
    const std::size_t dove = pagina.find(segnaposto);
    if (dove != std::string::npos) {
        pagina.replace(dove, segnaposto.size(), contenuto);
    }
}

// Writes the data as the JSON the page reads. Every string is escaped with
// perJson, so the text holds no < > or &, and fits in a script element.
void scriviDatiJson(std::ostream& uscita, const DatiPagina& dati) {
    uscita << "{\"righe\":[";
    for (std::size_t i = 0; i < dati.righe.size(); ++i) {
        uscita << (i == 0 ? "\n" : ",\n") << perJson(dati.righe[i]);
    }
    uscita << "],\n\"passi\":[";
    for (std::size_t i = 0; i < dati.passi.size(); ++i) {
        const PassoPagina& passo = dati.passi[i];
        uscita << (i == 0 ? "\n" : ",\n") << "{\"riga\":" << passo.riga
               << ",\"comando\":" << perJson(passo.comando)
               << ",\"risultato\":" << perJson(passo.risultato)
               << ",\"lista\":" << perJson(passo.rigaLista) << ",\n\"svg\":" << perJson(passo.svg)
               << "}";
    }
    uscita << "],\n\"errore\":";
    if (dati.conErrore) {
        uscita << "{\"riga\":" << dati.rigaErrore << ",\"colonna\":" << dati.colonnaErrore
               << ",\"messaggio\":" << perJson(dati.messaggioErrore) << "}";
    } else {
        uscita << "null";
    }
    uscita << ",\n\"fermato\":";
    if (dati.fermato) {
        uscita << "{\"riga\":" << dati.rigaFermata << ",\"maxPassi\":" << dati.maxPassi << "}";
    } else {
        uscita << "null";
    }
    uscita << "}\n";
}

}  // namespace

void scriviPagina(std::ostream& uscita, const DatiPagina& dati) {
    // The page's own files are linked from pagina.html, so that it opens as
    // it is while it is being written; here each link gives way to the
    // file's text, and the data go into the empty data element.
    std::string pagina = risorsaPaginaHtml();
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"pagina.css\">",
                "<style>\n" + risorsaPaginaCss() + "</style>");
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"disegno.css\">",
                "<style>\n" + risorsaDisegnoCss() + "</style>");
    sostituisci(pagina, "<script src=\"pagina.js\"></script>",
                "<script>\n" + risorsaPaginaJs() + "</script>");
    const std::string segnaposto = "<script type=\"application/json\" id=\"dati\">";
    const std::size_t dove = pagina.find(segnaposto) + segnaposto.size();
    uscita << pagina.substr(0, dove) << '\n';
    scriviDatiJson(uscita, dati);
    uscita << pagina.substr(dove);
}
