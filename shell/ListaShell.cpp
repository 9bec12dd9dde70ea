// ListaShell: type or script the operations of the list library on one real
// list, and see the list after each one.
//
//   ListaShell [OPTION]... [FILE]
//
// With FILE, or with standard input that is not a terminal, it runs a
// script; otherwise it prompts. See --help, and the README.
#include <fcntl.h>
#include <getopt.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "comando.h"
#include "esegui.h"
#include "leggi.h"
#include "registra.h"
#include "shell.h"

#ifndef LISTA_VERSIONE
#define LISTA_VERSIONE "unknown"
#endif

namespace {

using comando::finisceCon;
using comando::leggiNumero;
using comando::opzioneLunga;

const char* const uso =
    "Usage: ListaShell [OPTION]... [FILE]\n"
    "Run the list library's operations on one real list, typed at the prompt or read\n"
    "from FILE (or from standard input when it is not a terminal), and print the list\n"
    "after each one.\n"
    "\n"
    "  -q, --quiet          print no list lines but those of StampaLista\n"
    "      --echo           write each command line before its output, as lista> LINE\n"
    "      --svg DIR        write an SVG picture of every step into DIR\n"
    "      --html FILE      write a page that steps through every picture\n"
    "      --max-nodes N    draw longer lists elided (default 24)\n"
    "      --max-steps N    record at most N commands after the start (default 1000)\n"
    "  -h, --help           print this help and exit\n"
    "      --version        print the version and exit\n"
    "\n"
    "Type help at the prompt for the commands. Exit status: 0 when the input ran to\n"
    "its end or to exit, 1 when a script stopped at an error, 2 for a bad option or\n"
    "a file that cannot be read or written, 128 + N when signal N stopped it (130\n"
    "SIGINT, 143 SIGTERM, 129 SIGHUP, 141 SIGPIPE), after writing the page so far.\n";

int usoErrato(const std::string& messaggio) { return comando::usoErrato("ListaShell", messaggio); }

// The long options that begin with what was written (as --name), when
// more than one does: " '--max-nodes' '--max-steps'". Empty otherwise.
std::string opzioniPossibili(const option* lunghe, const std::string& scritta) {
    if (scritta.compare(0, 2, "--") != 0) {
        return {};
    }
    const std::string inizio = scritta.substr(2);
    std::string elenco;
    int quante = 0;
    for (const option* o = lunghe; o->name != nullptr; ++o) {
        if (std::string(o->name).compare(0, inizio.size(), inizio) == 0) {
            elenco.append(" '--").append(o->name).append("'");
            ++quante;
        }
    }
    return quante > 1 ? elenco : std::string();
}

bool iniziaCon(const std::string& testo, const char* inizio) {
    return testo.compare(0, std::strlen(inizio), inizio) == 0;
}

// True when the file named nome, open on fd, is a C++ source rather than a
// script: its name ends as a C++ source's or header's does, or its first
// line (read where the file can be read from its start without taking it
// from the shell) opens as C++ does. A script's comment begins with "#" and
// a space or a word, never with a preprocessor directive.
bool sembraCpp(const std::string& nome, int fd) {
    for (const char* estensione : {".cpp", ".cc", ".cxx", ".hpp", ".h"}) {
        if (finisceCon(nome, estensione)) {
            return true;
        }
    }
    char inizio[512];
    const ssize_t letti = pread(fd, inizio, sizeof inizio, 0);
    if (letti <= 0) {
        return false;  // empty, or not a file that can be read at an offset
    }
    std::string riga(inizio, static_cast<std::size_t>(letti));
    riga = riga.substr(0, riga.find('\n'));
    if (iniziaCon(riga, "\xEF\xBB\xBF")) {
        riga.erase(0, 3);  // a byte-order mark
    }
    riga.erase(0, riga.find_first_not_of(" \t"));
    for (const char* cpp : {"#include", "#pragma", "#define", "#ifndef", "#ifdef", "#if ", "//",
                            "/*", "int main", "using namespace", "namespace "}) {
        if (iniziaCon(riga, cpp)) {
            return true;
        }
    }
    return false;
}

// What the command thread needs, and the status it leaves.
struct CompitoDelFilo {
    Lettore* lettore;
    const OpzioniShell* opzioni;
    Registro* registro;
    int stato;
    bool partito;  // the thread ran the session
};

// The signals that stop a run, keeping what it did; SIGINT at the prompt
// cancels the line instead.
constexpr int segnaliGestiti[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void* lavora(void* dati) {
    // Only this thread takes the signals: a wait for input or a write is
    // interrupted here, and the loop sees why.
    sigset_t segnali;
    sigemptyset(&segnali);
    for (const int s : segnaliGestiti) {
        sigaddset(&segnali, s);
    }
    pthread_sigmask(SIG_UNBLOCK, &segnali, nullptr);
    auto* lavoro = static_cast<CompitoDelFilo*>(dati);
    lavoro->partito = true;
    lavoro->stato =
        eseguiShell(*lavoro->lettore, *lavoro->opzioni, *lavoro->registro, stdout, stderr);
    return nullptr;
}

// Installs annotaSegnale for the signals that stop a run, without
// SA_RESTART, so that a wait for input ends at once. A signal ignored when
// the shell starts (nohup, a background job) stays ignored. The calling
// thread blocks them, and so does every thread it starts until that thread
// unblocks them.
void preparaSegnali() {
    sigset_t segnali;
    sigemptyset(&segnali);
    for (const int s : segnaliGestiti) {
        struct sigaction prima {};
        if (sigaction(s, nullptr, &prima) == 0 && prima.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction azione {};
        azione.sa_handler = annotaSegnale;
        sigemptyset(&azione.sa_mask);
        azione.sa_flags = 0;
        sigaction(s, &azione, nullptr);
        sigaddset(&segnali, s);
    }
    pthread_sigmask(SIG_BLOCK, &segnali, nullptr);
}

// Runs the session on a thread whose stack is pilaComandi bytes, so that
// ribaltaRicorsivo can recurse through long lists (see limiteRicorsione).
// When the system cannot give that much (a limit on the address space), the
// stack is halved until a thread starts, and a note says so once: the
// session's recursion limit follows the stack it got.
int eseguiSuPilaGrande(CompitoDelFilo& lavoro) {
    constexpr std::size_t pilaMinima = std::size_t{1} << 20;
    std::size_t pila = pilaComandi;
    pthread_t filo{};
    int errore = 0;
    while (true) {
        pthread_attr_t attributi;
        pthread_attr_init(&attributi);
        errore = pthread_attr_setstacksize(&attributi, pila);
        if (errore == 0) {
            errore = pthread_create(&filo, &attributi, lavora, &lavoro);
        }
        pthread_attr_destroy(&attributi);
        if (errore == 0 || (errore != EAGAIN && errore != ENOMEM) || pila / 2 < pilaMinima) {
            break;
        }
        pila /= 2;
    }
    if (errore != 0) {
        std::fprintf(stderr,
                     "ListaShell: cannot start the command thread, even with a %zu MiB stack: %s\n",
                     pila >> 20, std::strerror(errore));
        return 2;
    }
    if (pila < pilaComandi) {
        std::fprintf(stderr,
                     "note: memory is short: the commands run on a %zu MiB stack, not %zu MiB, so "
                     "ribaltaRicorsivo reverses lists of at most %zu nodes\n",
                     pila >> 20, pilaComandi >> 20, limitePerPila(pila));
    }
    pthread_join(filo, nullptr);
    return lavoro.stato;
}

// Descriptors 0, 1 and 2 that are closed at start are opened on /dev/null,
// before anything else is opened: otherwise the page or a picture could be
// given one of them, and the notes meant for standard error would go into it.
bool apriDescrittoriChiusi() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int nuovo = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (nuovo != fd) {
            return false;
        }
    }
    return true;
}

// The status a step of main returns when the shell is to go on.
constexpr int continua = -1;

// Reads the options into opzioni and disegno; leaves optind at the script's
// name, if any. Returns continua, 0 after --help or --version, or 2 after
// the message of a bad command line.
int leggiOpzioni(int argc, char** argv, OpzioniShell& opzioni, OpzioniRegistro& disegno) {
    enum {
        opzioneSvg = 256,
        opzioneHtml,
        opzioneMaxNodi,
        opzioneMaxPassi,
        opzioneVersione,
        opzioneEco
    };
    const option lunghe[] = {
        {"quiet", no_argument, nullptr, 'q'},
        {"echo", no_argument, nullptr, opzioneEco},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, opzioneVersione},
        {"svg", required_argument, nullptr, opzioneSvg},
        {"html", required_argument, nullptr, opzioneHtml},
        {"max-nodes", required_argument, nullptr, opzioneMaxNodi},
        {"max-steps", required_argument, nullptr, opzioneMaxPassi},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;  // the messages below say it instead
    int scelta = 0;
    while ((scelta = getopt_long(argc, argv, ":qh", lunghe, nullptr)) != -1) {
        switch (scelta) {
            case 'q':
                opzioni.silenzioso = true;
                break;
            case opzioneEco:
                opzioni.eco = true;
                break;
            case 'h':
                std::fputs(uso, stdout);
                return 0;
            case opzioneVersione:
                std::printf("ListaShell %s\n", LISTA_VERSIONE);
                return 0;
            case opzioneSvg:
            case opzioneHtml:
                if (*optarg == '\0') {
                    return usoErrato(std::string(scelta == opzioneSvg ? "--svg" : "--html") +
                                     " needs a name, not an empty one");
                }
                (scelta == opzioneSvg ? disegno.cartellaSvg : disegno.filePagina) = optarg;
                break;
            case opzioneMaxNodi:
            case opzioneMaxPassi:
                // An elided list shows its first and its last node at least.
                if (scelta == opzioneMaxNodi && !leggiNumero(optarg, 2, disegno.maxNodi)) {
                    return usoErrato(std::string("--max-nodes takes a whole number from 2, not '") +
                                     optarg + "'");
                }
                if (scelta == opzioneMaxPassi && !leggiNumero(optarg, 1, disegno.maxPassi)) {
                    return usoErrato(std::string("--max-steps takes a whole number from 1, not '") +
                                     optarg + "'");
                }
                break;
            default:  // ':' (only long options take arguments) or '?'
                // optopt is 0 for an unknown long option, the option's value
                // for a long one given an argument it does not take, and the
                // letter of an unknown short one (-q and -h cannot fail).
                if (scelta == '?' && optopt == 0) {
                    const std::string scritta = opzioneLunga(argv[optind - 1]);
                    const std::string possibili = opzioniPossibili(lunghe, scritta);
                    if (!possibili.empty()) {
                        std::string messaggio = "option '" + scritta;
                        messaggio.append("' is ambiguous; possibilities:").append(possibili);
                        return usoErrato(messaggio);
                    }
                }
                return usoErrato(comando::opzioneRifiutata(
                    scelta, optopt, argv[optind - 1],
                    optopt >= opzioneSvg || optopt == 'q' || optopt == 'h'));
        }
    }
    if (argc - optind > 1) {
        return usoErrato(std::string("one script at most; unexpected '") + argv[optind + 1] + "'");
    }

    return continua;
}

// Opens the input: the script argv[optind], or the standard input. Returns
// continua with ingresso open, or 2 after saying why the script cannot be
// run (it cannot be read, looks like C++, or is the --html page itself).
int apriIngresso(int argc, char** argv, OpzioniShell& opzioni, const OpzioniRegistro& disegno,
                 std::FILE*& ingresso) {
    ingresso = stdin;
    opzioni.nome = "<stdin>";
    if (optind < argc) {
        opzioni.nome = argv[optind];
        ingresso = std::fopen(argv[optind], "r");
        struct stat info {};
        if (ingresso == nullptr || fstat(fileno(ingresso), &info) != 0 || S_ISDIR(info.st_mode)) {
            const int causa = ingresso == nullptr ? errno : EISDIR;
            std::fprintf(stderr, "ListaShell: cannot read '%s': %s\n", argv[optind],
                         std::strerror(causa));
            return 2;
        }
        // Nothing runs, and no output is made, for a program given as a script.
        if (sembraCpp(opzioni.nome, fileno(ingresso))) {
            std::fprintf(stderr,
                         "%s: error: this file looks like C++, not a script of commands; to "
                         "trace it, run: ListaTraccia %s\n",
                         argv[optind], argv[optind]);
            std::fclose(ingresso);
            return 2;
        }
    }
    opzioni.interattivo = ingresso == stdin && isatty(STDIN_FILENO) == 1;
    // Opening the page truncates its file, which must not be the script.
    struct stat script {};
    struct stat pagina {};
    if (!disegno.filePagina.empty() && fstat(fileno(ingresso), &script) == 0 &&
        stat(disegno.filePagina.c_str(), &pagina) == 0 && script.st_dev == pagina.st_dev &&
        script.st_ino == pagina.st_ino) {
        std::fprintf(stderr, "ListaShell: --html %s is the script itself\n",
                     disegno.filePagina.c_str());
        return 2;
    }

    return continua;
}

}  // namespace

int main(int argc, char** argv) {
    if (!apriDescrittoriChiusi()) {
        return 2;  // nowhere to say it
    }
    OpzioniShell opzioni;
    OpzioniRegistro disegno;
    const int letto = leggiOpzioni(argc, argv, opzioni, disegno);
    if (letto != continua) {
        return letto;
    }
    std::FILE* ingresso = nullptr;
    const int aperto = apriIngresso(argc, argv, opzioni, disegno, ingresso);
    if (aperto != continua) {
        return aperto;
    }
    disegno.copione = fileno(ingresso);

    // From here on a signal waits for the command thread, which stops at
    // once and still writes the page.
    preparaSegnali();
    Registro registro;
    std::string errore;
    if (!apriRegistro(registro, disegno, errore)) {
        std::fprintf(stderr, "ListaShell: %s\n", errore.c_str());
        return 2;
    }

    Lettore lettore;
    apriLettore(lettore, fileno(ingresso), opzioni.interattivo);
    CompitoDelFilo lavoro{&lettore, &opzioni, &registro, 0, false};
    int stato = eseguiSuPilaGrande(lavoro);
    chiudiLettore(lettore);
    if (ingresso != stdin) {
        std::fclose(ingresso);
    }
    if (!lavoro.partito) {
        // No command ran: an earlier page stays as it was.
        abbandonaFileNuovo(registro.filePagina);
        chiudiCartella(registro.svg.cartella);
        return stato;
    }
    if (!chiudiRegistro(registro, errore)) {
        if (!registro.erroreDetto) {
            std::fprintf(stderr, "ListaShell: %s\n", errore.c_str());
        }
        stato = 2;
    }
    // After SIGPIPE the output is known to be gone: 141 says it.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && stato != 128 + SIGPIPE) {
        std::fputs("ListaShell: cannot write the output\n", stderr);
        stato = 2;
    }
    return stato;
}
