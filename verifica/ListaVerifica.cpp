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
#include <fcntl.h>
#include <getopt.h>
#include <sys/prctl.h>
#include <unistd.h>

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
#include <string_view>
#include <utility>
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
// Stands in when the build passes no version. Whatever replaces it must be a string literal or
// another C string, because --version prints it through %s.
#define LISTA_VERSIONE "unknown"
#endif

namespace {

namespace fs = std::filesystem;
using namespace verifica;
using comando::eSorgente;
using comando::leggiNumero;

// The help text repeats this default, and the seed's, as plain digits, so a change here needs the
// same change in uso.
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
    "      --jobs N           with --class: check N submissions at once (default:\n"
    "                         one for each core)\n"
    "      --time-limit SECONDS  with --class: the most one submission may take,\n"
    "                         compiler and traces included (default 60)\n"
    "  -h, --help             print this help and exit\n"
    "      --version          print the version and exit\n"
    "\n"
    "Exit status: 0 when every function checked is right, 1 when one is wrong,\n"
    "2 for a bad option or sources that do not compile or define no function.\n"
    "With --class: 0 once the summary is written, whatever the verdicts.\n"
    "\n"
    "The Italian spellings --casi, --seme, --funzione, --classe and\n"
    "--senza-isolamento are taken too.\n";

// Puts the program's name in front of the shared helper. Callers return its result directly as the
// exit status, so a wrong command line ends the run at the point where it is noticed.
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
    // True while a temporary file is open and nobody has yet taken charge of finishing it. It is
    // set only after apriFileNuovo succeeds and cleared just before the final write, so the
    // destructor acts only on a file left pending.
    bool aperta = false;
    UscitaJson() = default;
    // A copy would share the same pending file, and both destructors would then abandon it.
    UscitaJson(const UscitaJson&) = delete;
    UscitaJson& operator=(const UscitaJson&) = delete;
    // Covers each early return and exception between opening the output and writing it: the
    // pending file is dropped without the caller having to remember it.
    ~UscitaJson() {
        if (aperta) {
            abbandonaFileNuovo(file);
        }
    }
};

// Writes testo whole into uscita and renames it into place; false after
// saying why it could not.
bool concludiUscita(UscitaJson& uscita, const std::string& nome, const std::string& testo) {
    std::string motivo;
    uscita.aperta = false;
    if (!scriviFileNuovo(uscita.file, testo, motivo)) {
        abbandonaFileNuovo(uscita.file);
        errore("cannot write " + nome + ": " + motivo);
        return false;
    }
    if (!concludiFileNuovo(uscita.file, motivo)) {
        errore("cannot write " + nome + ": " + motivo);
        return false;
    }
    return true;
}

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
    int descrittoreEsito = -1;  // --result-fd: a run of --classe's
    std::uint64_t lavori = 0;   // --jobs; 0: one for each core
    std::uint64_t secondi = 0;  // --time-limit; 0: the default
};

// The result of a run of --classe's, into the descriptor that the teacher's
// run gave it and that no process of the learner's holds: the verdicts (as
// --json) and the traces of the wrong functions, from which the teacher's
// run makes the page itself.
bool scriviEsito(int fd, const nlohmann::json& esito, const std::vector<TracciaCaso>& tracce,
                 const std::string& senzaTracce) {
    nlohmann::json tutto = {{"esito", esito}, {"senzaTracce", senzaTracce}};
    tutto["tracce"] = nlohmann::json::array();
    for (const TracciaCaso& t : tracce) {
        tutto["tracce"].push_back({{"funzione", t.funzione},
                                   {"presente", t.presente},
                                   {"pagina", t.pagina},
                                   {"motivo", t.motivo}});
    }
    const std::string testo =
        tutto.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string_view resto = testo;
    while (!resto.empty()) {
        const ssize_t scritti = write(fd, resto.data(), resto.size());
        if (scritti < 0 && errno == EINTR) {
            continue;
        }
        if (scritti <= 0) {
            return false;
        }
        resto.remove_prefix(static_cast<std::size_t>(scritti));
    }
    return close(fd) == 0;
}

// What each step of controllaSorgenti returns when it is to go on; any other
// value is the status it ends with, its message already written.
constexpr int continua = -1;

// Reads the options into opzioni, the operands after them into sorgenti.
// Returns continua, or 0 after --help or --version, 2 after the message of a
// bad option.
int leggiOpzioni(int argc, char** argv, Opzioni& opzioni, std::vector<std::string>& sorgenti) {
    enum {
        opzioneJson = 256,
        opzioneCasi,
        opzioneSeme,
        opzioneFunzione,
        opzioneHtml,
        opzioneClasse,
        opzioneSenzaIsolamento,
        opzioneCsv,
        opzioneDescrittoreEsito,
        opzioneLavori,
        opzioneTempo,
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
        {"result-fd", required_argument, nullptr, opzioneDescrittoreEsito},
        {"jobs", required_argument, nullptr, opzioneLavori},
        {"time-limit", required_argument, nullptr, opzioneTempo},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, opzioneVersione},
        {nullptr, 0, nullptr, 0},
    };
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
            case opzioneLavori:
                if (!leggiNumero(optarg, 1, opzioni.lavori) || opzioni.lavori > 1024) {
                    return usoErrato(
                        std::string("--jobs takes a whole number from 1 to 1024, not '") + optarg +
                        "'");
                }
                break;
            case opzioneTempo:
                if (!leggiNumero(optarg, 1, opzioni.secondi) || opzioni.secondi > 86400) {
                    return usoErrato(
                        std::string("--time-limit takes a whole number of seconds from 1 to "
                                    "86400, not '") +
                        optarg + "'");
                }
                break;
            case opzioneDescrittoreEsito: {
                std::uint64_t fd = 0;
                if (!leggiNumero(optarg, 3, fd) || fd > 1000 ||
                    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) {
                    return usoErrato(std::string("--result-fd takes an open descriptor, not '") +
                                     optarg + "'");
                }
                opzioni.descrittoreEsito = static_cast<int>(fd);
                // The learner's code runs as this user in the same sandbox:
                // it must not reach this process's descriptors or memory
                // through /proc or ptrace.
                prctl(PR_SET_DUMPABLE, 0);
                break;
            }
            default:  // ':' or '?'
                return usoErrato(comando::opzioneRifiutata(scelta, optopt, argv[optind - 1],
                                                           optopt >= opzioneJson || optopt == 'h'));
        }
    }
    sorgenti.assign(argv + optind, argv + argc);
    return continua;
}

// A teacher's run over the submissions in opzioni.cartellaClasse (--class).
int controllaClasse(const Opzioni& opzioni, const std::vector<std::string>& sorgenti) {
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
    classe.lavori = static_cast<unsigned>(opzioni.lavori);
    if (opzioni.secondi > 0) {
        classe.limiti.secondi = static_cast<double>(opzioni.secondi);
    }
    return eseguiClasse(classe);
}

// The options that go only with --class, and the sources: some, each a
// readable C++ source. Returns continua, or 2 after saying what is wrong.
int controllaOperandi(const Opzioni& opzioni, const std::vector<std::string>& sorgenti) {
    if (opzioni.descrittoreEsito >= 0 && (!opzioni.fileJson.empty() || !opzioni.fileHtml.empty())) {
        return usoErrato("--result-fd writes neither --json nor --html");
    }
    if (!opzioni.fileCsv.empty() || opzioni.senzaIsolamento || opzioni.lavori > 0 ||
        opzioni.secondi > 0) {
        return usoErrato(std::string(!opzioni.fileCsv.empty()  ? "--csv"
                                     : opzioni.senzaIsolamento ? "--no-sandbox"
                                     : opzioni.lavori > 0      ? "--jobs"
                                                               : "--time-limit") +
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
    return continua;
}

// The traces of the wrong functions, which say where each went wrong (and
// which the page and a run of --class's show), made under the signals of
// isolamento.h, which stop the tracer at once; senzaTracce says why there
// are none. Returns continua, or 128 + N after signal N.
int faiTracce(const Richiesta& richiesta, const nlohmann::json& esito, const std::string& cartella,
              std::vector<TracciaCaso>& tracce, std::string& senzaTracce) {
    prendiSegnaliIsolamento();
    tracce = tracceDi(esito, richiesta.sorgenti, cartella + "/tracce", senzaTracce);
    return segnaleIsolamento() != 0 ? 128 + segnaleIsolamento() : continua;
}

// Where each traced function went wrong, into its entry of funzioni as
// "dove" (doc/verifica.md).
template <typename Json>
void aggiungiDove(Json& radice, const std::vector<TracciaCaso>& tracce) {
    for (Json& funzione : radice["funzioni"]) {
        for (const TracciaCaso& t : tracce) {
            if (t.presente && !t.nota.empty() && funzione["nome"] == t.funzione) {
                funzione["dove"] = {
                    {"passo", t.passo}, {"file", t.file}, {"riga", t.riga}, {"nota", t.nota}};
            }
        }
    }
}

// The verdicts as the standard output has them, with the note of where each
// traced function went wrong after the lines of its verdict.
std::string testoConDove(const std::string& testo, const nlohmann::json& esito) {
    std::string risultato;
    std::istringstream righe(testo);
    std::string prossima;  // the note to write once the verdict's own lines end
    std::string prefisso;  // how the verdict's own lines begin
    for (std::string riga; std::getline(righe, riga);) {
        if (!prossima.empty() && riga.compare(0, prefisso.size(), prefisso) != 0) {
            risultato += prossima;
            prossima.clear();
        }
        risultato += riga + "\n";
        for (const nlohmann::json& funzione : esito["funzioni"]) {
            if (funzione.contains("dove") && riga == rigaVerdetto(funzione)) {
                const nlohmann::json& dove = funzione["dove"];
                prossima = dove["file"].get<std::string>() + ":" +
                           std::to_string(dove["riga"].get<std::size_t>()) +
                           ": note: " + dove["nota"].get<std::string>() + "\n";
                prefisso = riga.substr(0, riga.find(": ") + 2) + "note: ";
            }
        }
    }
    return risultato + prossima;
}

// For the wrong functions whose trace could not be made, one line for each
// reason, naming them: "ListaVerifica: where DelCoda and esiste went wrong
// is not known: no trace: ...". Empty when each has its note.
std::string senzaDove(const nlohmann::json& esito, const std::vector<TracciaCaso>& tracce,
                      const std::string& senzaTracce) {
    std::vector<std::pair<std::string, std::vector<std::string>>> perMotivo;
    for (const nlohmann::json& funzione : esito["funzioni"]) {
        if (funzione["esito"] != "sbagliata" || funzione.contains("dove")) {
            continue;
        }
        const std::string nome = funzione["nome"].get<std::string>();
        std::string motivo = senzaTracce.empty() ? "the tracer gave no trace" : senzaTracce;
        for (const TracciaCaso& t : tracce) {
            if (t.funzione == nome) {
                motivo = t.motivo.empty() ? "its trace has no step of the call" : t.motivo;
            }
        }
        auto stesso = perMotivo.begin();
        while (stesso != perMotivo.end() && stesso->first != motivo) {
            ++stesso;
        }
        if (stesso == perMotivo.end()) {
            stesso = perMotivo.insert(perMotivo.end(), {motivo, {}});
        }
        stesso->second.push_back(nome);
    }
    std::string testo;
    for (const auto& [motivo, nomi] : perMotivo) {
        testo += "ListaVerifica: where ";
        for (std::size_t i = 0; i < nomi.size(); ++i) {
            testo += i == 0 ? "" : i + 1 == nomi.size() ? " and " : ", ";
            testo += nomi[i];
        }
        testo += " went wrong is not known: no trace: ";
        testo += motivo;
        testo += "\n";
    }
    return testo;
}

// Writes what the verdicts give besides the standard output: --json, the
// result of a run of --class's (--result-fd), and --html with the trace of
// each wrong function. Returns continua, or 2 after saying why an output
// could not be written.
// The verdicts' JSON with, for each wrong function, its counterexample as a
// program to compile and run ("programma"), the one that is traced, and
// where it went wrong.
std::string jsonConProgrammi(const std::vector<Verdetto>& verdetti, const Richiesta& richiesta,
                             const std::vector<TracciaCaso>& tracce) {
    nlohmann::ordered_json radice =
        nlohmann::ordered_json::parse(jsonVerdetti(verdetti, richiesta));
    for (nlohmann::ordered_json& funzione : radice["funzioni"]) {
        if (funzione.contains("controesempio")) {
            funzione["controesempio"]["programma"] =
                programmaCaso(nlohmann::json::parse(funzione.dump()));
        }
    }
    aggiungiDove(radice, tracce);
    return radice.dump() + "\n";
}

int scriviUscite(const Opzioni& opzioni, const Richiesta& richiesta,
                 const std::vector<Verdetto>& verdetti, const nlohmann::json& esito,
                 const std::vector<TracciaCaso>& tracce, const std::string& senzaTracce,
                 UscitaJson& json, UscitaJson& html) {
    const std::vector<std::string>& sorgenti = richiesta.sorgenti;
    if (json.aperta &&
        !concludiUscita(json, opzioni.fileJson, jsonConProgrammi(verdetti, richiesta, tracce))) {
        return 2;
    }
    // The result and the page are made from the same verdicts as --json.
    if (opzioni.descrittoreEsito >= 0 &&
        !scriviEsito(opzioni.descrittoreEsito, esito, tracce, senzaTracce)) {
        return errore(std::string("cannot write the result: ") + std::strerror(errno));
    }
    if (html.aperta) {
        std::ostringstream pagina;
        std::string titolo;
        for (const std::string& s : sorgenti) {
            titolo += (titolo.empty() ? "" : ", ") + s;
        }
        scriviPaginaVerifica(pagina, esito, titolo, tracce, senzaTracce);
        if (!concludiUscita(html, opzioni.fileHtml, pagina.str())) {
            return 2;
        }
    }
    return continua;
}

int controllaSorgenti(int argc, char** argv) {
    Opzioni opzioni;
    std::vector<std::string> sorgenti;
    int stato = leggiOpzioni(argc, argv, opzioni, sorgenti);
    if (stato != continua) {
        return stato;
    }
    if (!opzioni.cartellaClasse.empty()) {
        return controllaClasse(opzioni, sorgenti);
    }
    if ((stato = controllaOperandi(opzioni, sorgenti)) != continua) {
        return stato;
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

    comando::Lavoro lavoro;
    if (!comando::creaLavoro(lavoro, "ListaVerifica", "LISTA_VERIFICA_TIENI")) {
        return errore(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    }
    prendiSegnali();

    Richiesta richiesta;
    richiesta.sorgenti = sorgenti;
    richiesta.casi = opzioni.casi;
    richiesta.seme = opzioni.seme;
    richiesta.funzioni = opzioni.funzioni;
    std::vector<Verdetto> verdetti;
    stato = verificaSorgenti(percorsi, richiesta, lavoro.cartella, verdetti);
    if (stato != 0) {
        return stato;
    }
    nlohmann::json esito = nlohmann::json::parse(jsonVerdetti(verdetti, richiesta));
    std::vector<TracciaCaso> tracce;
    std::string senzaTracce;
    if ((stato = faiTracce(richiesta, esito, lavoro.cartella, tracce, senzaTracce)) != continua) {
        return stato;
    }
    aggiungiDove(esito, tracce);
    std::fputs(testoConDove(testoVerdetti(verdetti, richiesta), esito).c_str(), stdout);
    std::fflush(stdout);
    std::fputs(senzaDove(esito, tracce, senzaTracce).c_str(), stderr);
    bool tutteGiuste = true;
    for (const Verdetto& v : verdetti) {
        tutteGiuste = tutteGiuste && v.giusta;
    }
    if ((stato = scriviUscite(opzioni, richiesta, verdetti, esito, tracce, senzaTracce, json,
                              html)) != continua) {
        return stato;
    }
    return tutteGiuste ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Catching here also guarantees that the stack unwinds, so the destructors run and pending
    // outputs are abandoned; an uncaught exception may end the program without that.
    try {
        return controllaSorgenti(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ListaVerifica: %s\n", e.what());
        return 2;
    }
}
