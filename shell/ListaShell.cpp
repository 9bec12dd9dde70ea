// ListaShell: type or script the operations of the list library on one real
// list, and see the list after each one.
//
//   ListaShell [OPTION]... [FILE]
//
// With FILE, or with standard input that is not a terminal, it runs a
// script; otherwise it prompts. See --help, and the README.
#include <getopt.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "esegui.h"
#include "leggi.h"
#include "registra.h"
#include "shell.h"

#ifndef LISTA_VERSIONE
#define LISTA_VERSIONE "unknown"
#endif

namespace {

const char* const uso =
    "Usage: ListaShell [OPTION]... [FILE]\n"
    "Run the list library's operations on one real list, typed at the prompt or read\n"
    "from FILE (or from standard input when it is not a terminal), and print the list\n"
    "after each one.\n"
    "\n"
    "  -q, --quiet          print no list lines but those of StampaLista\n"
    "      --svg DIR        write an SVG picture of every step into DIR\n"
    "      --html FILE      write a page that steps through every picture\n"
    "      --max-nodes N    draw longer lists elided (default 24)\n"
    "      --max-steps N    record at most N commands after the start (default 1000)\n"
    "  -h, --help           print this help and exit\n"
    "      --version        print the version and exit\n"
    "\n"
    "Type help at the prompt for the commands. Exit status: 0 when the input ran to\n"
    "its end or to exit, 1 when a script stopped at an error, 2 for a bad option or\n"
    "a file that cannot be read or written.\n";

int usoErrato(const std::string& messaggio) {
    std::fprintf(stderr, "ListaShell: %s\nTry 'ListaShell --help' for more information.\n",
                 messaggio.c_str());
    return 2;
}

// A long option as written, without the "=value" given with it.
std::string opzioneLunga(const char* scritta) {
    const std::string s = scritta;
    return s.substr(0, s.find('='));
}

bool leggiNumero(const char* testo, std::size_t minimo, std::size_t& numero) {
    const char* fine = testo + std::strlen(testo);
    const auto [dove, esito] = std::from_chars(testo, fine, numero);
    return esito == std::errc() && dove == fine && numero >= minimo;
}

// What the command thread needs, and the status it leaves.
struct Lavoro {
    Lettore* lettore;
    const OpzioniShell* opzioni;
    Registro* registro;
    int stato;
};

void* lavora(void* dati) {
    auto* lavoro = static_cast<Lavoro*>(dati);
    lavoro->stato =
        eseguiShell(*lavoro->lettore, *lavoro->opzioni, *lavoro->registro, stdout, stderr);
    return nullptr;
}

// Runs the session on a thread whose stack is pilaComandi bytes, so that
// ribaltaRicorsivo can recurse through long lists (see limiteRicorsione).
int eseguiSuPilaGrande(Lavoro& lavoro) {
    pthread_attr_t attributi;
    pthread_attr_init(&attributi);
    int errore = pthread_attr_setstacksize(&attributi, pilaComandi);
    pthread_t filo{};
    if (errore == 0) {
        errore = pthread_create(&filo, &attributi, lavora, &lavoro);
    }
    pthread_attr_destroy(&attributi);
    if (errore != 0) {
        std::fprintf(stderr,
                     "ListaShell: cannot start the command thread with a %zu MiB stack: %s\n",
                     pilaComandi >> 20, std::strerror(errore));
        return 2;
    }
    pthread_join(filo, nullptr);
    return lavoro.stato;
}

}  // namespace

int main(int argc, char** argv) {
    enum { opzioneSvg = 256, opzioneHtml, opzioneMaxNodi, opzioneMaxPassi, opzioneVersione };
    const option lunghe[] = {
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, opzioneVersione},
        {"svg", required_argument, nullptr, opzioneSvg},
        {"html", required_argument, nullptr, opzioneHtml},
        {"max-nodes", required_argument, nullptr, opzioneMaxNodi},
        {"max-steps", required_argument, nullptr, opzioneMaxPassi},
        {nullptr, 0, nullptr, 0},
    };
    OpzioniShell opzioni;
    OpzioniRegistro disegno;
    opterr = 0;  // the messages below say it instead
    int scelta = 0;
    while ((scelta = getopt_long(argc, argv, ":qh", lunghe, nullptr)) != -1) {
        switch (scelta) {
            case 'q':
                opzioni.silenzioso = true;
                break;
            case 'h':
                std::fputs(uso, stdout);
                return 0;
            case opzioneVersione:
                std::printf("ListaShell %s\n", LISTA_VERSIONE);
                return 0;
            case opzioneSvg:
                disegno.cartellaSvg = optarg;
                break;
            case opzioneHtml:
                disegno.filePagina = optarg;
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
            case ':':  // only long options take arguments
                return usoErrato("option '" + opzioneLunga(argv[optind - 1]) +
                                 "' needs an argument");
            default:
                // optopt is 0 for an unknown long option, the option's value
                // for a long one given an argument it does not take, and the
                // letter of an unknown short one (-q and -h cannot fail).
                if (optopt == 0) {
                    return usoErrato("unknown option '" + opzioneLunga(argv[optind - 1]) + "'");
                }
                if (optopt >= opzioneSvg || optopt == 'q' || optopt == 'h') {
                    return usoErrato("option '" + opzioneLunga(argv[optind - 1]) +
                                     "' takes no argument");
                }
                return usoErrato(std::string("unknown option '-") + static_cast<char>(optopt) +
                                 "'");
        }
    }
    if (argc - optind > 1) {
        return usoErrato(std::string("one script at most; unexpected '") + argv[optind + 1] + "'");
    }

    std::FILE* ingresso = stdin;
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

    Registro registro;
    std::string errore;
    if (!apriRegistro(registro, disegno, errore)) {
        std::fprintf(stderr, "ListaShell: %s\n", errore.c_str());
        return 2;
    }

    Lettore lettore;
    apriLettore(lettore, ingresso, opzioni.interattivo);
    Lavoro lavoro{&lettore, &opzioni, &registro, 0};
    int stato = eseguiSuPilaGrande(lavoro);
    chiudiLettore(lettore);
    if (ingresso != stdin) {
        std::fclose(ingresso);
    }
    if (!chiudiRegistro(registro, errore)) {
        std::fprintf(stderr, "ListaShell: %s\n", errore.c_str());
        stato = 2;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("ListaShell: cannot write the output\n", stderr);
        stato = 2;
    }
    return stato;
}
