#include "comando.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    if (scelta == ':') {
        return "option '" + opzioneLunga(scritta) + "' needs an argument";
    }
    if (optopt == 0) {
        return "unknown option '" + opzioneLunga(scritta) + "'";
    }
    if (conosciuta) {
        return "option '" + opzioneLunga(scritta) + "' takes no argument";
    }
    return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
}

bool finisceCon(const std::string& testo, const std::string& coda) {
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

std::string comeFile(const std::string& nome) {
    return !nome.empty() && nome[0] == '-' ? "./" + nome : nome;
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
        if (stat(candidato.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidato.c_str(), X_OK) == 0) {
            return candidato;
        }
    }
    return {};
}

}  // namespace comando
