/*
 * Turns argv into a filled Opzioni in two passes. leggiScelte takes the options and splits the
 * operands at "--" into prima and dopo; leggiOperandi then derives the mode from those lists and
 * the first operand's extension, so it must run second. It also opens each source or script once,
 * settles the name and the default output, and refuses a JSON or HTML output that is one of the
 * inputs. Both return continua to go on, or an exit status that leggiOpzioni hands on unchanged.
 */
#include "opzioni.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "comando.h"

#ifndef LISTA_VERSIONE
#define LISTA_VERSIONE "unknown"
#endif

namespace tracciatore {

namespace {

namespace fs = std::filesystem;
using comando::eSorgente;
using comando::finisceCon;
using comando::leggiNumero;

// The defaults quoted here (10000, 10, 60, 24) repeat the initialisers of Opzioni, so the two
// change together.
const char* const uso =
    "Usage: ListaTraccia [OPTION]... FILE.cpp... [-- ARG...]\n"
    "  or:  ListaTraccia [OPTION]... SCRIPT.lista\n"
    "  or:  ListaTraccia [OPTION]... -- PROGRAM [ARG...]\n"
    "Trace a program that uses the list library line by line under gdb: compile the\n"
    "C++ sources against the library's tracing build and run them with ARGs, or run\n"
    "ListaShell on the script, or run a program already built against lista::traccia;\n"
    "record every line, call and return with the frames, the nodes and the output.\n"
    "\n"
    "      --json FILE        write the trace, one JSON object a line; with FILE -,\n"
    "                         on the standard output once the run is over, and the\n"
    "                         program's own output is then only in the trace\n"
    "      --html FILE        write a page that steps through the trace\n"
    "      --svg DIR          write an SVG picture of every step into DIR\n"
    "      --library-only     record only the lines of the list library\n"
    "      --max-steps N      stop after N steps (default 10000)\n"
    "      --timeout SECONDS  stop after SECONDS seconds (default 10)\n"
    "      --compile-timeout SECONDS\n"
    "                         give up compiling after SECONDS seconds (default 60)\n"
    "      --max-nodes N      draw longer lists elided (default 24)\n"
    "      --show-library     open the page with the library's lines shown\n"
    "  -h, --help             print this help and exit\n"
    "      --version          print the version and exit\n"
    "\n"
    "With no output option it writes NAME.html here, NAME being the first source's\n"
    "or the script's. The program reads the standard input and gets each ARG as it\n"
    "is; its output is also written to the standard output. When it does not exit\n"
    "0, a line on the standard error says where and why it ended. Exit status: the\n"
    "program's own, 128+N when signal N ended it (or reached the tracer, which then\n"
    "ends everything it started and leaves no file behind), 124 when a limit\n"
    "stopped it, 2 for a bad option, two outputs into one file, sources that do not\n"
    "compile (in --compile-timeout and 1 GiB of memory), or gdb missing or not\n"
    "allowed to trace. --libreria is --show-library's Italian spelling.\n";

int usoErrato(const std::string& messaggio) {
    return comando::usoErrato("ListaTraccia", messaggio);
}

// Seconds as a positive decimal number: 10, 0.5.
bool leggiSecondi(const char* testo, double& secondi) {
    char* fine = nullptr;
    // strtod reports overflow through errno but does not reset it on success, so a stale value
    // would refuse a good number.
    errno = 0;
    secondi = std::strtod(testo, &fine);
    // fine == testo means that no number was read, and a leftover character refuses "10s". The
    // range test also drops infinity and NaN, for which secondi > 0 is false; 86400 itself passes.
    // secondi has been overwritten even when the answer is false.
    return errno == 0 && fine != testo && *fine == '\0' && secondi > 0 && secondi <= 86400;
}

// Drops the folder and only the last extension: "src/a.b.cpp" gives "a.b".
std::string nomeSenzaEstensione(const std::string& percorso) {
    return fs::path(percorso).stem().string();
}

// The options, up to the operands: those before "--" into opzioni.prima,
// those after it into opzioni.dopo.
int leggiScelte(int argc, char** argv, Opzioni& opzioni) {
    enum {
        // Starting above the character codes keeps these values apart from 'h', ':', '?' and the 1
        // that marks an operand.
        opzioneJson = 256,
        opzioneHtml,
        opzioneSvg,
        opzioneSoloLibreria,
        opzioneMaxPassi,
        opzioneTempo,
        opzioneTempoCompilazione,
        opzioneMaxNodi,
        opzioneLibreria,
        opzioneVersione
    };
    const option lunghe[] = {
        {"json", required_argument, nullptr, opzioneJson},
        {"html", required_argument, nullptr, opzioneHtml},
        {"svg", required_argument, nullptr, opzioneSvg},
        {"library-only", no_argument, nullptr, opzioneSoloLibreria},
        {"max-steps", required_argument, nullptr, opzioneMaxPassi},
        {"timeout", required_argument, nullptr, opzioneTempo},
        {"compile-timeout", required_argument, nullptr, opzioneTempoCompilazione},
        {"max-nodes", required_argument, nullptr, opzioneMaxNodi},
        {"show-library", no_argument, nullptr, opzioneLibreria},
        {"libreria", no_argument, nullptr, opzioneLibreria},  // its Italian spelling
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, opzioneVersione},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int scelta = 0;
    // The operands before "--" come back in order as option 1 (the leading
    // '-'), so that getopt does not move them behind a "--" it finds later;
    // what follows "--" is left from optind on.
    std::vector<std::string>& prima = opzioni.prima;
    // The ':' after the '-' makes a missing value come back as ':' instead of '?', so that the
    // default case can tell the two apart.
    while ((scelta = getopt_long(argc, argv, "-:h", lunghe, nullptr)) != -1) {
        switch (scelta) {
            case 1:
                prima.emplace_back(optarg);
                break;
            // Returns at once, so what follows is not looked at: "--help --timeout x" ends with 0,
            // while the reverse order fails on x first.
            case 'h':
                std::fputs(uso, stdout);
                return 0;
            case opzioneVersione:
                std::printf("ListaTraccia %s\n", LISTA_VERSIONE);
                return 0;
            case opzioneJson:
                opzioni.fileJson = optarg;
                break;
            case opzioneHtml:
                opzioni.filePagina = optarg;
                break;
            case opzioneSvg:
                opzioni.cartellaSvg = optarg;
                break;
            case opzioneSoloLibreria:
                opzioni.soloLibreria = true;
                break;
            case opzioneMaxPassi:
                if (!leggiNumero(optarg, 1, opzioni.maxPassi)) {
                    return usoErrato(std::string("--max-steps takes a whole number from 1, not '") +
                                     optarg + "'");
                }
                break;
            case opzioneTempo:
                if (!leggiSecondi(optarg, opzioni.secondi)) {
                    return usoErrato(
                        std::string("--timeout takes a number of seconds above 0, not '") + optarg +
                        "'");
                }
                break;
            case opzioneTempoCompilazione:
                if (!leggiSecondi(optarg, opzioni.secondiCompilazione)) {
                    return usoErrato(
                        std::string("--compile-timeout takes a number of seconds above 0, not '") +
                        optarg + "'");
                }
                break;
            case opzioneMaxNodi:
                if (!leggiNumero(optarg, 2, opzioni.maxNodi)) {
                    return usoErrato(std::string("--max-nodes takes a whole number from 2, not '") +
                                     optarg + "'");
                }
                break;
            case opzioneLibreria:
                opzioni.conLibreria = true;
                break;
            default:  // ':' or '?'
                // For a long option that lacks its value, or is given one it does not take,
                // getopt_long leaves the option's own code in optopt: a final "--json" gives ':'
                // and 256, "--help=x" gives '?' and 'h'. An unknown long name leaves 0. The last
                // argument thus separates a known option misused from an unknown one.
                return usoErrato(comando::opzioneRifiutata(scelta, optopt, argv[optind - 1],
                                                           optopt >= opzioneJson || optopt == 'h'));
        }
    }
    // Without a "--" the operands have all come back as option 1, optind equals argc and dopo is
    // empty. "a.cpp -- x y" gives prima {a.cpp} and dopo {x, y}.
    opzioni.dopo.assign(argv + optind, argv + argc);
    return continua;
}

// What the operands trace, and whether the outputs may be written.
int leggiOperandi(Opzioni& opzioni) {
    // The operands: sources or a script, then "--" and the program's
    // arguments; or "--" first, then a program and its arguments.
    const std::vector<std::string>& prima = opzioni.prima;
    const std::vector<std::string>& dopo = opzioni.dopo;
    Modo& modo = opzioni.modo;
    if (prima.empty()) {
        if (dopo.empty()) {
            return usoErrato("no source file, script or program to trace");
        }
        // dopo has at least one element here, which the later read of dopo[0] depends on.
        modo = Modo::programma;
    } else if (finisceCon(prima[0], ".lista")) {
        // Only the first operand decides: "s.lista a.cpp" is refused here, while "a.cpp s.lista"
        // goes on to the check of each source below.
        modo = Modo::script;
        if (prima.size() > 1 || !dopo.empty()) {
            return usoErrato("a script takes no other files or arguments");
        }
    } else {
        // modo is not assigned in this branch: it keeps the Modo::sorgenti that Opzioni starts
        // with.
        for (const std::string& s : prima) {
            if (!eSorgente(s)) {
                return usoErrato("'" + s +
                                 "' is not a C++ source file (.cpp, .cc, .cxx) or a .lista script");
            }
        }
    }
    for (const std::string& s : modo == Modo::programma ? std::vector<std::string>{} : prima) {
        std::ifstream prova(s);
        std::error_code codice;
        // A directory can open as a stream without an error, so it is tested apart and reported as
        // EISDIR by hand. The test is skipped after a failed open, so that it cannot disturb the
        // errno of that open; ENOENT stands in when errno is 0.
        if (!prova || fs::is_directory(s, codice)) {
            return errore("cannot read '" + s +
                          "': " + std::strerror(prova ? EISDIR : (errno != 0 ? errno : ENOENT)));
        }
    }

    // "-- bin/prova.x" gives "prova.x", extension kept, while "src/a.cpp b.cpp" gives "a", from
    // the first source alone.
    opzioni.nome = modo == Modo::programma ? fs::path(dopo[0]).filename().string()
                                           : nomeSenzaEstensione(prima[0]);
    // One output of any kind turns the default page off: --svg alone leaves filePagina empty.
    if (opzioni.fileJson.empty() && opzioni.filePagina.empty() && opzioni.cartellaSvg.empty()) {
        opzioni.filePagina = opzioni.nome + ".html";
        opzioni.predefinito = true;
    }
    // "--json -": the trace on the standard output, once the run is over.
    opzioni.jsonSuStdout = opzioni.fileJson == "-";
    // An output must not be one of the traced files, which it would replace.
    for (const auto& [opzione, file] : {std::pair<std::string, std::string>{
                                            "--json", opzioni.jsonSuStdout ? "" : opzioni.fileJson},
                                        {"--html", opzioni.filePagina}}) {
        for (const std::string& s : file.empty() ? std::vector<std::string>{} : prima) {
            std::error_code codice;
            // Compares the files themselves, not their names, so "./a.cpp" or a link to a.cpp is
            // caught too. An output that does not exist yet sets codice and gives false instead of
            // throwing.
            if (fs::equivalent(s, file, codice)) {
                return errore(std::string(opzione).append(" ").append(file).append(
                    " is the traced file itself"));
            }
        }
    }
    return continua;
}

}  // namespace

int errore(const std::string& messaggio) { return comando::errore("ListaTraccia", messaggio); }

// The stream's default format drops trailing zeros and keeps six significant digits: 10 gives
// "10", where std::to_string would give "10.000000".
std::string secondiScritti(double secondi) {
    std::ostringstream testo;
    testo << secondi;
    return testo.str();
}

int leggiOpzioni(int argc, char** argv, Opzioni& opzioni) {
    const int stato = leggiScelte(argc, argv, opzioni);
    // continua is -1, so the 0 of --help ends here too and needs no operands.
    return stato != continua ? stato : leggiOperandi(opzioni);
}

}  // namespace tracciatore
