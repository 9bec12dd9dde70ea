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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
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

#include "comando.h"
#include "leggi_traccia.h"
#include "misura_traccia.h"
#include "registra.h"
#include "scrittura.h"
#include "traccia.h"
#include "traccia_pagina.h"

#ifndef LISTA_VERSIONE
#define LISTA_VERSIONE "unknown"
#endif

namespace {

namespace fs = std::filesystem;
using comando::cercaNelPath;
using comando::eSorgente;
using comando::finisceCon;
using comando::leggiNumero;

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
    "      --libreria         open the page with the library's lines shown\n"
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
    "allowed to trace.\n";

int usoErrato(const std::string& messaggio) {
    return comando::usoErrato("ListaTraccia", messaggio);
}

int errore(const std::string& messaggio) { return comando::errore("ListaTraccia", messaggio); }

// Seconds as a positive decimal number: 10, 0.5.
bool leggiSecondi(const char* testo, double& secondi) {
    char* fine = nullptr;
    errno = 0;
    secondi = std::strtod(testo, &fine);
    return errno == 0 && fine != testo && *fine == '\0' && secondi > 0 && secondi <= 86400;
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
// The program that lies where it was built uses the build tree's files,
// even when an installed tree happens to sit beside that folder.
bool trovaPercorsi(Percorsi& p) {
    const std::string qui = cartellaEseguibile();
    std::error_code uguale;
    const bool nelBuild = !qui.empty() && fs::equivalent(qui, LISTA_BUILD_BIN, uguale);
    if (!qui.empty() && !nelBuild) {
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

// SIGINT, SIGTERM and SIGHUP end the tracer at any moment with 128 + N,
// leaving nothing behind: no process it started, no work folder, no
// temporary file of an output, no half output. While the work folder exists
// (the compiler and gdb run in it) the handler only notes the signal: esegui
// sees it within a few milliseconds, kills the child's process group and
// reaps it, and the tracer returns, its destructors removing the work folder
// and the temporary files. Once the work folder is gone and only writing the
// outputs is left (soloUscite), the handler itself removes the outputs'
// temporary files and ends the tracer.
volatile std::sig_atomic_t segnaleRicevuto = 0;
volatile std::sig_atomic_t soloUscite = 0;

// The temporary files of --json and --html as the handler removes them: a
// descriptor of their folder, its own, and the name in it.
struct Temporaneo {
    int cartella = -1;
    char nome[NAME_MAX + 1] = {};
};
Temporaneo temporanei[2];
volatile std::sig_atomic_t temporaneoAttivo[2] = {0, 0};

void riceviSegnale(int numero) {
    segnaleRicevuto = numero;
    if (soloUscite != 0) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (temporaneoAttivo[i] != 0) {
                unlinkat(temporanei[i].cartella, temporanei[i].nome, 0);
            }
        }
        _exit(128 + numero);
    }
}

const int segnaliPresi[] = {SIGINT, SIGTERM, SIGHUP};

void prendiSegnali() {
    struct sigaction azione {};
    azione.sa_handler = riceviSegnale;
    sigemptyset(&azione.sa_mask);
    for (const int numero : segnaliPresi) {
        sigaction(numero, &azione, nullptr);
    }
}

// Holds the signals back while a picture is written, so that none is left
// half written or under its temporary name; they arrive once it is done.
struct SegnaliSospesi {
    sigset_t prima{};
    SegnaliSospesi() {
        sigset_t insieme;
        sigemptyset(&insieme);
        for (const int numero : segnaliPresi) {
            sigaddset(&insieme, numero);
        }
        sigprocmask(SIG_BLOCK, &insieme, &prima);
    }
    SegnaliSospesi(const SegnaliSospesi&) = delete;
    SegnaliSospesi& operator=(const SegnaliSospesi&) = delete;
    ~SegnaliSospesi() { sigprocmask(SIG_SETMASK, &prima, nullptr); }
};

// A program to run: its arguments, descriptors to hand it (pairs (from,
// to)), variables to set in its environment, a time limit in seconds (0 for
// none) and a limit of its address space in bytes (0 for none).
struct Comando {
    std::vector<std::string> argomenti;
    std::vector<int> redirezioni;
    std::vector<std::pair<std::string, std::string>> ambiente;
    double secondi = 0;
    rlim_t memoria = 0;
};

enum class Conclusione { finito, scaduto, interrotto, nonPartito };

// Kills the process group gruppo and reaps its leader and every process of
// it that comes back to the tracer: the tracer is their subreaper (see
// traccia), so that a compiler's cc1plus, whose parent was the driver, ends
// before the tracer does. Then reaps any other process that came back: the
// traced program, which gdb puts in a group of its own even with no
// terminal, and which gdb's PTRACE_O_EXITKILL ends once gdb is gone. Gives
// up after a few seconds.
void uccidiGruppo(pid_t gruppo) {
    kill(-gruppo, SIGKILL);
    int stato = 0;
    while (waitpid(gruppo, &stato, 0) < 0 && errno == EINTR) {
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const pid_t chi : {-gruppo, pid_t{-1}}) {
        while (std::chrono::steady_clock::now() < limite) {
            if (chi == -gruppo) {
                kill(-gruppo, SIGKILL);
            }
            const pid_t fatto = waitpid(chi, &stato, WNOHANG);
            if (fatto < 0 && errno != EINTR) {
                break;  // ECHILD: none left
            }
            if (fatto == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
}

// Runs a program in a process group of its own and waits for it. finito:
// stato is its status as a shell gives it (127 when it could not be run);
// scaduto: its time limit passed; interrotto: a signal reached the tracer
// (segnaleRicevuto). Unless finito, the whole group has been killed.
// Not comando::attendiGruppo, which the checker's runs share: the tracer is
// the subreaper of what it runs, so that ending a group here must also reap
// every process that comes back to it (uccidiGruppo); and the group of a
// run that ends by itself is left alone.
Conclusione esegui(const Comando& comando, int& stato) {
    std::vector<char*> argv;
    argv.reserve(comando.argomenti.size() + 1);
    for (const std::string& a : comando.argomenti) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    if (segnaleRicevuto != 0) {
        return Conclusione::interrotto;
    }
    const pid_t figlio = fork();
    if (figlio < 0) {
        return Conclusione::nonPartito;
    }
    if (figlio == 0) {
        // The tracer is single-threaded while it runs children, so that
        // setenv is safe here.
        setpgid(0, 0);
        for (const int numero : segnaliPresi) {
            signal(numero, SIG_DFL);
        }
        for (const auto& [nome, valore] : comando.ambiente) {
            setenv(nome.c_str(), valore.c_str(), 1);
        }
        // Every source is first moved out of the way, so that no dup2
        // overwrites another's.
        const std::vector<int>& redirezioni = comando.redirezioni;
        std::vector<int> copie;
        for (std::size_t i = 0; i + 1 < redirezioni.size(); i += 2) {
            copie.push_back(fcntl(redirezioni[i], F_DUPFD_CLOEXEC, 100));
        }
        for (std::size_t i = 0; i + 1 < redirezioni.size(); i += 2) {
            dup2(copie[i / 2], redirezioni[i + 1]);
        }
        // Last before exec: a sanitized tracer could allocate nothing more.
        if (comando.memoria > 0) {
            const rlimit limite{comando.memoria, comando.memoria};
            setrlimit(RLIMIT_AS, &limite);
        }
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "ListaTraccia: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    setpgid(figlio, figlio);
    const auto inizio = std::chrono::steady_clock::now();
    int grezzo = 0;
    while (true) {
        const pid_t fatto = waitpid(figlio, &grezzo, WNOHANG);
        if (fatto == figlio) {
            break;
        }
        if (fatto < 0 && errno != EINTR) {
            uccidiGruppo(figlio);
            return Conclusione::nonPartito;
        }
        if (segnaleRicevuto != 0) {
            uccidiGruppo(figlio);
            return Conclusione::interrotto;
        }
        if (comando.secondi > 0 && std::chrono::steady_clock::now() - inizio >
                                       std::chrono::duration<double>(comando.secondi)) {
            uccidiGruppo(figlio);
            return Conclusione::scaduto;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stato = WIFEXITED(grezzo) ? WEXITSTATUS(grezzo) : 128 + WTERMSIG(grezzo);
    return Conclusione::finito;
}

// The last quante lines of file nome, read from its end: the last records
// of a trace, without reading the steps before them.
std::string ultimeRighe(const std::string& nome, std::size_t quante) {
    std::ifstream file(nome, std::ios::binary | std::ios::ate);
    std::streamoff inizio = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    std::string coda;  // the end of the file, read so far
    while (inizio > 0) {
        const std::streamoff da = std::max<std::streamoff>(0, inizio - 65536);
        std::string letto(static_cast<std::size_t>(inizio - da), '\0');
        file.seekg(da);
        file.read(&letto[0], static_cast<std::streamsize>(letto.size()));
        coda.insert(0, letto);
        inizio = da;
        // The line ends before the last line's own.
        const std::size_t ultima = coda.back() == '\n' ? coda.size() - 1 : coda.size();
        if (static_cast<std::size_t>(std::count(
                coda.begin(), coda.begin() + static_cast<std::ptrdiff_t>(ultima), '\n')) >=
            quante) {
            std::size_t dove = ultima;
            for (std::size_t k = 0; k < quante; ++k) {
                dove = coda.rfind('\n', dove - 1);
            }
            return coda.substr(dove + 1);
        }
    }
    return coda;
}

std::string leggiFile(const std::string& nome) {
    std::ifstream file(nome, std::ios::binary);
    std::ostringstream testo;
    testo << file.rdbuf();
    return testo.str();
}

// An output file (--json, --html), opened before anything runs: the bytes go
// to a temporary file beside it, renamed into place at the end (see
// scrittura/scrittura.h), so that a run that stops early leaves it as it was.
// posto is its place in temporanei, for the signal handler.
struct Uscita {
    FileNuovo file;
    bool aperta = false;
    std::size_t posto = 0;
    Uscita() = default;
    Uscita(const Uscita&) = delete;
    Uscita& operator=(const Uscita&) = delete;
    ~Uscita() { chiudi(); }
    void chiudi() {
        if (aperta) {
            abbandonaFileNuovo(file);
            aperta = false;
        }
        dimentica();
    }
    // The handler no longer removes its temporary file: it has been renamed
    // into place, or removed.
    void dimentica() {
        if (temporaneoAttivo[posto] != 0) {
            temporaneoAttivo[posto] = 0;
            close(temporanei[posto].cartella);
            temporanei[posto].cartella = -1;
        }
    }
};

bool apriUscita(Uscita& uscita, std::size_t posto, const std::string& opzione,
                const std::string& nome, std::string& messaggio) {
    std::string motivo;
    uscita.posto = posto;
    if (!apriFileNuovo(uscita.file, nome, motivo)) {
        messaggio = opzione + " " + nome + ": " + motivo;
        return false;
    }
    uscita.aperta = true;
    Temporaneo& t = temporanei[posto];
    if (!uscita.file.diretto && uscita.file.temporaneo.size() < sizeof t.nome) {
        t.cartella = fcntl(uscita.file.cartella, F_DUPFD_CLOEXEC, 0);
        std::memcpy(t.nome, uscita.file.temporaneo.c_str(), uscita.file.temporaneo.size() + 1);
        temporaneoAttivo[posto] = t.cartella >= 0 ? 1 : 0;
    }
    return true;
}

// Reads da to its end a piece at a time, handing each to scrivi; false when
// scrivi returned false or da could not be read.
template <typename Scrivi>
bool aPezzi(std::istream& da, Scrivi scrivi) {
    std::string pezzo(std::size_t{1} << 20, '\0');
    while (da) {
        da.read(&pezzo[0], static_cast<std::streamsize>(pezzo.size()));
        const auto letti = static_cast<std::size_t>(da.gcount());
        if (letti > 0 && !scrivi(std::string_view(pezzo.data(), letti))) {
            return false;
        }
    }
    return da.eof();
}

// Renames an output into place once it is written whole (scritto), or
// removes it; messaggio says why it failed (motivo, if it was not written).
bool chiudiUscita(Uscita& uscita, const std::string& nome, bool scritto, std::string motivo,
                  std::string& messaggio) {
    const bool concluso = scritto && concludiFileNuovo(uscita.file, motivo);
    if (!scritto) {
        abbandonaFileNuovo(uscita.file);
    }
    uscita.aperta = false;
    uscita.dimentica();
    if (!concluso) {
        messaggio = "cannot write " + nome + ": " + motivo;
    }
    return concluso;
}

bool concludiUscita(Uscita& uscita, const std::string& nome, std::string_view testo,
                    std::string& messaggio) {
    std::string motivo;
    const bool scritto = scriviFileNuovo(uscita.file, testo, motivo);
    return chiudiUscita(uscita, nome, scritto, motivo, messaggio);
}

// The same, with what da holds to its end, copied a piece at a time.
bool concludiUscita(Uscita& uscita, const std::string& nome, std::istream& da,
                    std::string& messaggio) {
    std::string motivo = "cannot read the trace";
    const bool scritto = aPezzi(
        da, [&](std::string_view pezzo) { return scriviFileNuovo(uscita.file, pezzo, motivo); });
    return chiudiUscita(uscita, nome, scritto, motivo, messaggio);
}

// Whether two opened outputs would be written over the same file: the same
// name in the same folder, once the user's own links are followed (as
// apriFileNuovo follows them). A device or FIFO, written as it is, is never
// the same file as another output.
bool stessoFile(const FileNuovo& a, const FileNuovo& b) {
    struct stat ca {};
    struct stat cb {};
    return !a.diretto && !b.diretto && a.nome == b.nome && fstat(a.cartella, &ca) == 0 &&
           fstat(b.cartella, &cb) == 0 && ca.st_dev == cb.st_dev && ca.st_ino == cb.st_ino;
}

// Whether an opened output would replace the regular file that the standard
// output writes into (a shell's > to it).
bool eLoStandardOutput(const FileNuovo& file) {
    struct stat esce {};
    struct stat sua {};
    return !file.diretto && fstat(STDOUT_FILENO, &esce) == 0 && S_ISREG(esce.st_mode) &&
           fstatat(file.cartella, file.nome.c_str(), &sua, 0) == 0 && sua.st_dev == esce.st_dev &&
           sua.st_ino == esce.st_ino;
}

// Writes all of testo on the standard output.
bool scriviStandardOutput(std::string_view testo, std::string& messaggio) {
    while (!testo.empty()) {
        const ssize_t scritti = write(STDOUT_FILENO, testo.data(), testo.size());
        if (scritti < 0 && errno == EINTR) {
            continue;
        }
        if (scritti <= 0) {
            messaggio = std::string("cannot write the trace on the standard output: ") +
                        std::strerror(scritti < 0 ? errno : EIO);
            return false;
        }
        testo.remove_prefix(static_cast<std::size_t>(scritti));
    }
    return true;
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

// The temporary folder of a run, removed at the end, or before the outputs
// are written (rimuovi).
struct Lavoro {
    std::string cartella;
    Lavoro() = default;
    Lavoro(const Lavoro&) = delete;
    Lavoro& operator=(const Lavoro&) = delete;
    ~Lavoro() { rimuovi(); }
    void rimuovi() {
        if (!cartella.empty() && std::getenv("LISTA_TRACCIA_TIENI") == nullptr) {
            std::error_code codice;
            fs::remove_all(cartella, codice);
        }
        cartella.clear();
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
    double secondiCompilazione = 60;
    std::size_t maxNodi = 24;
    bool conLibreria = false;  // the page opens with the library's lines shown
};

// Draws the trace that ingresso reads (a file, read twice) as it reads it,
// a line at a time, never holding it whole: a first quick reading measures
// every step, for the sizes that all its pictures share; the second checks
// and draws each step, into the --svg folder (made or emptied at the first
// picture, each picture written with the signals held back) and into
// pagina.
bool disegnaDalFile(std::istream& ingresso, const Opzioni& opzioni, CartellaSvg& svg,
                    std::ostream& pagina, std::string& messaggio) {
    Traccia traccia;
    std::string motivo;
    MisureTraccia misure;
    if (!misuraTraccia(ingresso, misure, motivo, "trace")) {
        messaggio = "the trace is malformed: " + motivo;
        return false;
    }
    ingresso.clear();
    ingresso.seekg(0);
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
    const bool letta = leggiTracciaAPassi(
        ingresso, traccia,
        [&](PassoTraccia& passo) {
            if (segnaleRicevuto != 0) {
                messaggio = "interrupted";
            }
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
                const SegnaliSospesi sospesi;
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

// The compiler's address space, for each of its processes: ample for any
// learner's program (cc1plus takes about 200 MB for <bits/stdc++.h> with
// -g), while an #include of /dev/zero fails at once.
constexpr rlim_t memoriaCompilatore = rlim_t{1} << 30;

std::string secondiScritti(double secondi) {
    std::ostringstream testo;
    testo << secondi;
    return testo.str();
}

// The JSON record quale lines from the end of a trace (0: the last one), or
// a discarded value.
nlohmann::json recordDalFondo(const std::string& testo, std::size_t quale) {
    std::size_t fine = testo.size();
    if (fine > 0 && testo[fine - 1] == '\n') {
        --fine;
    }
    for (;; --quale) {
        const std::size_t inizio = fine == 0 ? std::string::npos : testo.rfind('\n', fine - 1);
        const std::size_t da = inizio == std::string::npos ? 0 : inizio + 1;
        if (quale == 0) {
            return nlohmann::json::parse(testo.begin() + static_cast<std::ptrdiff_t>(da),
                                         testo.begin() + static_cast<std::ptrdiff_t>(fine), nullptr,
                                         false);
        }
        if (inizio == std::string::npos) {
            return nlohmann::json::value_t::discarded;
        }
        fine = inizio;
    }
}

// The line that says, as a compiler would, where and why a run that did not
// exit 0 ended, from the trace's last record; dove names the output that
// shows the steps, empty when there is none to name.
std::string comeFinita(const nlohmann::json& fine, const Opzioni& opzioni,
                       const std::string& dove) {
    std::string testo;
    if (fine.value("file", nlohmann::json()).is_string()) {
        testo = fine["file"].get<std::string>();
        if (fine.value("riga", nlohmann::json()).is_number_integer()) {
            testo += ":" + std::to_string(fine["riga"].get<long>());
        }
        testo += ": ";
    }
    const std::string come = fine.value("fine", "");
    const long passi = fine.value("passi", 0L);
    const std::string ultimo = passi > 0 ? " at step " + std::to_string(passi - 1) : "";
    const std::string prima = dove.empty() ? "" : "; " + dove + " shows the steps before it";
    if (come == "segnale") {
        testo += "the program was killed by " + fine.value("segnale", std::string("a signal")) +
                 ultimo + prima;
    } else if (come == "passi") {
        testo += "stopped after " + std::to_string(passi) + " steps (--max-steps)" +
                 (dove.empty() ? "" : "; " + dove + " shows them");
    } else if (come == "tempo") {
        testo +=
            "stopped after " + secondiScritti(opzioni.secondi) + " s (--timeout)" + ultimo + prima;
    } else {
        testo += "the program exited with status " + std::to_string(fine.value("stato", 0)) +
                 " after " + std::to_string(passi) + " steps" +
                 (dove.empty() ? "" : "; " + dove + " shows them");
    }
    return testo;
}

int traccia(int argc, char** argv) {
    enum {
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
                return usoErrato(comando::opzioneRifiutata(scelta, optopt, argv[optind - 1],
                                                           optopt >= opzioneJson || optopt == 'h'));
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
    // "--json -": the trace on the standard output, once the run is over.
    const bool jsonSuStdout = opzioni.fileJson == "-";
    // An output must not be one of the traced files, which it would replace.
    for (const auto& [opzione, file] :
         {std::pair<std::string, std::string>{"--json", jsonSuStdout ? "" : opzioni.fileJson},
          {"--html", opzioni.filePagina}}) {
        for (const std::string& s : file.empty() ? std::vector<std::string>{} : prima) {
            std::error_code codice;
            if (fs::equivalent(s, file, codice)) {
                return errore(std::string(opzione).append(" ").append(file).append(
                    " is the traced file itself"));
            }
        }
    }
    // From here on a signal leaves nothing behind (see riceviSegnale); the
    // tracer is the subreaper of what it starts, so that esegui can reap
    // every process of a child's group.
    prendiSegnali();
#ifdef __linux__
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
    std::string messaggio;
    Uscita uscitaJson;
    Uscita uscitaPagina;
    CartellaAperta svg;
    if (!opzioni.fileJson.empty() && !jsonSuStdout &&
        !apriUscita(uscitaJson, 0, "--json", opzioni.fileJson, messaggio)) {
        return errore(messaggio);
    }
    if (!opzioni.filePagina.empty() &&
        !apriUscita(uscitaPagina, 1, "--html", opzioni.filePagina, messaggio)) {
        return errore(messaggio);
    }
    // Two outputs into one file would leave only the last one written.
    if (uscitaJson.aperta && uscitaPagina.aperta &&
        stessoFile(uscitaJson.file, uscitaPagina.file)) {
        return errore("--json " + opzioni.fileJson + " and --html " + opzioni.filePagina +
                      " are the same file; give each its own");
    }
    if (jsonSuStdout && uscitaPagina.aperta && eLoStandardOutput(uscitaPagina.file)) {
        return errore("--json - writes the trace on the standard output, which is --html " +
                      opzioni.filePagina + "; give each its own file");
    }
    // The outputs that the last line may name: files, not devices.
    const bool paginaDaNominare = uscitaPagina.aperta && !uscitaPagina.file.diretto;
    const bool jsonDaNominare = uscitaJson.aperta && !uscitaJson.file.diretto;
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
        // -pipe, and TMPDIR the work folder: the compiler's temporary files
        // go where they are removed with it.
        Comando compila;
        compila.argomenti = {compilatore, "-std=c++17", "-g",
                             "-O0",       "-pipe",      "-I" + percorsi.include};
        compila.argomenti.insert(compila.argomenti.end(), prima.begin(), prima.end());
        // The whole library, even when the sources call none of it: the
        // gdb side reads the list's types from its debugging information.
        compila.argomenti.insert(
            compila.argomenti.end(),
            {"-Wl,--whole-archive", percorsi.libreria, "-Wl,--no-whole-archive", "-o", programma});
        compila.ambiente = {{"TMPDIR", lavoro.cartella}};
        compila.secondi = opzioni.secondiCompilazione;
        compila.memoria = memoriaCompilatore;
        int stato = 0;
        switch (esegui(compila, stato)) {
            case Conclusione::interrotto:
                return 128 + segnaleRicevuto;
            case Conclusione::scaduto:
                return errore("the sources did not compile in " +
                              secondiScritti(opzioni.secondiCompilazione) +
                              " s (--compile-timeout): does one include a file that never ends, "
                              "such as a FIFO?");
            case Conclusione::nonPartito:
                return errore("cannot run the compiler " + compilatore);
            case Conclusione::finito:
                break;
        }
        if (stato != 0) {
            return errore(stato == 127 ? "cannot run the compiler " + compilatore
                                       : "the sources did not compile (" + compilatore +
                                             " -std=c++17 -g -O0, in at most 1 GiB of memory)");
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
    // With --json - the standard output is the trace's: the program's own
    // output is only recorded.
    config["fd_uscita"] = jsonSuStdout ? nlohmann::json(nullptr) : nlohmann::json(3);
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
    Comando sottoGdb;
    sottoGdb.argomenti = {
        gdb,      "-nx",
        "-batch", "-q",
        "-iex",   "set debuginfod enabled off",
        "-ex",    "python LISTA_TRACCIA_CONFIG = " + nlohmann::json(fileConfig).dump(),
        "-x",     percorsi.python};
    const int uscita = dup(STDOUT_FILENO);
    const int errori = dup(STDERR_FILENO);
    sottoGdb.redirezioni = {errori, 4, diario, STDOUT_FILENO, diario, STDERR_FILENO};
    if (!jsonSuStdout) {
        sottoGdb.redirezioni.insert(sottoGdb.redirezioni.begin(), {uscita, 3});
    }
    // The program's arguments reach it through the environment, byte for
    // byte: the gdb side has the shell that starts the program expand
    // "$LISTA_TRACCIA_ARG_1"..., which no quoting of a command line could
    // carry when they hold newlines.
    for (std::size_t i = 0; i < argomentiProgramma.size(); ++i) {
        sottoGdb.ambiente.emplace_back("LISTA_TRACCIA_ARG_" + std::to_string(i + 1),
                                       argomentiProgramma[i]);
    }
    sottoGdb.secondi = opzioni.secondi + 60;
    int statoGdb = 0;
    const Conclusione conclusione = esegui(sottoGdb, statoGdb);
    close(diario);
    close(uscita);
    close(errori);
    if (conclusione == Conclusione::interrotto) {
        return 128 + segnaleRicevuto;
    }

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
        return errore(conclusione == Conclusione::scaduto ? "gdb did not end in time"
                                                          : "gdb ended without a trace");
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
    const int stato = esito.value("stato", 2);

    // The trace's file stays open, and readable, once the work folder has
    // gone: once for --json, copied a piece at a time (a trace can be
    // gigabytes), once for the drawing. Its last two records are read now,
    // for the line that says how the run ended.
    std::ifstream tracciaAperta(fileTraccia, std::ios::binary);
    const bool conJson = jsonSuStdout || !opzioni.fileJson.empty();
    std::ifstream tracciaJson;
    if (conJson) {
        tracciaJson.open(fileTraccia, std::ios::binary);
    }
    const std::string testoTraccia = ultimeRighe(fileTraccia, 2);

    // Only the outputs are left to write: the work folder goes now, and from
    // here on a signal removes their temporary files and ends the tracer at
    // once (riceviSegnale).
    lavoro.rimuovi();
    soloUscite = 1;
    if (segnaleRicevuto != 0) {
        return 128 + segnaleRicevuto;
    }
    if (jsonSuStdout) {
        // A reader that has gone is an error to report, not a signal.
        signal(SIGPIPE, SIG_IGN);
        if (!aPezzi(tracciaJson, [&](std::string_view pezzo) {
                return scriviStandardOutput(pezzo, messaggio);
            })) {
            return errore(messaggio);
        }
    } else if (!opzioni.fileJson.empty() &&
               !concludiUscita(uscitaJson, opzioni.fileJson, tracciaJson, messaggio)) {
        return errore(messaggio);
    }
    // The pictures and the page, drawn from the trace a line at a time: the
    // page is kept in memory (its pictures compressed) until it is written
    // whole, each --svg picture written as it is drawn.
    if (!opzioni.filePagina.empty() || !opzioni.cartellaSvg.empty()) {
        std::ostringstream pagina;
        if (!disegnaDalFile(tracciaAperta, opzioni, svg.svg, pagina, messaggio)) {
            return errore(messaggio);
        }
        if (!opzioni.filePagina.empty() &&
            !concludiUscita(uscitaPagina, opzioni.filePagina, pagina.str(), messaggio)) {
            return errore(messaggio);
        }
    }

    // How it ended, when not with 0: where and why, on one line.
    nlohmann::json fine = recordDalFondo(testoTraccia, 0);
    if (fine.is_object() && fine.value("file", nlohmann::json()).is_null()) {
        // Where it exited: at its last step's line.
        const nlohmann::json ultimo = recordDalFondo(testoTraccia, 1);
        if (ultimo.is_object() && ultimo.contains("passo")) {
            fine["file"] = ultimo.value("file", nlohmann::json());
            fine["riga"] = ultimo.value("riga", nlohmann::json());
        }
    }
    const std::string dove = paginaDaNominare               ? opzioni.filePagina
                             : !opzioni.cartellaSvg.empty() ? opzioni.cartellaSvg
                             : jsonDaNominare               ? opzioni.fileJson
                                                            : std::string();
    if (stato != 0 && fine.is_object() && fine.contains("fine")) {
        std::fprintf(stderr, "ListaTraccia: %s\n", comeFinita(fine, opzioni, dove).c_str());
    } else if (predefinito) {
        std::fprintf(stderr, "ListaTraccia: wrote %s\n", opzioni.filePagina.c_str());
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
