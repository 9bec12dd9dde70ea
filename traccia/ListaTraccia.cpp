// ListaTraccia: trace a program that uses the list library line by line,
// under gdb, and see every pointer, frame and node.
//
//   ListaTraccia [OPTION]... FILE.cpp... [-- ARG...]
//   ListaTraccia [OPTION]... SCRIPT.lista
//   ListaTraccia [OPTION]... -- PROGRAM [ARG...]
//
// The launcher compiles the sources against the library's tracing build
// (lista_traccia), runs gdb in batch with the Python side lista_traccia.py,
// which writes the trace as JSON lines, and turns that into the outputs. See
// --help, the README and doc/traccia.md.
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "leggi_traccia.h"
#include "registra.h"
#include "scrittura.h"
#include "traccia.h"

#ifndef LISTA_VERSIONE
#define LISTA_VERSIONE "unknown"
#endif

namespace {

namespace fs = std::filesystem;

const char* const uso =
    "Usage: ListaTraccia [OPTION]... FILE.cpp... [-- ARG...]\n"
    "  or:  ListaTraccia [OPTION]... SCRIPT.lista\n"
    "  or:  ListaTraccia [OPTION]... -- PROGRAM [ARG...]\n"
    "Trace a program that uses the list library line by line under gdb: compile the\n"
    "C++ sources against the library's tracing build and run them with ARGs, or run\n"
    "ListaShell on the script, or run a program already built against lista::traccia;\n"
    "record every line, call and return with the frames, the nodes and the output.\n"
    "\n"
    "      --json FILE        write the trace, one JSON object a line\n"
    "      --html FILE        write a page that steps through the trace\n"
    "      --svg DIR          write an SVG picture of every step into DIR\n"
    "      --library-only     record only the lines of the list library\n"
    "      --max-steps N      stop after N steps (default 10000)\n"
    "      --timeout SECONDS  stop after SECONDS seconds (default 10)\n"
    "      --max-nodes N      draw longer lists elided (default 24)\n"
    "      --libreria         open the page with the library's lines shown\n"
    "  -h, --help             print this help and exit\n"
    "      --version          print the version and exit\n"
    "\n"
    "With no output option it writes NAME.html here, NAME being the first source's\n"
    "or the script's. The program reads the standard input; its output is also\n"
    "written to the standard output. Exit status: the program's own, 128+N when\n"
    "signal N ended it, 124 when a limit stopped it, 2 for a bad option, sources\n"
    "that do not compile, or gdb missing or not allowed to trace.\n";

int usoErrato(const std::string& messaggio) {
    std::fprintf(stderr, "ListaTraccia: %s\nTry 'ListaTraccia --help' for more information.\n",
                 messaggio.c_str());
    return 2;
}

int errore(const std::string& messaggio) {
    std::fprintf(stderr, "ListaTraccia: %s\n", messaggio.c_str());
    return 2;
}

std::string opzioneLunga(const char* scritta) {
    const std::string s = scritta;
    return s.substr(0, s.find('='));
}

bool leggiNumero(const char* testo, std::size_t minimo, std::size_t& numero) {
    const char* fine = testo + std::strlen(testo);
    const auto [dove, esito] = std::from_chars(testo, fine, numero);
    return esito == std::errc() && dove == fine && numero >= minimo;
}

// Seconds as a positive decimal number: 10, 0.5.
bool leggiSecondi(const char* testo, double& secondi) {
    char* fine = nullptr;
    errno = 0;
    secondi = std::strtod(testo, &fine);
    return errno == 0 && fine != testo && *fine == '\0' && secondi > 0 && secondi <= 86400;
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

// What the launcher needs, in the build tree or in an installed prefix.
struct Percorsi {
    std::string python;    // lista_traccia.py
    std::string listaCpp;  // the library's source, shown beside the trace
    std::string include;   // the folder of lista.h
    std::string libreria;  // liblista_traccia.a
    std::string shell;     // the shell built for tracing
};

std::string cartellaEseguibile() {
    std::error_code codice;
    const fs::path se = fs::read_symlink("/proc/self/exe", codice);
    return codice ? std::string() : se.parent_path().string();
}

// Installed, the files lie at fixed places relative to the program's own
// folder, so that the tree can be moved; otherwise this is the build tree.
bool trovaPercorsi(Percorsi& p) {
    const std::string qui = cartellaEseguibile();
    if (!qui.empty()) {
        const fs::path dati = fs::path(qui) / LISTA_INST_DATI;
        std::error_code codice;
        if (fs::exists(dati / "lista_traccia.py", codice)) {
            p.python = (dati / "lista_traccia.py").lexically_normal().string();
            p.listaCpp = (dati / "lista.cpp").lexically_normal().string();
            p.include = (fs::path(qui) / LISTA_INST_INCLUDE).lexically_normal().string();
            p.libreria = (fs::path(qui) / LISTA_INST_LIBRERIA).lexically_normal().string();
            p.shell = (fs::path(qui) / LISTA_INST_SHELL).lexically_normal().string();
            return true;
        }
    }
    std::error_code codice;
    if (!fs::exists(LISTA_BUILD_PY, codice)) {
        return false;
    }
    p.python = LISTA_BUILD_PY;
    p.listaCpp = LISTA_BUILD_LISTA_CPP;
    p.include = LISTA_BUILD_INCLUDE;
    p.libreria = LISTA_BUILD_LIBRERIA;
    p.shell = LISTA_BUILD_SHELL;
    return true;
}

// The program found along PATH, as execvp would run it; empty when none.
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

// SIGINT, SIGTERM or SIGHUP received while the compiler or gdb runs (gdb is
// in a process group of its own, which a Ctrl-C at the terminal may not
// reach): esegui then kills what it runs, and the tracer ends with 128 + the
// signal's number, its work folder and temporary files removed. Once gdb is
// done, the signals end the tracer as they would any program.
volatile std::sig_atomic_t segnaleRicevuto = 0;

void riceviSegnale(int numero) { segnaleRicevuto = numero; }

void prendiSegnali(bool prendi) {
    struct sigaction azione {};
    azione.sa_handler = prendi ? riceviSegnale : SIG_DFL;
    sigemptyset(&azione.sa_mask);
    for (const int numero : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(numero, &azione, nullptr);
    }
}

// Runs a program and waits for it; returns its status as a shell gives it,
// or -1 when it cannot start. secondi > 0 kills it (and its process group)
// after that long; so does a signal caught by prendiSegnali, at once.
int esegui(const std::vector<std::string>& argomenti, const std::vector<int>& redirezioni,
           double secondi, bool gruppo) {
    std::vector<char*> argv;
    argv.reserve(argomenti.size() + 1);
    for (const std::string& a : argomenti) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t figlio = fork();
    if (figlio < 0) {
        return -1;
    }
    if (figlio == 0) {
        if (gruppo) {
            setpgid(0, 0);
        }
        // redirezioni: pairs (from, to) of descriptors. Every source is
        // first moved out of the way, so that no dup2 overwrites another's.
        std::vector<int> copie;
        for (std::size_t i = 0; i + 1 < redirezioni.size(); i += 2) {
            copie.push_back(fcntl(redirezioni[i], F_DUPFD_CLOEXEC, 100));
        }
        for (std::size_t i = 0; i + 1 < redirezioni.size(); i += 2) {
            dup2(copie[i / 2], redirezioni[i + 1]);
        }
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "ListaTraccia: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    if (gruppo) {
        setpgid(figlio, figlio);
    }
    const auto inizio = std::chrono::steady_clock::now();
    int stato = 0;
    while (true) {
        const pid_t fatto = waitpid(figlio, &stato, secondi > 0 ? WNOHANG : 0);
        if (fatto == figlio) {
            break;
        }
        if (fatto < 0 && errno != EINTR) {
            return -1;
        }
        if (segnaleRicevuto != 0) {
            kill(gruppo ? -figlio : figlio, SIGKILL);
            waitpid(figlio, &stato, 0);
            return 128 + segnaleRicevuto;
        }
        if (secondi > 0 &&
            std::chrono::steady_clock::now() - inizio > std::chrono::duration<double>(secondi)) {
            kill(gruppo ? -figlio : figlio, SIGKILL);
            waitpid(figlio, &stato, 0);
            return 124;
        }
        if (fatto == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (WIFEXITED(stato)) {
        return WEXITSTATUS(stato);
    }
    return WIFSIGNALED(stato) ? 128 + WTERMSIG(stato) : -1;
}

std::string leggiFile(const std::string& nome) {
    std::ifstream file(nome, std::ios::binary);
    std::ostringstream testo;
    testo << file.rdbuf();
    return testo.str();
}

// An output file (--json, --html), opened before anything runs: the bytes go
// to a temporary file beside it, renamed into place at the end (see
// figure/scrittura.h), so that a run that stops early leaves it as it was.
struct Uscita {
    FileNuovo file;
    bool aperta = false;
    Uscita() = default;
    Uscita(const Uscita&) = delete;
    Uscita& operator=(const Uscita&) = delete;
    ~Uscita() {
        if (aperta) {
            abbandonaFileNuovo(file);
        }
    }
};

bool apriUscita(Uscita& uscita, const std::string& opzione, const std::string& nome,
                std::string& messaggio) {
    std::string motivo;
    if (!apriFileNuovo(uscita.file, nome, motivo)) {
        messaggio = opzione + " " + nome + ": " + motivo;
        return false;
    }
    uscita.aperta = true;
    return true;
}

bool concludiUscita(Uscita& uscita, const std::string& nome, std::string_view testo,
                    std::string& messaggio) {
    std::string motivo;
    const bool scritto = scriviFileNuovo(uscita.file, testo, motivo);
    if (scritto && concludiFileNuovo(uscita.file, motivo)) {
        uscita.aperta = false;
        return true;
    }
    if (!scritto) {
        abbandonaFileNuovo(uscita.file);
    }
    uscita.aperta = false;
    messaggio = "cannot write " + nome + ": " + motivo;
    return false;
}

// The --svg folder, checked and held open from the start, made or emptied
// of an earlier run's pictures only once there are pictures to write.
struct CartellaAperta {
    CartellaSvg svg;
    CartellaAperta() = default;
    CartellaAperta(const CartellaAperta&) = delete;
    CartellaAperta& operator=(const CartellaAperta&) = delete;
    ~CartellaAperta() { chiudiCartella(svg.cartella); }
};

bool scriviFile(const std::string& nome, const std::string& testo, std::string& messaggio) {
    std::ofstream file(nome, std::ios::binary | std::ios::trunc);
    if (file) {
        file << testo;
        file.close();
    }
    if (!file) {
        messaggio = "cannot write " + nome + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The temporary folder of a run, removed at the end.
struct Lavoro {
    std::string cartella;
    ~Lavoro() {
        if (!cartella.empty() && std::getenv("LISTA_TRACCIA_TIENI") == nullptr) {
            std::error_code codice;
            fs::remove_all(cartella, codice);
        }
    }
};

bool creaLavoro(Lavoro& lavoro) {
    const char* tmp = std::getenv("TMPDIR");
    std::string modello =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ListaTraccia-XXXXXX";
    if (mkdtemp(modello.data()) == nullptr) {
        return false;
    }
    lavoro.cartella = modello;
    return true;
}

std::string nomeSenzaEstensione(const std::string& percorso) {
    return fs::path(percorso).stem().string();
}

struct Opzioni {
    std::string fileJson;
    std::string filePagina;
    std::string cartellaSvg;
    bool soloLibreria = false;
    std::size_t maxPassi = 10000;
    double secondi = 10;
    std::size_t maxNodi = 24;
    bool conLibreria = false;  // the page opens with the library's lines shown
};

// Draws the trace in the file fileTraccia as it reads it, a line at a time,
// never holding it whole: a first quick reading measures every step, for
// the sizes that all its pictures share; the second checks and draws each
// step, into the --svg folder (made or emptied at the first picture) and
// into pagina.
bool disegnaDalFile(const std::string& fileTraccia, const Opzioni& opzioni, CartellaSvg& svg,
                    std::ostream& pagina, std::string& messaggio) {
    Traccia traccia;
    std::string motivo;
    MisureTraccia misure;
    {
        std::ifstream ingresso(fileTraccia, std::ios::binary);
        if (!misuraTraccia(ingresso, misure, motivo, "trace")) {
            messaggio = "the trace is malformed: " + motivo;
            return false;
        }
    }
    const bool conPagina = !opzioni.filePagina.empty();
    const bool conSvg = !opzioni.cartellaSvg.empty();
    PaginaTraccia datiPagina;
    DisegnoTraccia disegno;
    std::size_t passi = 0;
    const auto inizia = [&] {
        if (conPagina) {
            iniziaPagina(datiPagina, traccia, misure, opzioni.maxNodi, opzioni.conLibreria);
        }
        iniziaDisegno(disegno, traccia, misure, opzioni.maxNodi, true);
    };
    std::ifstream ingresso(fileTraccia, std::ios::binary);
    const bool letta = leggiTracciaAPassi(
        ingresso, traccia,
        [&](PassoTraccia& passo) {
            if (!messaggio.empty()) {
                return;
            }
            if (passi == 0) {
                inizia();
                if (conSvg && !preparaCartellaSvg(svg, opzioni.cartellaSvg, messaggio)) {
                    return;
                }
            }
            if (conSvg) {
                PassoTraccia copia = conPagina ? passo : PassoTraccia{};
                const PassoDisegnato disegnato =
                    disegnaPassoSeguente(disegno, conPagina ? copia : passo);
                if (!scriviFileIntero(svg.cartella, nomeImmagine(passi), disegnato.svg, motivo)) {
                    messaggio = "cannot write " +
                                (fs::path(opzioni.cartellaSvg) / nomeImmagine(passi)).string() +
                                ": " + motivo;
                    return;
                }
            }
            if (conPagina) {
                aggiungiPassoPagina(datiPagina, passo);
            }
            ++passi;
        },
        motivo, "trace");
    if (!messaggio.empty()) {
        return false;
    }
    if (!letta) {
        messaggio = "the trace is malformed: " + motivo;
        return false;
    }
    if (passi == 0) {
        inizia();
    }
    if (conPagina) {
        concludiPagina(pagina, datiPagina, traccia);
    }
    return true;
}

int traccia(int argc, char** argv) {
    enum {
        opzioneJson = 256,
        opzioneHtml,
        opzioneSvg,
        opzioneSoloLibreria,
        opzioneMaxPassi,
        opzioneTempo,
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
        {"max-nodes", required_argument, nullptr, opzioneMaxNodi},
        {"libreria", no_argument, nullptr, opzioneLibreria},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, opzioneVersione},
        {nullptr, 0, nullptr, 0},
    };
    Opzioni opzioni;
    opterr = 0;
    int scelta = 0;
    // The operands before "--" come back in order as option 1 (the leading
    // '-'), so that getopt does not move them behind a "--" it finds later;
    // what follows "--" is left from optind on.
    std::vector<std::string> prima;
    while ((scelta = getopt_long(argc, argv, "-:h", lunghe, nullptr)) != -1) {
        switch (scelta) {
            case 1:
                prima.emplace_back(optarg);
                break;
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
            case opzioneMaxNodi:
                if (!leggiNumero(optarg, 2, opzioni.maxNodi)) {
                    return usoErrato(std::string("--max-nodes takes a whole number from 2, not '") +
                                     optarg + "'");
                }
                break;
            case opzioneLibreria:
                opzioni.conLibreria = true;
                break;
            case ':':
                return usoErrato("option '" + opzioneLunga(argv[optind - 1]) +
                                 "' needs an argument");
            default:
                if (optopt == 0) {
                    return usoErrato("unknown option '" + opzioneLunga(argv[optind - 1]) + "'");
                }
                if (optopt >= opzioneJson || optopt == 'h') {
                    return usoErrato("option '" + opzioneLunga(argv[optind - 1]) +
                                     "' takes no argument");
                }
                return usoErrato(std::string("unknown option '-") + static_cast<char>(optopt) +
                                 "'");
        }
    }

    // The operands: sources or a script, then "--" and the program's
    // arguments; or "--" first, then a program and its arguments.
    const std::vector<std::string> dopo(argv + optind, argv + argc);
    enum class Modo { sorgenti, script, programma } modo = Modo::sorgenti;
    if (prima.empty()) {
        if (dopo.empty()) {
            return usoErrato("no source file, script or program to trace");
        }
        modo = Modo::programma;
    } else if (finisceCon(prima[0], ".lista")) {
        modo = Modo::script;
        if (prima.size() > 1 || !dopo.empty()) {
            return usoErrato("a script takes no other files or arguments");
        }
    } else {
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
        if (!prova || fs::is_directory(s, codice)) {
            return errore("cannot read '" + s +
                          "': " + std::strerror(prova ? EISDIR : (errno != 0 ? errno : ENOENT)));
        }
    }

    const std::string nome = modo == Modo::programma ? fs::path(dopo[0]).filename().string()
                                                     : nomeSenzaEstensione(prima[0]);
    bool predefinito = false;
    if (opzioni.fileJson.empty() && opzioni.filePagina.empty() && opzioni.cartellaSvg.empty()) {
        opzioni.filePagina = nome + ".html";
        predefinito = true;
    }
    // An output must not be one of the traced files, which it would replace.
    for (const auto& [opzione, file] :
         {std::pair<std::string, std::string>{"--json", opzioni.fileJson},
          {"--html", opzioni.filePagina}}) {
        for (const std::string& s : file.empty() ? std::vector<std::string>{} : prima) {
            std::error_code codice;
            if (fs::equivalent(s, file, codice)) {
                return errore(std::string(opzione).append(" ").append(file).append(
                    " is the traced file itself"));
            }
        }
    }
    std::string messaggio;
    Uscita uscitaJson;
    Uscita uscitaPagina;
    CartellaAperta svg;
    if (!opzioni.fileJson.empty() &&
        !apriUscita(uscitaJson, "--json", opzioni.fileJson, messaggio)) {
        return errore(messaggio);
    }
    if (!opzioni.filePagina.empty() &&
        !apriUscita(uscitaPagina, "--html", opzioni.filePagina, messaggio)) {
        return errore(messaggio);
    }
    if (!opzioni.cartellaSvg.empty() &&
        !controllaCartellaSvg(svg.svg, opzioni.cartellaSvg, -1, messaggio)) {
        return errore(messaggio);
    }

    Percorsi percorsi;
    if (!trovaPercorsi(percorsi)) {
        return errore(
            "cannot find lista_traccia.py, neither installed beside this program "
            "nor in the build tree");
    }
    const char* gdbScelto = std::getenv("LISTA_GDB");
    const std::string gdb = cercaNelPath(gdbScelto != nullptr ? gdbScelto : "gdb");
    if (gdb.empty()) {
        return errore(
            "gdb not found: ListaTraccia runs the program under gdb "
            "(Debian: apt-get install gdb)");
    }
    Lavoro lavoro;
    if (!creaLavoro(lavoro)) {
        return errore(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    }
    prendiSegnali(true);

    std::string programma;
    std::vector<std::string> argomentiProgramma;
    if (modo == Modo::sorgenti) {
        // The compiler: $CXX, or the one this tree was built with, or c++.
        const char* cxx = std::getenv("CXX");
        std::string compilatore = cxx != nullptr && *cxx != '\0' ? cxx : "";
        if (compilatore.empty()) {
            compilatore = access(LISTA_CXX, X_OK) == 0 ? LISTA_CXX : "c++";
        }
        programma = lavoro.cartella + "/" + nome;
        std::vector<std::string> comando = {compilatore, "-std=c++17", "-g", "-O0",
                                            "-I" + percorsi.include};
        comando.insert(comando.end(), prima.begin(), prima.end());
        // The whole library, even when the sources call none of it: the
        // gdb side reads the list's types from its debugging information.
        comando.insert(comando.end(), {"-Wl,--whole-archive", percorsi.libreria,
                                       "-Wl,--no-whole-archive", "-o", programma});
        const int stato = esegui(comando, {}, 0, false);
        if (segnaleRicevuto != 0) {
            return 128 + segnaleRicevuto;
        }
        if (stato != 0) {
            return errore(stato == 127 || stato < 0 ? "cannot run the compiler " + compilatore
                                                    : "the sources did not compile (" +
                                                          compilatore + " -std=c++17 -g -O0)");
        }
        argomentiProgramma = dopo;
    } else if (modo == Modo::script) {
        programma = percorsi.shell;
        argomentiProgramma = {prima[0]};
    } else {
        programma = cercaNelPath(dopo[0]);
        if (programma.empty()) {
            return errore("cannot run '" + dopo[0] + "': no such program");
        }
        argomentiProgramma.assign(dopo.begin() + 1, dopo.end());
    }

    // What the gdb side is to do.
    nlohmann::json config;
    config["programma"] = programma;
    config["argomenti"] = argomentiProgramma;
    config["nome"] = modo == Modo::programma ? dopo[0] : prima[0];
    config["sorgenti"] = nlohmann::json::array();
    if (modo == Modo::sorgenti) {
        for (const std::string& s : prima) {
            config["sorgenti"].push_back({{"file", s}, {"percorso", s}});
        }
    }
    config["scopri"] = modo == Modo::programma;
    if (modo == Modo::script) {
        config["script"] = {{"file", prima[0]}, {"percorso", prima[0]}};
    } else {
        config["script"] = nullptr;
    }
    config["libreria_testo"] = percorsi.listaCpp;
    config["solo_libreria"] = opzioni.soloLibreria || modo == Modo::script;
    config["max_passi"] = opzioni.maxPassi;
    config["timeout"] = opzioni.secondi;
    const std::string fileTraccia = lavoro.cartella + "/traccia.jsonl";
    const std::string fileEsito = lavoro.cartella + "/esito.json";
    const std::string fileConfig = lavoro.cartella + "/config.json";
    const std::string fileDiario = lavoro.cartella + "/gdb.log";
    config["traccia"] = fileTraccia;
    config["esito"] = fileEsito;
    config["uscita_programma"] = lavoro.cartella + "/uscita";
    config["fd_uscita"] = 3;
    config["fd_errori"] = 4;
    // The program's output unbuffered, so that each write is seen at its
    // step; the shell hands its output over in blocks of its own, and a
    // sanitized one must load its sanitizer first.
    const std::string stdbuf = modo == Modo::script ? std::string() : cercaNelPath("stdbuf");
    config["stdbuf"] = stdbuf.empty() ? nlohmann::json(nullptr) : nlohmann::json(stdbuf);
    config["ambiente"] = nlohmann::json::object();
    // The speed benchmark's floor (bench/traccia_velocita.py).
    config["pavimento"] = std::getenv("LISTA_TRACCIA_PAVIMENTO") != nullptr;
    if (modo == Modo::script && LISTA_SANITIZZATA) {
        // The shell of a sanitized build: no leak check under the debugger.
        config["ambiente"]["ASAN_OPTIONS"] = "detect_leaks=0";
    }
    if (!scriviFile(fileConfig, config.dump(), messaggio)) {
        return errore(messaggio);
    }

    // gdb: its own messages into the log; descriptor 3 is where the program's
    // output is passed through, 4 where its errors go.
    std::fflush(stdout);
    const int diario = open(fileDiario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (diario < 0) {
        return errore("cannot write " + fileDiario + ": " + std::strerror(errno));
    }
    const int uscita = dup(STDOUT_FILENO);
    const int errori = dup(STDERR_FILENO);
    const std::string configPython =
        "python LISTA_TRACCIA_CONFIG = " + nlohmann::json(fileConfig).dump();
    const int statoGdb =
        esegui({gdb, "-nx", "-batch", "-q", "-iex", "set debuginfod enabled off", "-ex",
                configPython, "-x", percorsi.python},
               {uscita, 3, errori, 4, diario, STDOUT_FILENO, diario, STDERR_FILENO},
               opzioni.secondi + 60, true);
    close(diario);
    close(uscita);
    close(errori);
    if (segnaleRicevuto != 0) {
        return 128 + segnaleRicevuto;
    }
    prendiSegnali(false);

    nlohmann::json esito;
    {
        std::ifstream file(fileEsito);
        esito = nlohmann::json::parse(file, nullptr, false);
    }
    const std::string diarioGdb = leggiFile(fileDiario);
    if (esito.is_discarded() || !esito.is_object()) {
        if (diarioGdb.find("Python scripting is not supported") != std::string::npos) {
            return errore("this gdb has no Python support, which ListaTraccia needs");
        }
        std::fprintf(stderr, "%s", diarioGdb.c_str());
        return errore(statoGdb == 124 ? "gdb did not end in time" : "gdb ended without a trace");
    }
    if (esito.contains("errore")) {
        const std::string testo = esito["errore"].get<std::string>();
        if (testo.find("ptrace") != std::string::npos ||
            testo.find("Operation not permitted") != std::string::npos ||
            diarioGdb.find("ptrace: Operation not permitted") != std::string::npos) {
            return errore("gdb may not trace programs here (ptrace: " + testo +
                          "); in a container, run it with --cap-add=SYS_PTRACE, or set "
                          "kernel.yama.ptrace_scope to 0 or 1");
        }
        std::fprintf(stderr, "%s", diarioGdb.c_str());
        return errore("gdb could not trace " + programma + ": " + testo);
    }
    if (esito.contains("avvisi")) {
        for (const auto& avviso : esito["avvisi"]) {
            std::fprintf(stderr, "ListaTraccia: warning: the gdb side failed in a callback:\n%s",
                         avviso.get<std::string>().c_str());
        }
    }
    int stato = esito.value("stato", 2);

    if (!opzioni.fileJson.empty() &&
        !concludiUscita(uscitaJson, opzioni.fileJson, leggiFile(fileTraccia), messaggio)) {
        return errore(messaggio);
    }
    if (!opzioni.filePagina.empty() || !opzioni.cartellaSvg.empty()) {
        std::ostringstream pagina;
        if (!disegnaDalFile(fileTraccia, opzioni, svg.svg, pagina, messaggio)) {
            return errore(messaggio);
        }
        if (!opzioni.filePagina.empty()) {
            if (!concludiUscita(uscitaPagina, opzioni.filePagina, pagina.str(), messaggio)) {
                return errore(messaggio);
            }
            if (predefinito) {
                std::fprintf(stderr, "ListaTraccia: wrote %s\n", opzioni.filePagina.c_str());
            }
        }
    }
    return stato;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return traccia(argc, argv);
    } catch (const std::exception& e) {
        // Out of memory, or a filesystem error that a check above missed.
        std::fprintf(stderr, "ListaTraccia: %s\n", e.what());
        return 2;
    }
}
