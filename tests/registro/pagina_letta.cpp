/*
 * Takes a page's text apart with plain string searches, not an HTML parser. leggiPagina cuts out
 * elements with contenuto, parses the plain data as JSON, and sends the steps through daBase64,
 * then gonfia, then the JSON parser. The first of these stages to fail ends the reading with its
 * own message.
 */
#include "pagina_letta.h"

#include <zlib.h>

namespace {

std::string daBase64(const std::string& testo, bool& valido) {
    std::string byte;
    unsigned long gruppo = 0;
    int bit = 0;
    valido = true;
    for (const char c : testo) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '+') {
            v = 62;
        } else if (c == '/') {
            v = 63;
        } else if (c == '=') {
            break;
        } else {
            valido = false;
            return byte;
        }
        // Each character adds 6 bits, and a byte leaves once 8 are waiting. In "TWE=", T and W
        // give 19 * 64 + 22 = 1238 in 12 bits; 1238 >> 4 is 77, 'M', and 4 bits wait for the E.
        // Bits already used stay in gruppo, where the mask hides them.
        gruppo = (gruppo << 6) | static_cast<unsigned long>(v);
        bit += 6;
        if (bit >= 8) {
            bit -= 8;
            byte.push_back(static_cast<char>((gruppo >> bit) & 0xFFu));
        }
    }
    return byte;
}

bool gonfia(const std::string& compresso, std::string& testo) {
    z_stream flusso{};
    if (inflateInit(&flusso) != Z_OK) {
        return false;
    }
    flusso.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compresso.data()));
    flusso.avail_in = static_cast<uInt>(compresso.size());
    int esito = Z_OK;
    char pezzo[65536];
    // inflate returns Z_OK while more may follow, so a text longer than pezzo comes out over
    // several rounds. Input that ends too early gives Z_BUF_ERROR, which ends the loop and makes
    // the result false.
    while (esito == Z_OK) {
        flusso.next_out = reinterpret_cast<Bytef*>(pezzo);
        flusso.avail_out = sizeof pezzo;
        esito = inflate(&flusso, Z_NO_FLUSH);
        testo.append(pezzo, sizeof pezzo - flusso.avail_out);
    }
    inflateEnd(&flusso);
    return esito == Z_STREAM_END;
}

}  // namespace

std::string contenuto(const std::string& html, const std::string& apertura,
                      const std::string& chiusura) {
    const std::size_t inizio = html.find(apertura);
    if (inizio == std::string::npos) {
        return {};
    }
    // Without a chiusura fine is npos, and the huge count makes substr take the rest of the page.
    const std::size_t fine = html.find(chiusura, inizio + apertura.size());
    return html.substr(inizio + apertura.size(), fine - inizio - apertura.size());
}

bool leggiPagina(const std::string& html, PaginaLetta& pagina, std::string& errore) {
    pagina = PaginaLetta{};
    pagina.dati = nlohmann::json::parse(
        contenuto(html, "<script type=\"application/json\" id=\"dati\">"), nullptr, false);
    if (pagina.dati.is_discarded()) {
        errore = "the data are not JSON";
        return false;
    }
    bool valido = false;
    const std::string compresso = daBase64(
        contenuto(html, "<script type=\"application/octet-stream\" id=\"passi\">"), valido);
    std::string testo;
    if (!valido || !gonfia(compresso, testo)) {
        errore = "the steps are not a zlib stream in base64";
        return false;
    }
    pagina.passi = nlohmann::json::parse(testo, nullptr, false);
    if (!pagina.passi.is_array()) {
        errore = "the steps are not a JSON array";
        return false;
    }
    // The openings are matched without attributes, so the two data elements, whose tags carry type
    // and id, are not collected as scripts.
    for (const auto& [apertura, dove] :
         {std::pair<std::string, std::vector<std::string>*>{"<script>", &pagina.script},
          {"<style>", &pagina.stili}}) {
        const std::string chiusura = apertura == "<script>" ? "</script>" : "</style>";
        for (std::size_t i = html.find(apertura); i != std::string::npos;
             i = html.find(apertura, i + 1)) {
            const std::size_t fine = html.find(chiusura, i);
            dove->push_back(html.substr(i + apertura.size(), fine - i - apertura.size()));
        }
    }
    pagina.politica =
        contenuto(html, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    return true;
}
