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

std::string n(std::size_t numero) { return std::to_string(numero); }

}  // namespace

std::string datiJson(const DatiPagina& dati) {
    std::string json = "{\"righe\":[";
    for (std::size_t i = 0; i < dati.righe.size(); ++i) {
        json += (i == 0 ? "\n" : ",\n") + perJson(dati.righe[i]);
    }
    json += "],\n\"passi\":[";
    for (std::size_t i = 0; i < dati.passi.size(); ++i) {
        const PassoPagina& passo = dati.passi[i];
        json += (i == 0 ? "\n" : ",\n");
        json += "{\"riga\":" + n(passo.riga) + ",\"comando\":" + perJson(passo.comando) +
                ",\"risultato\":" + perJson(passo.risultato) +
                ",\"lista\":" + perJson(passo.rigaLista) + ",\n\"svg\":" + perJson(passo.svg) + "}";
    }
    json += "],\n\"errore\":";
    if (dati.conErrore) {
        json += "{\"riga\":" + n(dati.rigaErrore) + ",\"colonna\":" + n(dati.colonnaErrore) +
                ",\"messaggio\":" + perJson(dati.messaggioErrore) + "}";
    } else {
        json += "null";
    }
    json += ",\n\"fermato\":";
    if (dati.fermato) {
        json += "{\"riga\":" + n(dati.rigaFermata) + ",\"maxPassi\":" + n(dati.maxPassi) + "}";
    } else {
        json += "null";
    }
    json += "}\n";
    return json;
}

std::string scriviPagina(const DatiPagina& dati) {
    // The page's own files are linked from pagina.html, so that it opens as
    // it is while it is being written; here the empty data element is filled,
    // then each link gives way to the file's text.
    std::string pagina = risorsaPaginaHtml();
    sostituisci(pagina, "<script type=\"application/json\" id=\"dati\"></script>",
                "<script type=\"application/json\" id=\"dati\">\n" + datiJson(dati) + "</script>");
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"pagina.css\">",
                "<style>\n" + risorsaPaginaCss() + "</style>");
    sostituisci(pagina, "<link rel=\"stylesheet\" href=\"disegno.css\">",
                "<style>\n" + risorsaDisegnoCss() + "</style>");
    sostituisci(pagina, "<script src=\"pagina.js\"></script>",
                "<script>\n" + risorsaPaginaJs() + "</script>");
    return pagina;
}
