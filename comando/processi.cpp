#include "processi.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/close_range.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "comando.h"

namespace comando {

volatile std::sig_atomic_t segnaleRicevuto = 0;

namespace {

void riceviSegnale(int numero) { segnaleRicevuto = numero; }

// The descriptors the parent opened for the child, closed when it goes.
struct Aperti {
    std::vector<int> fd;
    Aperti() = default;
    Aperti(const Aperti&) = delete;
    Aperti& operator=(const Aperti&) = delete;
    ~Aperti() {
        for (const int d : fd) {
            close(d);
        }
    }
};

// The child's environment: ambiente, or this one with ambiente's variables
// set in it.
std::vector<std::string> ambienteDi(const Figlio& figlio) {
    if (figlio.soloAmbiente) {
        return figlio.ambiente;
    }
    std::vector<std::string> risultato;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string variabile = *v;
        const std::string nome = variabile.substr(0, variabile.find('=') + 1);
        bool sostituita = false;
        for (const std::string& nuova : figlio.ambiente) {
            sostituita = sostituita || nuova.compare(0, nome.size(), nome) == 0;
        }
        if (!sostituita) {
            risultato.push_back(variabile);
        }
    }
    risultato.insert(risultato.end(), figlio.ambiente.begin(), figlio.ambiente.end());
    return risultato;
}

std::vector<char*> puntatori(const std::vector<std::string>& testi) {
    std::vector<char*> p;
    p.reserve(testi.size() + 1);
    for (const std::string& t : testi) {
        p.push_back(const_cast<char*>(t.c_str()));
    }
    p.push_back(nullptr);
    return p;
}

// Every descriptor from 3 up closed at exec.
void chiudiAllExec() {
#if defined(__linux__) && defined(CLOSE_RANGE_CLOEXEC)
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
#endif
    rlimit limite{};
    const rlim_t fine =
        getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < 65536 ? limite.rlim_cur : 65536;
    for (int fd = 3; static_cast<rlim_t>(fd) < fine; ++fd) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

// In the child, after fork: only calls that are safe there.
// copie, as long as sorgenti, is made by the parent.
[[noreturn]] void nelFiglio(const Figlio& figlio, const std::string& programma, char** argv,
                            char** envp, const std::vector<int>& sorgenti,
                            std::vector<int>& copie) {
    setpgid(0, 0);
    // The caller's handlers would be reset by exec; here they are reset
    // first, so that a signal before exec ends the child. A signal the
    // caller ignores stays ignored.
    for (const int numero : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction prima {};
        if (sigaction(numero, nullptr, &prima) == 0 && prima.sa_handler != SIG_IGN) {
            signal(numero, SIG_DFL);
        }
    }
    // Every source is first moved out of the way, so that no dup2
    // overwrites another's.
    for (std::size_t i = 0; i < sorgenti.size(); ++i) {
        copie[i] = fcntl(sorgenti[i], F_DUPFD_CLOEXEC, 100);
    }
    if (figlio.chiudiAltri) {
        chiudiAllExec();
    }
    for (std::size_t i = 0; i < copie.size(); ++i) {
        dup2(copie[i], figlio.redirezioni[i].verso);
    }
    if (!figlio.cartella.empty() && chdir(figlio.cartella.c_str()) != 0) {
        _exit(127);
    }
    for (const Limite& l : figlio.limiti) {
        const rlimit limite{l.morbido, l.duro};
        setrlimit(l.risorsa, &limite);
    }
    if (figlio.indirizziFissi) {
        personality(ADDR_NO_RANDOMIZE);
    }
    execve(programma.c_str(), argv, envp);
    if (!figlio.chiSonoIo.empty()) {
        std::fprintf(stderr, "%s: cannot run %s: %s\n", figlio.chiSonoIo.c_str(), argv[0],
                     std::strerror(errno));
    }
    _exit(127);
}

bool segnalato(const Figlio& figlio) { return figlio.segnale != nullptr && *figlio.segnale != 0; }

// Kills the process group gruppo and reaps its leader and every process of
// it that comes back to the caller, its subreaper: a compiler's cc1plus,
// whose parent was the driver, ends before the caller does. Then reaps any
// other process that came back: a program traced under gdb, which gdb puts
// in a group of its own, and which gdb's PTRACE_O_EXITKILL ends once gdb is
// gone. Gives up after a few seconds.
void uccidiERaccogli(pid_t gruppo) {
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

// Ends the group of pid before its leader has ended, as fine says.
EsitoFiglio termina(const Figlio& figlio, pid_t pid, Fine fine) {
    if (figlio.subreaper) {
        uccidiERaccogli(pid);
    } else {
        kill(-pid, SIGKILL);
        int stato = 0;
        while (waitpid(pid, &stato, 0) < 0 && errno == EINTR) {
        }
    }
    switch (fine) {
        case Fine::scaduto:
            return {fine, 124};
        case Fine::interrotto:
            return {fine, 128 + *figlio.segnale};
        default:
            return {Fine::nonPartito, -1};
    }
}

// Waits for pid, the leader of a group of its own, looking every intervallo.
EsitoFiglio attendi(const Figlio& figlio, pid_t pid) {
    const auto inizio = std::chrono::steady_clock::now();
    siginfo_t fine{};
    while (true) {
        // Not reaped yet: while it is a zombie its pid, and so its group's
        // id, cannot be taken by another process.
        fine.si_pid = 0;
        const int fatto = waitid(P_PID, static_cast<id_t>(pid), &fine, WEXITED | WNOHANG | WNOWAIT);
        if (fatto == 0 && fine.si_pid == pid) {
            break;
        }
        if (fatto < 0 && errno != EINTR) {
            return termina(figlio, pid, Fine::nonPartito);
        }
        if (segnalato(figlio)) {
            return termina(figlio, pid, Fine::interrotto);
        }
        if (figlio.secondi > 0 && std::chrono::steady_clock::now() - inizio >
                                      std::chrono::duration<double>(figlio.secondi)) {
            return termina(figlio, pid, Fine::scaduto);
        }
        std::this_thread::sleep_for(figlio.intervallo);
    }
    // What it left behind in its group (a process it forked, where
    // RLIMIT_NPROC does not hold, as for root) ends with it.
    if (!figlio.subreaper) {
        kill(-pid, SIGKILL);
    }
    int stato = 0;
    while (waitpid(pid, &stato, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(stato)) {
        return {Fine::finito, WEXITSTATUS(stato)};
    }
    return WIFSIGNALED(stato) ? EsitoFiglio{Fine::finito, 128 + WTERMSIG(stato)}
                              : EsitoFiglio{Fine::nonPartito, -1};
}

}  // namespace

void prendiSegnali() {
    struct sigaction azione {};
    azione.sa_handler = riceviSegnale;
    sigemptyset(&azione.sa_mask);
    for (const int numero : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(numero, &azione, nullptr);
    }
}

EsitoFiglio eseguiFiglio(const Figlio& figlio) {
    if (figlio.argomenti.empty()) {
        return {};
    }
    if (segnalato(figlio)) {
        return {Fine::interrotto, 128 + *figlio.segnale};
    }
    // Everything the child needs is made before fork: it then allocates
    // nothing, which a sanitized or threaded parent requires.
    const std::string trovato = cercaNelPath(figlio.argomenti[0]);
    const std::string programma = trovato.empty() ? figlio.argomenti[0] : trovato;
    std::vector<char*> argv = puntatori(figlio.argomenti);
    const std::vector<std::string> ambiente = ambienteDi(figlio);
    std::vector<char*> envp = puntatori(ambiente);
    Aperti aperti;
    std::vector<int> sorgenti;
    for (const Redirezione& r : figlio.redirezioni) {
        if (r.file.empty()) {
            sorgenti.push_back(r.da);
            continue;
        }
        const int fd = r.verso == 0
                           ? open(r.file.c_str(), O_RDONLY | O_CLOEXEC)
                           : open(r.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            return {};
        }
        aperti.fd.push_back(fd);
        sorgenti.push_back(fd);
    }
    std::vector<int> copie(sorgenti.size(), -1);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return {};
    }
    if (pid == 0) {
        nelFiglio(figlio, programma, argv.data(), envp.data(), sorgenti, copie);
    }
    setpgid(pid, pid);
    if (figlio.avviato != nullptr) {
        figlio.avviato->store(pid);
    }
    const EsitoFiglio esito = attendi(figlio, pid);
    if (figlio.avviato != nullptr) {
        figlio.avviato->store(0);
    }
    return esito;
}

int attendiGruppo(pid_t figlio, double secondi, std::chrono::microseconds intervallo,
                  const volatile std::sig_atomic_t& segnale) {
    Figlio come;
    come.secondi = secondi;
    come.intervallo = intervallo;
    come.segnale = &segnale;
    return attendi(come, figlio).stato;
}

}  // namespace comando
