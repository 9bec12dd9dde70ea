// lista_limita: runs a program with its standard output and standard error
// passed through, and stops it once the two together pass a limit, so that
// a test of a program caught in a loop (a list closed into a cycle, printed
// without end) fails at once with a small log instead of filling the disk.
//
//   lista_limita [--bytes N] PROGRAM [ARG]...
//
// N is 1048576 (1 MiB) unless given. The exit status is the program's own,
// 128 + N when signal N ended it, and 125 when the output passed the limit
// (the program is then killed, after the first N bytes were passed on) or
// the program could not be started; the reason is said on standard error.
// SIGINT, SIGTERM and SIGHUP sent to lista_limita are passed to the program.
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int statoLimite = 125;

volatile std::sig_atomic_t figlio = 0;

void inoltraSegnale(int segnale) {
    if (figlio > 0) {
        kill(static_cast<pid_t>(figlio), segnale);
    }
}

// Writes all of dati to fd; false when it cannot.
bool scriviTutto(int fd, const char* dati, std::size_t quanti) {
    while (quanti > 0) {
        const ssize_t scritti = write(fd, dati, quanti);
        if (scritti < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        dati += scritti;
        quanti -= static_cast<std::size_t>(scritti);
    }
    return true;
}

int statoDi(int stato) {
    if (WIFEXITED(stato)) {
        return WEXITSTATUS(stato);
    }
    return WIFSIGNALED(stato) ? 128 + WTERMSIG(stato) : statoLimite;
}

int attendi(pid_t pid) {
    int stato = 0;
    while (waitpid(pid, &stato, 0) < 0) {
        if (errno != EINTR) {
            return statoLimite;
        }
    }
    return statoDi(stato);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t limite = std::size_t{1} << 20;
    int primo = 1;
    if (argc > 2 && std::strcmp(argv[1], "--bytes") == 0) {
        char* fine = nullptr;
        limite = std::strtoull(argv[2], &fine, 10);
        if (*fine != '\0') {
            std::fprintf(stderr, "lista_limita: --bytes takes a number, not '%s'\n", argv[2]);
            return statoLimite;
        }
        primo = 3;
    }
    if (primo >= argc) {
        std::fputs("usage: lista_limita [--bytes N] PROGRAM [ARG]...\n", stderr);
        return statoLimite;
    }

    int uscita[2];
    int errori[2];
    if (pipe(uscita) != 0 || pipe(errori) != 0) {
        std::perror("lista_limita: pipe");
        return statoLimite;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("lista_limita: fork");
        return statoLimite;
    }
    if (pid == 0) {
        dup2(uscita[1], STDOUT_FILENO);
        dup2(errori[1], STDERR_FILENO);
        close(uscita[0]);
        close(uscita[1]);
        close(errori[0]);
        close(errori[1]);
        execvp(argv[primo], argv + primo);
        std::fprintf(stderr, "lista_limita: cannot run %s: %s\n", argv[primo],
                     std::strerror(errno));
        _exit(statoLimite);
    }
    figlio = pid;
    struct sigaction azione {};
    azione.sa_handler = inoltraSegnale;
    sigemptyset(&azione.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(s, &azione, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);  // a reader that left is an error on write
    close(uscita[1]);
    close(errori[1]);

    pollfd letture[2] = {{uscita[0], POLLIN, 0}, {errori[0], POLLIN, 0}};
    const int destinazioni[2] = {STDOUT_FILENO, STDERR_FILENO};
    std::size_t passati = 0;
    int aperte = 2;
    char blocco[65536];
    while (aperte > 0) {
        if (poll(letture, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (letture[i].fd < 0 || letture[i].revents == 0) {
                continue;
            }
            const ssize_t letti = read(letture[i].fd, blocco, sizeof blocco);
            if (letti < 0 && errno == EINTR) {
                continue;
            }
            if (letti <= 0) {
                close(letture[i].fd);
                letture[i].fd = -1;
                --aperte;
                continue;
            }
            const auto quanti = static_cast<std::size_t>(letti);
            const std::size_t resto = limite - passati;
            scriviTutto(destinazioni[i], blocco, quanti < resto ? quanti : resto);
            passati += quanti < resto ? quanti : resto;
            if (quanti > resto) {
                kill(pid, SIGKILL);
                attendi(pid);
                const std::string messaggio = "\nlista_limita: " + std::string(argv[primo]) +
                                              " wrote more than " + std::to_string(limite) +
                                              " bytes: stopped it\n";
                scriviTutto(STDERR_FILENO, messaggio.data(), messaggio.size());
                return statoLimite;
            }
        }
    }
    return attendi(pid);
}
