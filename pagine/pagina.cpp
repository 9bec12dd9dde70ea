#include "pagina.h"

#include "disegna.h"
#include "documento.h"
#include "legenda.h"
#include "testo.h"

namespace {

// A picture as a JSON string. The drawing writes valid UTF-8 only (every
// piece of script text in it went through perXml), so only what JSON
// itself needs is escaped; the steps are inflated by the page's script, never
// read as HTML, so < > and & need no escape.
void jsonDiSvg(std::string& json, const std::string& svg) {
    json.reserve(json.size() + svg.size() + svg.size() / 8);
    json.push_back('"');
    for (const char c : svg) {
        if (c == '"' || c == '\\') {
            json.push_back('\\');
            json.push_back(c);
        } else if (c == '\n') {
            json.append("\\n");
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char cifre[] = "0123456789abcdef";
            json.append("\\u00");
            json.push_back(cifre[static_cast<unsigned char>(c) >> 4]);
            json.push_back(cifre[static_cast<unsigned char>(c) & 15u]);
        } else {
            json.push_back(c);
        }
    }
    json.push_back('"');
}

}  // namespace

void aggiungiPasso(DatiPagina& dati, const PassoPagina& passo, const std::string& svg) {
    // One step a line, so that a tool can read them a line at a time.
    std::string json = dati.quantiPassi == 0 ? "[\n" : ",\n";
    json += "{\"riga\":" + std::to_string(passo.riga) + ",\"comando\":" + perJson(passo.comando) +
            ",\"risultato\":" + perJson(passo.risultato) + ",\"nota\":" + perJson(passo.nota) +
            ",\"lista\":" + perJson(passo.rigaLista) + ",\"svg\":";
    jsonDiSvg(json, svg);
    json += "}";
    comprimi(dati.passi, json);
    ++dati.quantiPassi;
}

void scriviPagina(std::ostream& uscita, DatiPagina& dati, const FineRegistro& fine) {
    comprimi(dati.passi, dati.quantiPassi == 0 ? "[]\n" : "\n]\n");
    const std::string& passi = chiudiCompressione(dati.passi);
    const auto scriviDati = [&](std::ostream& o) {
        o << "{\"passi\":" << dati.quantiPassi << ",\"righe\":[";
        for (std::size_t i = 0; i < dati.righe.size(); ++i) {
            o << (i == 0 ? "\n" : ",\n") << perJson(dati.righe[i]);
        }
        o << "],\n\"errore\":";
        if (dati.conErrore) {
            o << "{\"riga\":" << dati.rigaErrore << ",\"colonna\":" << dati.colonnaErrore
              << ",\"messaggio\":" << perJson(dati.messaggioErrore) << "}";
        } else {
            o << "null";
        }
        o << ",\n\"fermato\":";
        if (fine.rigaFermata != 0) {
            o << "{\"riga\":" << fine.rigaFermata << ",\"maxPassi\":" << fine.maxPassi << "}";
        } else {
            o << "null";
        }
        o << "}";
    };
    scriviDocumento(uscita, "pagina.html",
                    {
                        {"dati", scriviDati},
                        {"passi", [&](std::ostream& o) { scriviBase64(o, passi); }},
                        {"legenda", [](std::ostream& o) { scriviLegenda(o, legendaPasso()); }},
                    });
}
