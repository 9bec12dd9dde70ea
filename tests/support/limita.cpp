// lista_limita: runs a program with its standard output and standard error
// passed through, and stops it once the two together pass a limit, or once
// the program and its descendants hold more than a limit of memory, so that
// a test of a program caught in a loop (a list closed into a cycle, printed
// without end, or built into a line in memory without end) fails at once
// with a small log instead of filling the disk or the machine's memory.
//
//   lista_limita [--bytes N] [--memory M] PROGRAM [ARG]...
//
// N is 1048576 (1 MiB) unless given. M, in bytes, is LISTA_LIMITA_MEMORIA
// from the environment, or 2147483648 (2 GiB); 0 turns the memory limit off.
// The memory held is the resident memory of every process under
// lista_limita (the program, its children, and orphans of theirs, which come
// to lista_limita as their subreaper), read from Linux's /proc every 50 ms;
// without /proc/PID/task/TID/children it is not watched. The limit is not set with
// RLIMIT_AS, which the sanitizers' large reservations of address space pass
// at once.
//
// The exit status is the program's own, 128 + N when signal N ended it, and
// 125 when the output or the memory passed its limit (every process under
// lista_limita is then killed; of the output, the first N bytes were passed
// on) or the program could not be started; the reason is said on standard
// error. SIGINT, SIGTERM and SIGHUP sent to lista_limita are passed to the
// program.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int statoLimite = 125;
constexpr int intervalloMs = 50;  // between two readings of the memory held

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

// Reads a count of bytes, all digits; false when testo is not one.
bool leggiNumero(const char* testo, std::size_t& numero) {
    if (*testo == '\0') {
        return false;
    }
    char* fine = nullptr;
    errno = 0;
    const unsigned long long letto = std::strtoull(testo, &fine, 10);
    if (*fine != '\0' || errno != 0 || *testo == '-') {
        return false;
    }
    numero = static_cast<std::size_t>(letto);
    return true;
}

// The numbers in the file at percorso, separated by spaces: a /proc file
// of the kernel's; none when it cannot be read.
std::vector<unsigned long> numeriIn(const std::string& percorso) {
    std::vector<unsigned long> numeri;
    const int fd = open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return numeri;
    }
    std::string testo;
    char blocco[4096];
    ssize_t letti = 0;
    while ((letti = read(fd, blocco, sizeof blocco)) > 0) {
        testo.append(blocco, static_cast<std::size_t>(letti));
    }
    close(fd);
    const char* p = testo.c_str();
    for (;;) {
        char* fine = nullptr;
        const unsigned long numero = std::strtoul(p, &fine, 10);
        if (fine == p) {
            return numeri;
        }
        numeri.push_back(numero);
        p = fine;
    }
}

// The children of process pid, from the children files of its threads
// (/proc/PID/task/TID/children); none without them.
std::vector<pid_t> figliDi(pid_t pid) {
    std::vector<pid_t> figli;
    const std::string compiti = "/proc/" + std::to_string(pid) + "/task";
    DIR* cartella = opendir(compiti.c_str());
    if (cartella == nullptr) {
        return figli;
    }
    while (const dirent* voce = readdir(cartella)) {
        if (voce->d_name[0] != '.') {
            for (const unsigned long f : numeriIn(compiti + "/" + voce->d_name + "/children")) {
                figli.push_back(static_cast<pid_t>(f));
            }
        }
    }
    closedir(cartella);
    return figli;
}

// The resident memory of process pid, in bytes: the second number of
// /proc/PID/statm, in pages; 0 once it has ended.
std::size_t residenteDi(pid_t pid) {
    static const auto pagina = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::vector<unsigned long> statm = numeriIn("/proc/" + std::to_string(pid) + "/statm");
    return statm.size() >= 2 ? statm[1] * pagina : 0;
}

// The processes under lista_limita (its children, theirs, and so on), and
// the resident memory they hold together.
std::vector<pid_t> discendenti(std::size_t& residente) {
    std::vector<pid_t> trovati = figliDi(getpid());
    residente = 0;
    for (std::size_t i = 0; i < trovati.size(); ++i) {
        residente += residenteDi(trovati[i]);
        for (const pid_t f : figliDi(trovati[i])) {
            trovati.push_back(f);
        }
    }
    return trovati;
}

// Kills every process under lista_limita and waits for the program.
void fermaTutti(pid_t pid) {
    kill(pid, SIGKILL);
    std::size_t residente = 0;
    // A process may fork while the others are killed; its orphans come to
    // lista_limita, so a second look finds them.
    for (int volta = 0; volta < 10; ++volta) {
        const std::vector<pid_t> rimasti = discendenti(residente);
        for (const pid_t p : rimasti) {
            kill(p, SIGKILL);
        }
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (rimasti.empty()) {
            break;
        }
    }
    attendi(pid);
}

void ferma(pid_t pid, const std::string& perche) {
    fermaTutti(pid);
    const std::string messaggio = "\nlista_limita: " + perche + ": stopped it\n";
    scriviTutto(STDERR_FILENO, messaggio.data(), messaggio.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t limite = std::size_t{1} << 20;
    std::size_t memoria = std::size_t{2} << 30;
    const char* daAmbiente = std::getenv("LISTA_LIMITA_MEMORIA");
    if (daAmbiente != nullptr && !leggiNumero(daAmbiente, memoria)) {
        std::fprintf(stderr, "lista_limita: LISTA_LIMITA_MEMORIA takes a number, not '%s'\n",
                     daAmbiente);
        return statoLimite;
    }
    int primo = 1;
    while (primo + 1 < argc && (std::strcmp(argv[primo], "--bytes") == 0 ||
                                std::strcmp(argv[primo], "--memory") == 0)) {
        std::size_t& valore = argv[primo][2] == 'b' ? limite : memoria;
        if (!leggiNumero(argv[primo + 1], valore)) {
            std::fprintf(stderr, "lista_limita: %s takes a number, not '%s'\n", argv[primo],
                         argv[primo + 1]);
            return statoLimite;
        }
        primo += 2;
    }
    if (primo >= argc) {
        std::fputs("usage: lista_limita [--bytes N] [--memory M] PROGRAM [ARG]...\n", stderr);
        return statoLimite;
    }
#ifdef __linux__
    // Orphans of the program's processes come to lista_limita, so that their
    // memory is counted and they are stopped with the rest.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif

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

    const std::string programma = argv[primo];
    pollfd letture[2] = {{uscita[0], POLLIN, 0}, {errori[0], POLLIN, 0}};
    const int destinazioni[2] = {STDOUT_FILENO, STDERR_FILENO};
    std::size_t passati = 0;
    int aperte = 2;
    char blocco[65536];
    while (aperte > 0) {
        const int pronte = poll(letture, 2, memoria > 0 ? intervalloMs : -1);
        if (pronte < 0 && errno != EINTR) {
            break;
        }
        if (memoria > 0) {
            std::size_t residente = 0;
            discendenti(residente);
            if (residente > memoria) {
                ferma(pid, programma + " and its children held " + std::to_string(residente) +
                               " bytes of memory, more than " + std::to_string(memoria));
                return statoLimite;
            }
        }
        if (pronte <= 0) {
            continue;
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
                ferma(pid, programma + " wrote more than " + std::to_string(limite) + " bytes");
                return statoLimite;
            }
        }
    }
    return attendi(pid);
}
