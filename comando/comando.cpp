/*
 * Gathers small helpers for command-line programs: error text on standard error with status 2, the
 * known name closest to a mistyped one, and paths. Functions that look something up report failure
 * as an empty string, so callers test the result before using it. The one object with state is
 * Lavoro: creaLavoro puts a new folder in it, and rimuovi, also run by its destructor, empties it
 * again.
 */
#include "comando.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace comando {

int usoErrato(const char* programma, const std::string& messaggio) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", programma,
                 messaggio.c_str(), programma);
    return 2;
}

int errore(const char* programma, const std::string& messaggio) {
    std::fprintf(stderr, "%s: %s\n", programma, messaggio.c_str());
    return 2;
}

std::string opzioneLunga(const char* scritta) {
    const std::string s = scritta;
    return s.substr(0, s.find('='));
}

std::string opzioneRifiutata(int scelta, int optopt, const char* scritta, bool conosciuta) {
    // Tested first because a missing argument belongs to a known option, which would otherwise be
    // reported as taking no argument.
    if (scelta == ':') {
        return "option '" + opzioneLunga(scritta) + "' needs an argument";
    }
    if (optopt == 0) {
        return "unknown option '" + opzioneLunga(scritta) + "'";
    }
    if (conosciuta) {
        return "option '" + opzioneLunga(scritta) + "' takes no argument";
    }
    // Built from optopt, not scritta, since the word may group several short options: '-abx' can
    // be refused for its x alone.
    return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
}

namespace {

// The distance between two names, ignoring case: the fewest insertions,
// deletions and substitutions that turn one into the other.
std::size_t distanza(std::string_view a, std::string_view b) {
    // One row of the edit table is enough: after round i, riga[j] is the distance from the first i
    // letters of a to the first j of b. "casa" and "Cose" end at 2.
    std::vector<std::size_t> riga(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        riga[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonale = riga[0];
        riga[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool uguali = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                                std::tolower(static_cast<unsigned char>(b[j - 1]));
            const std::size_t prossimo =
                std::min({riga[j] + 1, riga[j - 1] + 1, diagonale + (uguali ? 0 : 1)});
            // The old riga[j] is saved before it is overwritten, as the next column needs it for
            // its substitution.
            diagonale = riga[j];
            riga[j] = prossimo;
        }
    }
    return riga[b.size()];
}

}  // namespace

std::string nomeVicino(std::string_view parola, const std::vector<std::string_view>& nomi) {
    std::string_view migliore;
    std::size_t minima = SIZE_MAX;
    for (const std::string_view nome : nomi) {
        const std::size_t d = distanza(parola, nome);
        if (d < minima) {
            minima = d;
            migliore = nome;
        }
    }
    // Names of up to 8 letters allow 2 edits, one of 12 allows 4. With no names, minima stays
    // SIZE_MAX and the result is empty.
    const std::size_t soglia = std::max<std::size_t>(2, migliore.size() / 3);
    return minima <= soglia ? std::string(migliore) : std::string();
}

bool finisceCon(const std::string& testo, const std::string& coda) {
    // The size test comes first, or the subtraction would wrap around and compare would throw.
    return testo.size() >= coda.size() &&
           testo.compare(testo.size() - coda.size(), coda.size(), coda) == 0;
}

bool eSorgente(const std::string& nome) {
    for (const char* estensione : {".cpp", ".cc", ".cxx", ".c++", ".C"}) {
        if (finisceCon(nome, estensione)) {
            return true;
        }
    }
    return false;
}

std::string eseguibileProprio() {
    std::error_code codice;
    const std::filesystem::path se = std::filesystem::read_symlink("/proc/self/exe", codice);
    return codice ? std::string() : se.string();
}

std::string cartellaEseguibile() {
    return std::filesystem::path(eseguibileProprio()).parent_path().string();
}

std::string comeFile(const std::string& nome) {
    return !nome.empty() && nome[0] == '-' ? "./" + nome : nome;
}

void Lavoro::rimuovi() {
    // The variable is looked up at removal, not at creation, and tieni is a stored pointer, so its
    // text must outlive the Lavoro.
    if (!cartella.empty() && (tieni == nullptr || std::getenv(tieni) == nullptr)) {
        std::error_code codice;
        std::filesystem::remove_all(cartella, codice);
    }
    // Makes a second call, such as the destructor's, do nothing.
    cartella.clear();
}

bool creaLavoro(Lavoro& lavoro, const char* programma, const char* tieni) {
    const char* tmp = std::getenv("TMPDIR");
    std::string modello =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + programma + "-XXXXXX";
    // mkdtemp writes the final name over the X's in modello; on failure lavoro is left unchanged.
    if (mkdtemp(modello.data()) == nullptr) {
        return false;
    }
    lavoro.cartella = modello;
    lavoro.tieni = tieni;
    return true;
}

std::string cercaNelPath(const std::string& nome) {
    if (nome.find('/') != std::string::npos) {
        return access(nome.c_str(), X_OK) == 0 ? nome : std::string();
    }
    const char* path = std::getenv("PATH");
    std::stringstream cartelle(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string cartella;
    while (std::getline(cartelle, cartella, ':')) {
        std::string candidato = (cartella.empty() ? "." : cartella) + "/" + nome;
        struct stat info {};
        // The regular-file test is needed because a directory can also pass X_OK.
        if (stat(candidato.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidato.c_str(), X_OK) == 0) {
            return candidato;
        }
    }
    return {};
}

}  // namespace comando
