// ListaVerifica: check a learner's own implementation of the list's
// functions against their contract, and show the smallest case that fails.
//
//   ListaVerifica [OPTION]... FILE.cpp...
//
// It compiles the sources with the sanitizers, finds which of lista.h's
// functions they define (by the mangled names of the header's signatures),
// links them with the bench (banco.cpp) and the library, whose functions are
// weak so that the learner's take their place, and runs each function on
// many generated cases in a child process with limits. The first case that
// fails is shrunk until nothing simpler fails. This file holds the options
// and the outputs; the checks are in controllo.h. See --help and
// doc/verifica.md.
#include <getopt.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "casi.h"
#include "classe.h"
#include "comando.h"
#include "controllo.h"
#include "isolamento.h"
#include "pagina_verifica.h"
#include "scrittura.h"
#include "traccia_caso.h"

#ifndef LISTA_VERSIONE
#define LISTA_VERSIONE "unknown"
#endif

namespace {

namespace fs = std::filesystem;
using namespace verifica;
using comando::eSorgente;
using comando::leggiNumero;

constexpr std::uint64_t casiPredefiniti = 1000;
constexpr std::uint64_t semePredefinito = 1;

const char* const uso =
    "Usage: ListaVerifica [OPTION]... FILE.cpp...\n"
    "  or:  ListaVerifica [OPTION]... --class DIR --html FILE --csv FILE\n"
    "Check your own implementation of the list's functions against the contract of\n"
    "lista.h: compile the sources, find which of the 15 functions they define (with\n"
    "the header's signatures), and run each on generated lists under the address and\n"
    "undefined-behaviour sanitizers; the library supplies the functions they do not\n"
    "define, and a main in the sources is left out. For a function that is wrong,\n"
    "show the smallest case that fails and why.\n"
    "\n"
    "      --json FILE        also write the verdicts as JSON into FILE\n"
    "      --cases N          cases for each function (default 1000)\n"
    "      --seed S           the seed of the cases (default 1): the same seed\n"
    "                         gives the same cases and the same output\n"
    "      --function NAME    check only this function (repeatable)\n"
    "      --html FILE        also write a page: each verdict, the failing case's\n"
    "                         lists drawn, and the function traced on it\n"
    "      --class DIR        check every submission in DIR (a .cpp file or a\n"
    "                         folder of sources), each in a sandbox of its own,\n"
    "                         and write a summary: --html FILE, with a page for\n"
    "                         each submission in a folder beside it, --csv FILE\n"
    "      --csv FILE         with --class: the summary as CSV\n"
    "      --no-sandbox       with --class: run the submissions without a\n"
    "                         sandbox when bubblewrap (bwrap) is not installed\n"
    "  -h, --help             print this help and exit\n"
    "      --version          print the version and exit\n"
    "\n"
    "Exit status: 0 when every function checked is right, 1 when one is wrong,\n"
    "2 for a bad option or sources that do not compile or define no function.\n"
    "With --class: 0 once the summary is written, whatever the verdicts.\n"
    "\n"
    "The Italian spellings --casi, --seme, --funzione, --classe and\n"
    "--senza-isolamento are taken too.\n";

int usoErrato(const std::string& messaggio) {
    return comando::usoErrato("ListaVerifica", messaggio);
}

int errore(const std::string& messaggio) { return comando::errore("ListaVerifica", messaggio); }

// The message for a --function that names none of the list's functions,
// with the closest name when one is close enough.
std::string funzioneSconosciuta(const std::string& nome) {
    std::vector<std::string_view> nomi;
    for (std::size_t i = 0; i < numeroFunzioni; ++i) {
        nomi.emplace_back(firma(static_cast<Funzione>(i)).nome);
    }
    std::string messaggio = "--function: '" + nome + "' is not one of the list's functions";
    if (const std::string vicino = comando::nomeVicino(nome, nomi); !vicino.empty()) {
        messaggio += " (did you mean " + vicino + "?)";
    }
    return messaggio;
}

// The --json (or --html) file, opened before anything runs: the bytes go to a temporary
// file beside it, renamed into place at the end (scrittura/scrittura.h), so that
// a run that stops early leaves it as it was.
struct UscitaJson {
    FileNuovo file;
    bool aperta = false;
    UscitaJson() = default;
    UscitaJson(const UscitaJson&) = delete;
    UscitaJson& operator=(const UscitaJson&) = delete;
    ~UscitaJson() {
        if (aperta) {
            abbandonaFileNuovo(file);
        }
    }
};

// --- The program -----------------------------------------------------------------------

struct Opzioni {
    std::string fileJson;
    std::string fileHtml;
    std::string fileCsv;
    std::string cartellaClasse;
    bool senzaIsolamento = false;
    std::vector<std::string> inoltro;  // for --class: the options each run gets
    std::uint64_t casi = casiPredefiniti;
    std::uint64_t seme = semePredefinito;
    std::vector<std::string> funzioni;
};

int controllaSorgenti(int argc, char** argv) {
    enum {
        opzioneJson = 256,
        opzioneCasi,
        opzioneSeme,
        opzioneFunzione,
        opzioneHtml,
        opzioneClasse,
        opzioneSenzaIsolamento,
        opzioneCsv,
        opzioneVersione
    };
    const option lunghe[] = {
        {"json", required_argument, nullptr, opzioneJson},
        {"cases", required_argument, nullptr, opzioneCasi},
        {"seed", required_argument, nullptr, opzioneSeme},
        {"function", required_argument, nullptr, opzioneFunzione},
        {"html", required_argument, nullptr, opzioneHtml},
        {"class", required_argument, nullptr, opzioneClasse},
        {"no-sandbox", no_argument, nullptr, opzioneSenzaIsolamento},
        // The Italian spellings of the same options, which scripts may use.
        {"casi", required_argument, nullptr, opzioneCasi},
        {"seme", required_argument, nullptr, opzioneSeme},
        {"funzione", required_argument, nullptr, opzioneFunzione},
        {"classe", required_argument, nullptr, opzioneClasse},
        {"senza-isolamento", no_argument, nullptr, opzioneSenzaIsolamento},
        {"csv", required_argument, nullptr, opzioneCsv},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, opzioneVersione},
        {nullptr, 0, nullptr, 0},
    };
    Opzioni opzioni;
    opterr = 0;
    int scelta = 0;
    while ((scelta = getopt_long(argc, argv, ":h", lunghe, nullptr)) != -1) {
        switch (scelta) {
            case 'h':
                std::fputs(uso, stdout);
                return 0;
            case opzioneVersione:
                std::printf("ListaVerifica %s\n", LISTA_VERSIONE);
                return 0;
            case opzioneJson:
                opzioni.fileJson = optarg;
                break;
            case opzioneCasi:
                if (!leggiNumero(optarg, 1, opzioni.casi) || opzioni.casi > 100000000) {
                    return usoErrato(
                        std::string("--cases takes a whole number from 1 to 100000000, not '") +
                        optarg + "'");
                }
                opzioni.inoltro.insert(opzioni.inoltro.end(), {"--cases", optarg});
                break;
            case opzioneSeme:
                if (!leggiNumero(optarg, 0, opzioni.seme)) {
                    return usoErrato(std::string("--seed takes a whole number, not '") + optarg +
                                     "'");
                }
                opzioni.inoltro.insert(opzioni.inoltro.end(), {"--seed", optarg});
                break;
            case opzioneFunzione:
                if (firmaPerNome(optarg) == nullptr) {
                    return usoErrato(funzioneSconosciuta(optarg));
                }
                opzioni.funzioni.emplace_back(optarg);
                opzioni.inoltro.insert(opzioni.inoltro.end(), {"--function", optarg});
                break;
            case opzioneHtml:
                opzioni.fileHtml = optarg;
                break;
            case opzioneClasse:
                opzioni.cartellaClasse = optarg;
                break;
            case opzioneCsv:
                opzioni.fileCsv = optarg;
                break;
            case opzioneSenzaIsolamento:
                opzioni.senzaIsolamento = true;
                break;
            default:  // ':' or '?'
                return usoErrato(comando::opzioneRifiutata(scelta, optopt, argv[optind - 1],
                                                           optopt >= opzioneJson || optopt == 'h'));
        }
    }
    const std::vector<std::string> sorgenti(argv + optind, argv + argc);
    if (!opzioni.cartellaClasse.empty()) {
        if (!sorgenti.empty()) {
            return usoErrato("--class takes no source files: it checks those in " +
                             opzioni.cartellaClasse);
        }
        if (!opzioni.fileJson.empty()) {
            return usoErrato("--class writes --html and --csv, not --json");
        }
        OpzioniClasse classe;
        classe.cartella = opzioni.cartellaClasse;
        classe.fileHtml = opzioni.fileHtml;
        classe.fileCsv = opzioni.fileCsv;
        classe.senzaIsolamento = opzioni.senzaIsolamento;
        classe.inoltro = opzioni.inoltro;
        return eseguiClasse(classe);
    }
    if (!opzioni.fileCsv.empty() || opzioni.senzaIsolamento) {
        return usoErrato(std::string(opzioni.fileCsv.empty() ? "--no-sandbox" : "--csv") +
                         " goes with --class");
    }
    if (sorgenti.empty()) {
        return usoErrato("no source file to check");
    }
    for (const std::string& s : sorgenti) {
        if (!eSorgente(s)) {
            return usoErrato("'" + s + "' is not a C++ source file (.cpp, .cc, .cxx)");
        }
        std::ifstream prova(s);
        std::error_code codice;
        if (!prova || fs::is_directory(s, codice)) {
            return errore("cannot read '" + s +
                          "': " + std::strerror(prova ? EISDIR : (errno != 0 ? errno : ENOENT)));
        }
    }

    Percorsi percorsi;
    if (!trovaPercorsi(percorsi)) {
        return errore(
            "cannot find the bench, neither installed beside this program nor in "
            "the build tree");
    }
    UscitaJson json;
    std::string motivo;
    if (!opzioni.fileJson.empty()) {
        if (!apriFileNuovo(json.file, opzioni.fileJson, motivo)) {
            return errore("--json " + opzioni.fileJson + ": " + motivo);
        }
        json.aperta = true;
    }
    UscitaJson html;
    if (!opzioni.fileHtml.empty()) {
        if (!apriFileNuovo(html.file, opzioni.fileHtml, motivo)) {
            return errore("--html " + opzioni.fileHtml + ": " + motivo);
        }
        html.aperta = true;
    }

    Lavoro lavoro;
    if (!creaLavoro(lavoro)) {
        return errore(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    }
    prendiSegnali();

    Richiesta richiesta;
    richiesta.sorgenti = sorgenti;
    richiesta.casi = opzioni.casi;
    richiesta.seme = opzioni.seme;
    richiesta.funzioni = opzioni.funzioni;
    std::vector<Verdetto> verdetti;
    const int stato = verificaSorgenti(percorsi, richiesta, lavoro.cartella, verdetti);
    if (stato != 0) {
        return stato;
    }
    std::fputs(testoVerdetti(verdetti, richiesta).c_str(), stdout);
    bool tutteGiuste = true;
    for (const Verdetto& v : verdetti) {
        tutteGiuste = tutteGiuste && v.giusta;
    }
    if (json.aperta) {
        const std::string testo = jsonVerdetti(verdetti, richiesta);
        json.aperta = false;
        if (!scriviFileNuovo(json.file, testo, motivo)) {
            abbandonaFileNuovo(json.file);
            return errore("cannot write " + opzioni.fileJson + ": " + motivo);
        }
        if (!concludiFileNuovo(json.file, motivo)) {
            return errore("cannot write " + opzioni.fileJson + ": " + motivo);
        }
    }
    if (html.aperta) {
        // The page is made from the same result as --json, and traces each
        // wrong function on its case.
        const nlohmann::json esito = nlohmann::json::parse(jsonVerdetti(verdetti, richiesta));
        // The tracer runs under the signals of isolamento.h, which stop it
        // at once.
        prendiSegnaliIsolamento();
        std::string senzaTracce;
        const std::vector<TracciaCaso> tracce =
            tracceDi(esito, sorgenti, lavoro.cartella + "/tracce", senzaTracce);
        if (segnaleIsolamento() != 0) {
            return 128 + segnaleIsolamento();
        }
        std::ostringstream pagina;
        std::string titolo;
        for (const std::string& s : sorgenti) {
            titolo += (titolo.empty() ? "" : ", ") + s;
        }
        scriviPaginaVerifica(pagina, esito, titolo, tracce, senzaTracce);
        html.aperta = false;
        if (!scriviFileNuovo(html.file, pagina.str(), motivo)) {
            abbandonaFileNuovo(html.file);
            return errore("cannot write " + opzioni.fileHtml + ": " + motivo);
        }
        if (!concludiFileNuovo(html.file, motivo)) {
            return errore("cannot write " + opzioni.fileHtml + ": " + motivo);
        }
    }
    return tutteGiuste ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return controllaSorgenti(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ListaVerifica: %s\n", e.what());
        return 2;
    }
}
