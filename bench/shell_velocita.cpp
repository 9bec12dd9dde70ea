// How fast ListaShell runs a script, against the baseline lista_shell_base,
// which does the same work with nothing around it. Writes a script of
// InsTesta, EstrTesta and DelTesta lines, runs `ListaShell -q` and the
// baseline on it in turn, each in a fresh process with its output thrown
// away, and prints lines per second for each and their ratio.
//   lista_shell_velocita [LINES [ROUNDS]]     (default 1000000 lines, 7 rounds)
// With --check it instead runs both once on a small script and exits 0 only
// when they wrote the same bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Blocks of four lines: two insertions, a read and a removal, so that the
// list grows by one node every four lines and every read prints a line.
void scriviScript(const std::string& percorso, long righe) {
    std::ofstream f(percorso, std::ios::binary);
    for (long i = 0; i < righe; ++i) {
        switch (i % 4) {
            case 0:
            case 1:
                f << "InsTesta " << (i * 7919 % 200001 - 100000) << '\n';
                break;
            case 2:
                f << "EstrTesta\n";
                break;
            default:
                f << "DelTesta\n";
                break;
        }
    }
}

// Runs the program with its standard output in uscita; returns the seconds
// it took, or a negative number when it failed.
double esegui(std::vector<std::string> argomenti, const std::string& uscita) {
    std::vector<char*> argv;
    argv.reserve(argomenti.size() + 1);
    for (std::string& a : argomenti) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, STDOUT_FILENO, uscita.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto inizio = std::chrono::steady_clock::now();
    pid_t figlio = 0;
    const int errore = posix_spawn(&figlio, argv[0], &azioni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&azioni);
    int stato = 0;
    if (errore != 0 || waitpid(figlio, &stato, 0) != figlio || !WIFEXITED(stato) ||
        WEXITSTATUS(stato) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

std::string contenuto(const std::string& percorso) {
    std::ifstream f(percorso, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string shell = LISTA_SHELL_PATH;
    const std::string base = LISTA_SHELL_BASE_PATH;
    // Under TMPDIR when it is set (the test sets it to the build tree).
    const char* radice = std::getenv("TMPDIR");
    std::string modello = std::string(radice != nullptr && *radice != '\0' ? radice : "/tmp") +
                          "/lista-velocita-XXXXXX";
    char* cartella = mkdtemp(modello.data());
    if (cartella == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string script = std::string(cartella) + "/script.lista";
    const std::string uscitaShell = std::string(cartella) + "/shell.out";
    const std::string uscitaBase = std::string(cartella) + "/base.out";
    const auto pulisci = [&] {
        for (const std::string& f : {script, uscitaShell, uscitaBase}) {
            std::remove(f.c_str());
        }
        rmdir(cartella);
    };

    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        scriviScript(script, 4000);
        const bool riuscito = esegui({shell, "-q", script}, uscitaShell) >= 0 &&
                              esegui({base, script}, uscitaBase) >= 0;
        const bool uguali = riuscito && contenuto(uscitaShell) == contenuto(uscitaBase) &&
                            !contenuto(uscitaShell).empty();
        std::printf("%s\n", uguali ? "the shell and the baseline wrote the same bytes"
                                   : "the shell and the baseline differ");
        pulisci();
        return uguali ? 0 : 1;
    }

    const long righe = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    const long giri = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 7;
    if (righe < 1 || giri < 1) {
        std::fputs("usage: lista_shell_velocita [LINES [ROUNDS]] | --check\n", stderr);
        pulisci();
        return 2;
    }
    scriviScript(script, righe);
    std::vector<double> tempiShell;
    std::vector<double> tempiBase;
    std::vector<double> rapporti;
    for (long g = 0; g < giri; ++g) {
        const double s = esegui({shell, "-q", script}, uscitaShell);
        const double b = esegui({base, script}, uscitaBase);
        if (s < 0 || b < 0) {
            std::fprintf(stderr, "a run failed\n");
            pulisci();
            return 1;
        }
        tempiShell.push_back(s);
        tempiBase.push_back(b);
        rapporti.push_back(s / b);
    }
    const auto [minimo, massimo] = std::minmax_element(rapporti.begin(), rapporti.end());
    std::printf("%ld lines, %ld rounds (median)\n", righe, giri);
    std::printf("ListaShell -q    %6.2f M lines/s  (%.1f ms)\n",
                static_cast<double>(righe) / mediana(tempiShell) / 1e6, mediana(tempiShell) * 1e3);
    std::printf("baseline         %6.2f M lines/s  (%.1f ms)\n",
                static_cast<double>(righe) / mediana(tempiBase) / 1e6, mediana(tempiBase) * 1e3);
    std::printf("shell / baseline %6.2f  (lowest %.2f, highest %.2f)\n", mediana(rapporti), *minimo,
                *massimo);
    pulisci();
    return 0;
}
