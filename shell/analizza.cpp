#include "analizza.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <vector>

#include "comando.h"
#include "testo.h"

namespace {

// How a command names the arguments an operation takes: v, then pos.
constexpr const char* parametriDi(const operazioni::Voce& voce) {
    const bool valore = operazioni::prendeValore(voce);
    return valore && voce.pos ? "v pos" : valore ? "v" : voce.pos ? "pos" : "";
}

// The operations' commands, from their rows of the table, then the shell's.
constexpr std::array<VoceComando, operazioni::numeroOperazioni + 3> tabellaComandi() {
    std::array<VoceComando, operazioni::numeroOperazioni + 3> tabella{};
    std::size_t i = 0;
    for (const operazioni::Voce& voce : operazioni::voci) {
        tabella[i] = {voce.nome, static_cast<Operazione>(i),
                      (operazioni::prendeValore(voce) ? 1 : 0) + (voce.pos ? 1 : 0),
                      parametriDi(voce), voce.descrizione.data()};
        ++i;
    }
    tabella[i++] = {"StampaLista", Operazione::StampaLista, 0, "", "print the list line"};
    tabella[i++] = {"help", Operazione::Help, 0, "", "list the commands"};
    tabella[i] = {"exit", Operazione::Exit, 0, "", "end the session"};
    return tabella;
}

constexpr std::array<VoceComando, operazioni::numeroOperazioni + 3> tuttiIComandi =
    tabellaComandi();

}  // namespace

const VoceComando* const comandi = tuttiIComandi.data();
const std::size_t numeroComandi = tuttiIComandi.size();

namespace {

bool spazio(char c) { return c == ' ' || c == '\t'; }

// A token as it may be quoted in a message: long ones are cut short, at
// the start of a character, so that the message stays UTF-8.
std::string citato(std::string_view token) {
    constexpr std::size_t massimo = 40;
    std::string s = "'";
    if (token.size() > massimo) {
        std::size_t taglio = massimo;
        // Bytes of the form 10xxxxxx continue a character. If a two-byte character fills bytes 39
        // and 40, token[40] is such a byte, so the cut moves back to 39 and the whole character is
        // dropped. This relies on the line having passed controllaTesto.
        while (taglio > 0 && (static_cast<unsigned char>(token[taglio]) & 0xC0) == 0x80) {
            --taglio;
        }
        s.append(token.substr(0, taglio)).append("...");
    } else {
        s.append(token);
    }
    return s + "'";
}

// The Unicode spaces that look like a plain space and are not one, by name.
const char* spazioUnicode(char32_t punto) {
    switch (punto) {
        case 0x00A0:
            return "no-break space";
        case 0x1680:
            return "ogham space mark";
        case 0x2000:
            return "en quad";
        case 0x2001:
            return "em quad";
        case 0x2002:
            return "en space";
        case 0x2003:
            return "em space";
        case 0x2004:
            return "three-per-em space";
        case 0x2005:
            return "four-per-em space";
        case 0x2006:
            return "six-per-em space";
        case 0x2007:
            return "figure space";
        case 0x2008:
            return "punctuation space";
        case 0x2009:
            return "thin space";
        case 0x200A:
            return "hair space";
        case 0x200B:
            return "zero width space";
        case 0x2028:
            return "line separator";
        case 0x2029:
            return "paragraph separator";
        case 0x202F:
            return "narrow no-break space";
        case 0x205F:
            return "medium mathematical space";
        case 0x3000:
            return "ideographic space";
        case 0xFEFF:
            return "zero width no-break space";
        default:
            return nullptr;
    }
}

// Checks that the line is text: UTF-8 without NUL or other control
// characters (C0 but tab, DEL, C1), tabs aside; and that no Unicode space
// stands where a plain one is meant (before a comment).
bool controllaTesto(std::string_view riga, ErroreRiga& errore) {
    // Most lines are printable ASCII and tabs alone.
    if (std::all_of(riga.begin(), riga.end(),
                    [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; })) {
        return true;
    }
    bool commento = false;
    for (std::size_t i = 0; i < riga.size();) {
        const auto b = static_cast<unsigned char>(riga[i]);
        char32_t punto = 0;
        const std::size_t lunghezza = sequenzaValida(riga.substr(i), punto);
        // A carriage return counts as a control character, so a line that still ends in one is
        // rejected, even if it is blank or only a comment.
        const bool controllo = (punto < 0x20 && punto != '\t') || (punto >= 0x7F && punto <= 0x9F);
        // After '#' these spaces are ordinary text, while control characters and invalid UTF-8 are
        // still refused.
        const char* spazio = commento ? nullptr : spazioUnicode(punto);
        commento = commento || b == '#';
        if (lunghezza > 0 && !controllo && spazio == nullptr) {
            i += lunghezza;
            continue;
        }
        char descrizione[96];
        // The zero length is tested first because no code point was decoded, so punto says nothing
        // about the byte.
        if (lunghezza == 0) {
            std::snprintf(descrizione, sizeof descrizione, "byte 0x%02X is not UTF-8 text", b);
        } else if (b == 0) {
            std::snprintf(descrizione, sizeof descrizione, "NUL byte: a line must be text");
        } else if (spazio != nullptr) {
            std::snprintf(descrizione, sizeof descrizione, "%s (U+%04X): use a plain space", spazio,
                          static_cast<unsigned>(punto));
        } else if (punto >= 0x80) {
            std::snprintf(descrizione, sizeof descrizione,
                          "control character U+%04X: a line must be text",
                          static_cast<unsigned>(punto));
        } else {
            std::snprintf(descrizione, sizeof descrizione,
                          "control character 0x%02X: a line must be text", b);
        }
        // With a no-break space right after InsTesta, i is 8 and the column is 9.
        errore = {i + 1, descrizione};
        return false;
    }
    return true;
}

enum class Intero { Valido, NonIntero, FuoriIntervallo };

// Reads a decimal integer with an optional sign, which must fill the token.
Intero leggiIntero(std::string_view token, int& valore) {
    std::string_view cifre = token;
    if (!cifre.empty() && (cifre[0] == '+' || cifre[0] == '-')) {
        cifre.remove_prefix(1);
    }
    // Only one sign is removed, so "+-5" leaves "-5" and is refused here, as are a lone sign and
    // "5x". A token that passes is not empty, which makes token[0] below valid.
    if (cifre.empty() ||
        !std::all_of(cifre.begin(), cifre.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Intero::NonIntero;
    }
    // from_chars takes a leading '-' but not '+'.
    const char* inizio = token[0] == '+' ? cifre.data() : token.data();
    const auto [fine, esito] = std::from_chars(inizio, token.data() + token.size(), valore);
    // 2147483648 ends here with a 32-bit int, while -2147483648 is accepted because the sign is
    // converted along with the digits. valore is left unchanged.
    if (esito == std::errc::result_out_of_range) {
        return Intero::FuoriIntervallo;
    }
    return fine == token.data() + token.size() ? Intero::Valido : Intero::NonIntero;
}

// What follows "unknown command 'NAME'" in its message. resto is the line
// from the name to the comment or the end. A C++ call, such as
// "InsPos(5, 1);", gets the command as the shell takes it ("InsPos 5 1");
// the start of names, three letters at least, gets them all ("ribalta":
// ribaltaIterativo or ribaltaRicorsivo); a name close to one command gets it
// (comando::nomeVicino); anything else points to help.
std::string aiutoPerNome(std::string_view nome, std::string_view resto) {
    const auto uguali = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    std::vector<std::string_view> nomi;
    for (std::size_t i = 0; i < numeroComandi; ++i) {
        nomi.push_back(comandi[i].nome);
    }
    const std::size_t aperta = nome.find('(');
    if (aperta != std::string_view::npos && aperta > 0) {
        std::string chiamata = comando::nomeVicino(nome.substr(0, aperta), nomi);
        if (!chiamata.empty()) {
            // The arguments between the parentheses, as words.
            const std::size_t inizio = aperta + 1;
            const std::string_view dentro = resto.substr(inizio, resto.find(')', inizio) - inizio);
            std::string parola;
            for (const char c : dentro) {
                if (c == ',' || spazio(c)) {
                    chiamata.append(parola.empty() ? "" : " ").append(parola);
                    parola.clear();
                } else {
                    parola += c;
                }
            }
            chiamata.append(parola.empty() ? "" : " ").append(parola);
            return " (a command takes its arguments after spaces, with no parentheses: " +
                   chiamata + ")";
        }
    }
    std::vector<std::string_view> inizi;
    for (const std::string_view candidato : nomi) {
        if (nome.size() >= 3 && candidato.size() > nome.size() &&
            std::equal(nome.begin(), nome.end(), candidato.begin(), uguali)) {
            inizi.push_back(candidato);
        }
    }
    if (inizi.empty()) {
        const std::string vicino = comando::nomeVicino(nome, nomi);
        return vicino.empty() ? " (help lists the commands)" : " (did you mean " + vicino + "?)";
    }
    std::string testo = " (did you mean ";
    for (std::size_t i = 0; i < inizi.size(); ++i) {
        testo.append(i == 0 ? "" : (i + 1 == inizi.size() ? " or " : ", ")).append(inizi[i]);
    }
    return testo + "?)";
}

}  // namespace

std::string usoDi(const VoceComando& voce) {
    std::string s(voce.nome);
    if (voce.argomenti > 0) {
        s.append(" ").append(voce.parametri);
    }
    return s;
}

Analisi analizzaRiga(std::string_view riga, ComandoAnalizzato& comando, ErroreRiga& errore) {
    if (!controllaTesto(riga, errore)) {
        return Analisi::Errore;
    }
    // The tokens up to the comment, each with its column; past the fourth
    // only the count matters.
    struct Token {
        std::string_view testo;
        std::size_t colonna;
    };
    Token token[4];
    std::size_t quanti = 0;
    const char* const inizioRiga = riga.data();
    const char* p = inizioRiga;
    const char* const fine = inizioRiga + riga.size();
    const char* fineUltimo = p;
    while (true) {
        while (p != fine && spazio(*p)) {
            ++p;
        }
        if (p == fine || *p == '#') {
            break;
        }
        const char* const inizio = p;
        while (p != fine && !spazio(*p) && *p != '#') {
            ++p;
        }
        if (quanti < 4) {
            token[quanti] = {std::string_view(inizio, static_cast<std::size_t>(p - inizio)),
                             static_cast<std::size_t>(inizio - inizioRiga) + 1};
        }
        ++quanti;
        fineUltimo = p;
    }
    if (quanti == 0) {
        return Analisi::Vuota;
    }

    const std::string_view nome = token[0].testo;
    const VoceComando* voce = nullptr;
    for (std::size_t k = 0; k < numeroComandi; ++k) {
        if (nome == comandi[k].nome) {
            voce = &comandi[k];
            break;
        }
    }
    if (voce == nullptr) {
        const std::string_view resto(nome.data(),
                                     static_cast<std::size_t>(fineUltimo - nome.data()));
        const std::string messaggio = "unknown command " + citato(nome) + aiutoPerNome(nome, resto);
        errore = {token[0].colonna, messaggio};
        return Analisi::Errore;
    }

    const auto previsti = static_cast<std::size_t>(voce->argomenti);
    if (quanti - 1 < previsti) {
        errore = {static_cast<std::size_t>(fineUltimo - inizioRiga) + 1,
                  "missing argument (usage: " + usoDi(*voce) + ")"};
        return Analisi::Errore;
    }
    if (quanti - 1 > previsti) {
        const Token& primoDiTroppo = token[previsti + 1];
        errore = {primoDiTroppo.colonna, "extra argument " + citato(primoDiTroppo.testo) +
                                             " (usage: " + usoDi(*voce) + ")"};
        return Analisi::Errore;
    }

    for (std::size_t k = 0; k < previsti; ++k) {
        const Token& t = token[k + 1];
        switch (leggiIntero(t.testo, comando.argomenti[k])) {
            case Intero::Valido:
                break;
            case Intero::NonIntero:
                errore = {t.colonna, citato(t.testo) + " is not an integer"};
                return Analisi::Errore;
            case Intero::FuoriIntervallo:
                errore = {t.colonna, citato(t.testo) + " is outside int (" +
                                         std::to_string(INT_MIN) + " to " +
                                         std::to_string(INT_MAX) + ")"};
                return Analisi::Errore;
        }
    }
    comando.operazione = voce->operazione;
    comando.testo = std::string_view(token[0].testo.data(),
                                     static_cast<std::size_t>(fineUltimo - token[0].testo.data()));
    return Analisi::Comando;
}
