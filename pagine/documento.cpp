/*
 * Fills a page template by cutting it into pieces and writing each piece, or what takes its place,
 * in template order. pezzi does the cutting, and both the page writer and the lists of linked
 * files read its result, so the policy covers the same links that are inlined. scriviDocumento
 * checks every piece before it writes the first byte, and its writing pass relies on that. The
 * pieces are views into the template's text, not copies.
 */
#include "documento.h"

#include "risorse.h"

namespace {

// Matched character for character: a link with its attributes in another order, or in single
// quotes, stays in the page as plain text.
constexpr std::string_view aperturaStile = "<link rel=\"stylesheet\" href=\"";
constexpr std::string_view chiusuraStile = "\">";
constexpr std::string_view aperturaScript = "<script src=\"";
constexpr std::string_view chiusuraScript = "\"></script>";
constexpr std::string_view aperturaPolitica =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"";
constexpr std::string_view aperturaInserto = "<!--{";
constexpr std::string_view chiusuraInserto = "}-->";

// One piece of the template: literal text, or something that takes its place.
enum class Genere { testo, stile, script, politica, inserto };
struct Pezzo {
    Genere genere = Genere::testo;
    std::string_view testo;  // the text, or the name of the file or placeholder
};

// Splits the template at its links, its policy and its placeholders.
std::vector<Pezzo> pezzi(std::string_view modello) {
    std::vector<Pezzo> risultato;
    const struct {
        std::string_view apertura;
        std::string_view chiusura;
        Genere genere;
    } segni[] = {
        {aperturaStile, chiusuraStile, Genere::stile},
        {aperturaScript, chiusuraScript, Genere::script},
        {aperturaPolitica, "\">", Genere::politica},
        {aperturaInserto, chiusuraInserto, Genere::inserto},
    };
    std::size_t dove = 0;
    while (dove < modello.size()) {
        std::size_t primo = std::string_view::npos;
        const auto* scelto = &segni[0];
        for (const auto& segno : segni) {
            const std::size_t trovato = modello.find(segno.apertura, dove);
            // npos is the largest size_t, so a mark that is not found loses to one that is, and
            // the earliest in the text wins.
            if (trovato < primo) {
                primo = trovato;
                scelto = &segno;
            }
        }
        const std::size_t fine =
            primo == std::string_view::npos
                ? std::string_view::npos
                : modello.find(scelto->chiusura, primo + scelto->apertura.size());
        // No mark is left, or the nearest one has no closing: the whole rest is literal text, even
        // if it holds further marks.
        if (fine == std::string_view::npos) {
            risultato.push_back(Pezzo{Genere::testo, modello.substr(dove)});
            break;
        }
        // In "a<!--{dati}-->b" primo is 1, inizio 6 and fine 10: the text "a" is added, then the
        // inserto "dati", and dove moves to 14, at "b". Two marks side by side give an empty text
        // between them.
        risultato.push_back(Pezzo{Genere::testo, modello.substr(dove, primo - dove)});
        const std::size_t inizio = primo + scelto->apertura.size();
        risultato.push_back(Pezzo{scelto->genere, modello.substr(inizio, fine - inizio)});
        dove = fine + scelto->chiusura.size();
    }
    return risultato;
}

std::vector<std::string_view> fileDi(std::string_view modello, Genere genere) {
    std::vector<std::string_view> nomi;
    for (const Pezzo& pezzo : pezzi(risorsa(modello).testo)) {
        if (pezzo.genere == genere) {
            nomi.push_back(pezzo.testo);
        }
    }
    return nomi;
}

}  // namespace

std::string politicaSicurezza(const std::vector<std::string_view>& stili,
                              const std::vector<std::string_view>& script) {
    const auto hash = [](std::string& testo, const std::vector<std::string_view>& nomi) {
        for (const std::string_view nome : nomi) {
            // The hash goes in as stored, so it must already be in the base64 form that a policy
            // source expects.
            testo.append(" 'sha256-").append(risorsa(nome).sha256).append("'");
        }
    };
    std::string politica = "default-src 'none'; style-src";
    hash(politica, stili);
    politica += "; script-src";
    hash(politica, script);
    return politica;
}

std::vector<std::string_view> stiliDi(std::string_view modello) {
    return fileDi(modello, Genere::stile);
}

std::vector<std::string_view> scriptDi(std::string_view modello) {
    return fileDi(modello, Genere::script);
}

bool scriviDocumento(std::ostream& uscita, std::string_view modello,
                     const std::vector<Inserto>& inserti) {
    const Risorsa& pagina = risorsa(modello);
    if (pagina.nome.empty()) {
        return false;
    }
    const std::vector<Pezzo> tutti = pezzi(pagina.testo);
    const auto inserto = [&](std::string_view nome) -> const Inserto* {
        for (const Inserto& i : inserti) {
            if (i.nome == nome) {
                return &i;
            }
        }
        return nullptr;
    };
    // The writing pass dereferences inserto's result without a test, and bytes sent to uscita
    // cannot be taken back, so all pieces are checked first.
    for (const Pezzo& pezzo : tutti) {
        const bool file = pezzo.genere == Genere::stile || pezzo.genere == Genere::script;
        if ((file && risorsa(pezzo.testo).nome.empty()) ||
            (pezzo.genere == Genere::inserto && inserto(pezzo.testo) == nullptr)) {
            return false;
        }
    }
    const std::string politica = politicaSicurezza(stiliDi(modello), scriptDi(modello));
    for (const Pezzo& pezzo : tutti) {
        switch (pezzo.genere) {
            case Genere::testo:
                uscita << pezzo.testo;
                break;
            case Genere::stile:
                // Nothing may come between the tags and the text, not even a newline: the browser
                // hashes exactly what lies between them.
                uscita << "<style>" << risorsa(pezzo.testo).testo << "</style>";
                break;
            case Genere::script:
                uscita << "<script>" << risorsa(pezzo.testo).testo << "</script>";
                break;
            case Genere::politica:
                uscita << aperturaPolitica << politica << "\">";
                break;
            case Genere::inserto:
                inserto(pezzo.testo)->scrivi(uscita);
                break;
        }
    }
    return true;
}
