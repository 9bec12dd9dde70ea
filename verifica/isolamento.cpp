#include "isolamento.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "comando.h"
#include "processi.h"

std::vector<std::string> ambientePulito(const std::string& casa,
                                        const std::vector<std::string>& tenere) {
    std::vector<std::string> ambiente = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8",
                                         "HOME=" + casa, "TMPDIR=" + casa};
    for (const std::string& nome : tenere) {
        const char* valore = std::getenv(nome.c_str());
        if (valore != nullptr) {
            ambiente.push_back(nome + "=" + valore);
        }
    }
    return ambiente;
}

namespace {

volatile std::sig_atomic_t segnale = 0;

void prendi(int numero) { segnale = numero; }

}  // namespace

int eseguiLimitato(const Esecuzione& esecuzione) {
    comando::Figlio figlio;
    figlio.argomenti = esecuzione.argomenti;
    figlio.cartella = esecuzione.cartella;
    figlio.redirezioni = {
        {STDIN_FILENO, -1, "/dev/null"},
        {STDOUT_FILENO, -1, esecuzione.uscita.empty() ? "/dev/null" : esecuzione.uscita},
        {STDERR_FILENO, -1, esecuzione.errori.empty() ? "/dev/null" : esecuzione.errori}};
    figlio.ambiente = esecuzione.ambiente;
    figlio.soloAmbiente = true;
    const Limiti& l = esecuzione.limiti;
    for (const auto& [risorsa, valore] : {std::pair<int, unsigned long>{RLIMIT_CPU, l.cpu},
                                          {RLIMIT_AS, l.memoria},
                                          {RLIMIT_FSIZE, l.file},
                                          {RLIMIT_NPROC, l.processi}}) {
        if (valore != 0) {
            figlio.limiti.push_back(
                {risorsa, static_cast<rlim_t>(valore), static_cast<rlim_t>(valore)});
        }
    }
    figlio.limiti.push_back({RLIMIT_CORE, 0, 0});
    figlio.secondi = l.secondi;
    figlio.segnale = &segnale;
    return comando::eseguiFiglio(figlio).stato;
}

void prendiSegnaliIsolamento() {
    struct sigaction azione {};
    azione.sa_handler = prendi;
    sigemptyset(&azione.sa_mask);
    for (const int numero : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(numero, &azione, nullptr);
    }
}

int segnaleIsolamento() { return segnale; }

std::vector<std::string> comandoIsolato(const std::string& bwrap,
                                        const std::vector<std::string>& comando,
                                        const std::string& scratch, const std::string& cartella,
                                        const std::vector<std::string>& letture,
                                        const std::vector<std::string>& nascoste) {
    std::vector<std::string> argomenti = {bwrap,           "--unshare-all", "--die-with-parent",
                                          "--new-session", "--cap-drop",    "ALL"};
    // The system, read-only: the compiler, its headers, gdb, the libraries;
    // of /etc only what they read (the compiler's alternatives, the dynamic
    // linker's cache, gdb's settings), not the files of the machine's users.
    argomenti.insert(argomenti.end(), {"--ro-bind", "/usr", "/usr"});
    for (const char* sistema :
         {"/etc/alternatives", "/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d",
          "/etc/gdb", "/etc/passwd", "/etc/group", "/etc/localtime"}) {
        struct stat info {};
        if (stat(sistema, &info) == 0) {
            argomenti.insert(argomenti.end(), {"--ro-bind", sistema, sistema});
        }
    }
    for (const char* collegamento : {"/bin", "/sbin", "/lib", "/lib64", "/lib32"}) {
        struct stat info {};
        if (lstat(collegamento, &info) != 0) {
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            char bersaglio[256] = {};
            const ssize_t n = readlink(collegamento, bersaglio, sizeof bersaglio - 1);
            if (n > 0) {
                argomenti.insert(argomenti.end(), {"--symlink", bersaglio, collegamento});
            }
        } else {
            argomenti.insert(argomenti.end(), {"--ro-bind", collegamento, collegamento});
        }
    }
    argomenti.insert(argomenti.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"});
    for (const std::string& percorso : letture) {
        argomenti.insert(argomenti.end(), {"--ro-bind", percorso, percorso});
    }
    for (const std::string& percorso : nascoste) {
        argomenti.insert(argomenti.end(), {"--tmpfs", percorso});
    }
    argomenti.insert(argomenti.end(), {"--bind", scratch, scratch, "--chdir", cartella, "--"});
    argomenti.insert(argomenti.end(), comando.begin(), comando.end());
    return argomenti;
}

bool isolamentoFunziona(const std::string& bwrap, std::string& motivo) {
    const char* tmp = std::getenv("TMPDIR");
    std::string cartella =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ListaVerifica-prova-XXXXXX";
    if (mkdtemp(cartella.data()) == nullptr) {
        motivo = std::string("cannot make a folder: ") + std::strerror(errno);
        return false;
    }
    {
        std::error_code codice;
        cartella = std::filesystem::absolute(cartella, codice).lexically_normal().string();
    }
    Esecuzione prova;
    prova.argomenti = comandoIsolato(bwrap, {"/bin/true"}, cartella, cartella, {});
    prova.errori = cartella + "/errori";
    prova.limiti.secondi = 30;
    prova.ambiente = ambientePulito(cartella, {});
    const int stato = eseguiLimitato(prova);
    std::ifstream file(prova.errori);
    std::getline(file, motivo);
    file.close();
    std::remove(prova.errori.c_str());
    rmdir(cartella.c_str());
    if (stato != 0 && motivo.empty()) {
        motivo = "bwrap ended with status " + std::to_string(stato);
    }
    return stato == 0;
}
