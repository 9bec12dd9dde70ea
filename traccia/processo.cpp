#include "processo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "segnali.h"

namespace tracciatore {

namespace {

// Kills the process group gruppo and reaps its leader and every process of
// it that comes back to the tracer: the tracer is their subreaper (see
// ListaTraccia.cpp), so that a compiler's cc1plus, whose parent was the driver, ends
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

}  // namespace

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

}  // namespace tracciatore
