/*
 * Runs a program as a child process with the limits, output files and environment its caller
 * chose, and builds the bubblewrap command line that puts such a program in a sandbox.
 * comandoIsolato only composes arguments; esegui starts a command, in a process group of its own,
 * and leaves the wait to comando::attendiGruppo. The signal handler and esegui share one variable,
 * so prendiSegnaliIsolamento has to come before a run whose signals are to be noted.
 * isolamentoFunziona joins these pieces for a trial run.
 */
#include "isolamento.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "comando.h"
#include "processi.h"

// A variable that is set but empty is still copied, as NAME=, while one that is not set is left
// out.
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

// Written by the handler, hence volatile sig_atomic_t. Nothing here sets it back to 0, so a signal
// noted during one run is still seen by the next.
volatile std::sig_atomic_t segnale = 0;

void prendi(int numero) { segnale = numero; }

// Soft and hard limit get the same value, so an unprivileged program cannot raise it again.
void limita(int risorsa, unsigned long valore) {
    if (valore == 0) {
        return;
    }
    const rlimit limite{static_cast<rlim_t>(valore), static_cast<rlim_t>(valore)};
    setrlimit(risorsa, &limite);
}

// Close-on-exec marks these descriptors but not the copies that dup2 makes of them, so the program
// keeps the copies and loses the originals.
int apriPer(const std::string& nome, bool scrivi) {
    const std::string percorso = nome.empty() ? std::string("/dev/null") : nome;
    return scrivi ? open(percorso.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                  : open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

int esegui(const Esecuzione& esecuzione) {
    if (esecuzione.argomenti.empty()) {
        return -1;
    }
    const std::string programma = comando::cercaNelPath(esecuzione.argomenti[0]);
    if (programma.empty()) {
        return -1;
    }
    // The pointers lead into the strings of esecuzione, which must stay as they are until execve;
    // the cast only meets its signature.
    std::vector<char*> argv;
    for (const std::string& a : esecuzione.argomenti) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& a : esecuzione.ambiente) {
        envp.push_back(const_cast<char*>(a.c_str()));
    }
    envp.push_back(nullptr);
    // Everything the child needs is made before fork.
    const int ingresso = apriPer("", false);
    const int uscita = apriPer(esecuzione.uscita, true);
    const int errori = apriPer(esecuzione.errori, true);
    if (ingresso < 0 || uscita < 0 || errori < 0) {
        for (const int fd : {ingresso, uscita, errori}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return -1;
    }
    // Empties the stdio buffers, so that the child does not inherit output still waiting to be
    // written.
    std::fflush(nullptr);
    const pid_t figlio = fork();
    if (figlio == 0) {
        // Child and parent both set the group, since either may run first and it has to exist
        // before attendiGruppo acts on it.
        setpgid(0, 0);
        dup2(ingresso, STDIN_FILENO);
        dup2(uscita, STDOUT_FILENO);
        dup2(errori, STDERR_FILENO);
        // The output files are already open, so their relative names refer to the parent's folder,
        // not to this one.
        if (!esecuzione.cartella.empty() && chdir(esecuzione.cartella.c_str()) != 0) {
            _exit(127);
        }
        // Set after fork, the limits bind the child alone, and execve keeps them.
        limita(RLIMIT_CPU, esecuzione.limiti.cpu);
        limita(RLIMIT_AS, esecuzione.limiti.memoria);
        limita(RLIMIT_FSIZE, esecuzione.limiti.file);
        limita(RLIMIT_NPROC, esecuzione.limiti.processi);
        limita(RLIMIT_CORE, 0);
        execve(programma.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(ingresso);
    close(uscita);
    close(errori);
    if (figlio < 0) {
        return -1;
    }
    setpgid(figlio, figlio);
    return comando::attendiGruppo(figlio, esecuzione.limiti.secondi, std::chrono::milliseconds(5),
                                  segnale);
}

// execve puts caught signals back to their default action, so a program run by esegui does not
// keep this handler.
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
    // lstat looks at the link itself. Where /bin is a link to usr/bin the sandbox gets --symlink
    // usr/bin /bin; where it is a real folder, it is bound read-only.
    for (const char* collegamento : {"/bin", "/sbin", "/lib", "/lib64", "/lib32"}) {
        struct stat info {};
        if (lstat(collegamento, &info) != 0) {
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            char bersaglio[256] = {};
            // readlink writes no final zero; the zeroed buffer and the byte held back supply it.
            const ssize_t n = readlink(collegamento, bersaglio, sizeof bersaglio - 1);
            if (n > 0) {
                argomenti.insert(argomenti.end(), {"--symlink", bersaglio, collegamento});
            }
        } else {
            argomenti.insert(argomenti.end(), {"--ro-bind", collegamento, collegamento});
        }
    }
    // bwrap mounts in the order of its options, and a later mount covers an earlier one. So the
    // empty /tmp comes before letture and scratch, which may lie under it, and nascoste comes
    // after the letture it hides.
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
    // mkdtemp writes the final name over the X's, in cartella itself.
    if (mkdtemp(cartella.data()) == nullptr) {
        motivo = std::string("cannot make a folder: ") + std::strerror(errno);
        return false;
    }
    {
        // TMPDIR may be relative, while the path must mean the same folder inside the sandbox.
        std::error_code codice;
        cartella = std::filesystem::absolute(cartella, codice).lexically_normal().string();
    }
    Esecuzione prova;
    prova.argomenti = comandoIsolato(bwrap, {"/bin/true"}, cartella, cartella, {});
    prova.errori = cartella + "/errori";
    prova.limiti.secondi = 30;
    prova.ambiente = ambientePulito(cartella, {});
    const int stato = esegui(prova);
    std::ifstream file(prova.errori);
    std::getline(file, motivo);
    file.close();
    // rmdir removes only an empty folder, so the error file goes first.
    std::remove(prova.errori.c_str());
    rmdir(cartella.c_str());
    if (stato != 0 && motivo.empty()) {
        motivo = "bwrap ended with status " + std::to_string(stato);
    }
    return stato == 0;
}
