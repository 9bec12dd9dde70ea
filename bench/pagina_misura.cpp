// What the pictures cost: the size of the page that ListaShell --html
// writes, per step, the shell's peak memory, and its time, on scripts of
// InsTesta lines, each run in a fresh process with its output thrown away.
//   lista_pagina_misura [STEPS]     (default 1000)
// prints, for STEPS and 10 times STEPS InsTesta lines, the page's bytes per
// step, the peak memory and the time with --html and with --svg; then,
// through the recording's own interface, the cost of a step with --html
// after InitLista stranded 24 nodes, and 20,000 (median of 5 rounds).
// LISTA_SHELL in the environment names another ListaShell to measure.
// With --check it runs 1000 InsTesta lines at the default --max-nodes and
// exits 0 only when the page holds at most 1 KiB a step: a size, never a time.
// Its files go into a folder it makes in the current one, and removes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lista.h"
#include "registra.h"

namespace {

namespace fs = std::filesystem;

void scriviScript(const std::string& percorso, long insTesta, long dopoInit) {
    std::ofstream f(percorso, std::ios::binary);
    for (long i = 0; i < insTesta; ++i) {
        f << "InsTesta " << i << '\n';
    }
    if (dopoInit > 0) {
        f << "InitLista\n";
        for (long i = 0; i < dopoInit; ++i) {
            f << "EstrTesta\n";
        }
    }
}

struct Corsa {
    double secondi = -1;  // negative when the run failed
    long piccoKiB = 0;    // peak resident memory
};

// Runs the program with standard output and standard error thrown away.
Corsa esegui(std::vector<std::string> argomenti) {
    std::vector<char*> argv;
    argv.reserve(argomenti.size() + 1);
    for (std::string& a : argomenti) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto inizio = std::chrono::steady_clock::now();
    pid_t figlio = 0;
    const int errore = posix_spawn(&figlio, argv[0], &azioni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&azioni);
    int stato = 0;
    rusage uso{};
    Corsa corsa;
    if (errore != 0 || wait4(figlio, &stato, 0, &uso) != figlio || !WIFEXITED(stato) ||
        WEXITSTATUS(stato) != 0) {
        return corsa;
    }
    corsa.secondi =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    corsa.piccoKiB = uso.ru_maxrss;
    return corsa;
}

// Records the start, a list of lunghezza nodes, InitLista on it, and then
// passi steps on the empty list, as the shell would with --html; returns
// the seconds those last steps took.
double dopoInitLista(const std::string& pagina, int lunghezza, int passi) {
    OpzioniRegistro opzioni;
    opzioni.filePagina = pagina;
    opzioni.maxPassi = static_cast<std::size_t>(passi) + 2;
    Registro registro;
    std::string errore;
    if (!apriRegistro(registro, opzioni, errore)) {
        return -1;
    }
    NodoLista* lista = nullptr;
    std::vector<NodoLista*> perse;
    registraPasso(registro, lista, perse, Passo{});
    for (int v = 0; v < lunghezza; ++v) {
        InsTesta(lista, v);
    }
    registraPasso(registro, lista, perse, Passo{1, "InsTesta", "", "", nullptr, true, 0});
    perse.push_back(lista);
    InitLista(lista);
    registraPasso(registro, lista, perse, Passo{2, "InitLista", "", "", nullptr, true, 0});
    const auto inizio = std::chrono::steady_clock::now();
    for (int i = 0; i < passi; ++i) {
        registraPasso(
            registro, lista, perse,
            Passo{static_cast<std::size_t>(i) + 3, "EstrTesta", "valore 0", "", nullptr, true, 0});
    }
    const double secondi =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    chiudiRegistro(registro, errore);
    while (perse.back() != nullptr) {
        DelTesta(perse.back());
    }
    return secondi;
}

}  // namespace

int main(int argc, char** argv) {
    // LISTA_SHELL names another build of the shell, to measure it side by side.
    const char* altra = std::getenv("LISTA_SHELL");
    const std::string shell = altra != nullptr ? altra : LISTA_SHELL_PATH;
    char modello[] = "lista-pagina-XXXXXX";
    if (mkdtemp(modello) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path cartella = fs::absolute(modello);
    const std::string script = (cartella / "script.lista").string();
    const std::string pagina = (cartella / "pagina.html").string();
    const std::string svg = (cartella / "svg").string();
    const auto pulisci = [&] { fs::remove_all(cartella); };

    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        scriviScript(script, 1000, 0);
        const Corsa corsa = esegui({shell, "-q", "--html", pagina, script});
        const double perPasso =
            corsa.secondi < 0 ? 0 : static_cast<double>(fs::file_size(pagina)) / 1000;
        const bool bene = corsa.secondi >= 0 && perPasso <= 1024;
        std::printf("1000 InsTesta steps: %.0f bytes of page a step, %s\n", perPasso,
                    bene ? "at most 1 KiB" : "more than 1 KiB, or the run failed");
        pulisci();
        return bene ? 0 : 1;
    }

    const long passi = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    if (passi < 1) {
        std::fputs("usage: lista_pagina_misura [STEPS] | --check\n", stderr);
        pulisci();
        return 2;
    }
    std::printf("%-28s %12s %12s %10s %10s\n", "InsTesta lines, 24 nodes", "page bytes",
                "bytes/step", "peak MiB", "seconds");
    for (const long n : {passi, passi * 10}) {
        scriviScript(script, n, 0);
        const std::string massimo = std::to_string(n);
        const Corsa html = esegui({shell, "-q", "--max-steps", massimo, "--html", pagina, script});
        const Corsa soloSvg = esegui({shell, "-q", "--max-steps", massimo, "--svg", svg, script});
        if (html.secondi < 0 || soloSvg.secondi < 0) {
            std::fputs("a run failed\n", stderr);
            pulisci();
            return 1;
        }
        const auto byte = static_cast<double>(fs::file_size(pagina));
        std::printf("%-28s %12.0f %12.0f %10.1f %10.2f\n", ("--html, " + massimo).c_str(), byte,
                    byte / static_cast<double>(n), static_cast<double>(html.piccoKiB) / 1024,
                    html.secondi);
        std::printf("%-28s %12s %12s %10.1f %10.2f\n", ("--svg, " + massimo).c_str(), "", "",
                    static_cast<double>(soloSvg.piccoKiB) / 1024, soloSvg.secondi);
    }
    // A step after InitLista stranded a chain, through the recording's own
    // interface: the chain is walked once, so later steps cost the same
    // whether it holds 24 nodes or 20,000.
    std::printf("%-28s %12s\n", "after InitLista stranded", "us a step");
    for (const int stranded : {24, 20000}) {
        std::vector<double> tempi;
        tempi.reserve(5);
        for (int giro = 0; giro < 5; ++giro) {
            tempi.push_back(dopoInitLista(pagina, stranded, 1000));
        }
        std::sort(tempi.begin(), tempi.end());
        std::printf("%-28s %12.1f\n", (std::to_string(stranded) + " nodes").c_str(),
                    tempi[2] / 1000 * 1e6);
    }
    pulisci();
    return 0;
}
