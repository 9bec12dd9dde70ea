/*
 * Builds a restricted child process, optionally wrapped in a bwrap command line, runs it, and
 * measures or waits for the processes it leaves. A run starts as an Esecuzione whose environment
 * comes from ambientePulito and whose arguments may come from comandoIsolato; eseguiLimitato turns
 * it into a comando::Figlio and blocks until it ends. While it runs, a watcher can take one
 * processiOra snapshot, pass it to consumoDi for each run, and use consumoCartella where there is
 * no sandbox. After bwrap returns, attendiSandbox waits for the sandbox's init. The two probes,
 * isolamentoFunziona and isolamentoConDimensione, go through the same eseguiLimitato path.
 */
#include "isolamento.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "comando.h"
#include "processi.h"

std::vector<std::string> ambientePulito(const std::string& casa,
                                        const std::vector<std::string>& tenere) {
    std::vector<std::string> ambiente = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8",
                                         "HOME=" + casa, "TMPDIR=" + casa};
    for (const std::string& nome : tenere) {
        const char* valore = std::getenv(nome.c_str());
        // A variable that is set but empty is kept, as NAME=; only an unset one is left out.
        if (valore != nullptr) {
            ambiente.push_back(nome + "=" + valore);
        }
    }
    return ambiente;
}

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
    if (l.cpu != 0) {
        // Soft limit first, then hard: the default 120 gives 120 and 121, so a process that
        // catches SIGXCPU is killed outright a second later.
        figlio.limiti.push_back(
            {RLIMIT_CPU, static_cast<rlim_t>(l.cpu), static_cast<rlim_t>(l.cpu) + 1});
    }
    // Only the first entry spells out its type; the braces after it are converted to that pair.
    // Soft and hard limits are equal for these four, so an unprivileged run cannot raise them
    // again.
    for (const auto& [risorsa, valore] : {std::pair<int, unsigned long>{RLIMIT_FSIZE, l.file},
                                          {RLIMIT_NPROC, l.processi},
                                          {RLIMIT_NOFILE, l.descrittori},
                                          {RLIMIT_AS, l.memoria}}) {
        if (valore != 0) {
            figlio.limiti.push_back(
                {risorsa, static_cast<rlim_t>(valore), static_cast<rlim_t>(valore)});
        }
    }
    // Set whatever the Limiti say, so that a crash leaves no core file in the working folder.
    figlio.limiti.push_back({RLIMIT_CORE, 0, 0});
    // Only what it is given: nothing of what this program inherited (a
    // teacher's 3>>log) reaches the run.
    if (esecuzione.descrittore >= 0) {
        figlio.redirezioni.push_back({3, esecuzione.descrittore, ""});
    }
    // The number is fixed at 4 in the child. A command from comandoIsolato that is run this way
    // must therefore name 4 as its --info-fd, not the number the pipe has in this process.
    if (esecuzione.informazioni >= 0) {
        figlio.redirezioni.push_back({4, esecuzione.informazioni, ""});
    }
    figlio.chiudiAltri = true;
    figlio.secondi = l.secondi;
    // The address is passed, not the value, so that a signal arriving during the wait is seen.
    figlio.segnale = &comando::segnaleRicevuto;
    figlio.avviato = esecuzione.avviato;
    return comando::eseguiFiglio(figlio).stato;
}

void prendiSegnaliIsolamento() { comando::prendiSegnali(); }

int segnaleIsolamento() { return comando::segnaleRicevuto; }

// bwrap applies its options in order, and a later mount covers an earlier one. The tmpfs on /tmp
// therefore precedes letture and consegna, which may themselves lie under /tmp and would otherwise
// vanish; nascoste follow letture in order to cover parts of them. The root is made read-only
// last, because mount points must still be created in it before that, and remounting it leaves the
// separate mount on /tmp writable.
std::vector<std::string> comandoIsolato(const std::string& bwrap,
                                        const std::vector<std::string>& comando,
                                        const std::string& consegna, const std::string& cartella,
                                        const std::vector<std::string>& letture,
                                        const std::vector<std::string>& nascoste,
                                        unsigned long long tmp, int informazioni) {
    std::vector<std::string> argomenti = {bwrap,           "--unshare-all", "--die-with-parent",
                                          "--new-session", "--cap-drop",    "ALL"};
    if (informazioni >= 0) {
        argomenti.insert(argomenti.end(), {"--info-fd", std::to_string(informazioni)});
    }
    // The system, read-only: the compiler, its headers, gdb, the libraries;
    // of /etc only what they read (the compiler's alternatives, the dynamic
    // linker's cache, gdb's settings), not the files of the machine's users.
    argomenti.insert(argomenti.end(), {"--ro-bind", "/usr", "/usr"});
    for (const char* sistema :
         {"/etc/alternatives", "/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d",
          "/etc/gdb", "/etc/passwd", "/etc/group", "/etc/localtime"}) {
        struct stat info {};
        // bwrap fails when the source of a bind does not exist, so the paths this system lacks are
        // skipped.
        if (stat(sistema, &info) == 0) {
            argomenti.insert(argomenti.end(), {"--ro-bind", sistema, sistema});
        }
    }
    for (const char* collegamento : {"/bin", "/sbin", "/lib", "/lib64", "/lib32"}) {
        struct stat info {};
        if (lstat(collegamento, &info) != 0) {
            continue;
        }
        // On a system with a merged /usr these are links: /bin pointing to usr/bin becomes
        // --symlink usr/bin /bin, which resolves inside the /usr bound above. A real folder is
        // bound instead.
        if (S_ISLNK(info.st_mode)) {
            char bersaglio[256] = {};
            // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
            const ssize_t n = readlink(collegamento, bersaglio, sizeof bersaglio - 1);
            if (n > 0) {
                argomenti.insert(argomenti.end(), {"--symlink", bersaglio, collegamento});
            }
        } else {
            argomenti.insert(argomenti.end(), {"--ro-bind", collegamento, collegamento});
        }
    }
    argomenti.insert(argomenti.end(), {"--proc", "/proc", "--dev", "/dev"});
    // --size applies to the next --tmpfs only, so it must stay directly before the one for /tmp.
    if (tmp > 0) {
        argomenti.insert(argomenti.end(), {"--size", std::to_string(tmp)});
    }
    argomenti.insert(argomenti.end(), {"--tmpfs", "/tmp"});
    for (const std::string& percorso : letture) {
        argomenti.insert(argomenti.end(), {"--ro-bind", percorso, percorso});
    }
    for (const std::string& percorso : nascoste) {
        struct stat info {};
        // A tmpfs can only be mounted on a folder, hence /dev/null over a regular file. The tmpfs
        // is remounted read-only so that it does not become a second place to write.
        if (lstat(percorso.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            argomenti.insert(argomenti.end(), {"--ro-bind", "/dev/null", percorso});
        } else {
            argomenti.insert(argomenti.end(), {"--tmpfs", percorso, "--remount-ro", percorso});
        }
    }
    // The sandbox's own root and /dev are tmpfs that bwrap makes: read-only
    // once made, so that /tmp, bounded, is the only place to write.
    argomenti.insert(argomenti.end(), {"--ro-bind", consegna, consegna, "--remount-ro", "/dev",
                                       "--remount-ro", "/", "--chdir", cartella, "--"});
    // The "--" just added ends bwrap's options, so whatever comando holds, dashes included, is
    // left to the program.
    argomenti.insert(argomenti.end(), comando.begin(), comando.end());
    return argomenti;
}

bool attendiSandbox(int lettura, double secondi) {
    // bwrap writes {"child-pid": N, ...} before the command starts; what a
    // process of the sandbox may write after it comes later.
    char testo[512] = {};
    // One read is enough, since bwrap has already returned and its text is waiting in the pipe.
    // The last byte stays zero, which the string searches below rely on.
    const ssize_t letti = read(lettura, testo, sizeof testo - 1);
    const char* chiave = letti > 0 ? std::strstr(testo, "\"child-pid\"") : nullptr;
    const char* due = chiave != nullptr ? std::strchr(chiave, ':') : nullptr;
    if (due == nullptr) {
        return true;  // no sandbox was made
    }
    // With {"child-pid": 4242, ...}, strtol starts after the colon, skips the space and stops at
    // the comma, giving 4242.
    const auto init = static_cast<pid_t>(std::strtol(due + 1, nullptr, 10));
    // The descriptor refers to one process even if its number is reused later, so the SIGKILL
    // below cannot hit a newcomer. It is opened before the namespace is checked for the same
    // reason.
    const int pidfd = init > 0 ? static_cast<int>(syscall(SYS_pidfd_open, init, 0)) : -1;
    if (pidfd < 0) {
        return true;  // ended and reaped
    }
    // A pid taken again since is not in the sandbox's PID namespace.
    const char* spazio = std::strstr(testo, "\"pid-namespace\"");
    const char* suoi = spazio != nullptr ? std::strchr(spazio, ':') : nullptr;
    struct stat suo {};
    // The inode of /proc/PID/ns/pid identifies the namespace, and bwrap reports the same number.
    // If they differ, or the entry is gone, the init has ended and there is nothing to wait for.
    const bool sandbox = suoi != nullptr &&
                         stat(("/proc/" + std::to_string(init) + "/ns/pid").c_str(), &suo) == 0 &&
                         suo.st_ino == std::strtoull(suoi + 1, nullptr, 10);
    // The pidfd is readable once the init has ended: the kernel ends the
    // other processes of its namespace before it.
    pollfd finito{pidfd, POLLIN, 0};
    const int attesa = static_cast<int>(secondi * 1000);
    // A poll that returns 0 (time over) or -1 (interrupted by a signal) both lead to the kill. A
    // second wait of the same length follows, so the call can last about twice secondi.
    bool tutti = !sandbox || poll(&finito, 1, attesa) > 0;
    if (!tutti) {
        syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
        tutti = poll(&finito, 1, attesa) > 0;
    }
    close(pidfd);
    return tutti;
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
        // TMPDIR may be relative, while this path also serves as mount point and working folder
        // inside the sandbox, where it must be absolute.
        cartella = std::filesystem::absolute(cartella, codice).lexically_normal().string();
    }
    Esecuzione prova;
    prova.argomenti = comandoIsolato(bwrap, {"/bin/true"}, cartella, cartella, {}, {},
                                     isolamentoConDimensione(bwrap) ? 1UL << 20 : 0);
    prova.errori = cartella + "/errori";
    prova.limiti.secondi = 30;
    prova.ambiente = ambientePulito(cartella, {});
    const int stato = eseguiLimitato(prova);
    std::ifstream file(prova.errori);
    std::getline(file, motivo);
    file.close();
    // rmdir removes only an empty folder, so the error file goes first.
    std::remove(prova.errori.c_str());
    rmdir(cartella.c_str());
    // bwrap may say nothing, for example when it could not start (-1) or ran out of time (124);
    // the status then stands in for its message.
    if (stato != 0 && motivo.empty()) {
        motivo = "bwrap ended with status " + std::to_string(stato);
    }
    return stato == 0;
}

bool isolamentoConDimensione(const std::string& bwrap) {
    const char* tmp = std::getenv("TMPDIR");
    std::string nome =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ListaVerifica-bwrap-XXXXXX";
    const int fd = mkstemp(nome.data());
    if (fd < 0) {
        return false;
    }
    // Only the name is needed: the run opens the file again as its standard output.
    close(fd);
    Esecuzione aiuto;
    aiuto.argomenti = {bwrap, "--help"};
    aiuto.uscita = nome;
    aiuto.limiti.secondi = 10;
    aiuto.ambiente = ambientePulito("/tmp", {});
    // The status is not looked at: a bwrap that cannot run leaves the file without "--size", and
    // the answer is false.
    eseguiLimitato(aiuto);
    std::ifstream file(nome);
    std::ostringstream testo;
    testo << file.rdbuf();
    std::remove(nome.c_str());
    return testo.str().find("--size") != std::string::npos;
}

namespace {

// nftw passes no argument of the caller's to its callback, so the target travels here. Being per
// thread, it lets walks in different threads run at once; it is null outside consumoCartella.
thread_local Consumo* inCartella = nullptr;

int contaVoce(const char*, const struct stat* info, int, FTW*) {
    ++inCartella->tmpFile;
    // st_blocks counts units of 512 bytes actually allocated, not the file's length: a one-byte
    // file holding 8 blocks adds 4096. Folders are counted as entries too, the starting one
    // included.
    inCartella->tmpByte += static_cast<unsigned long long>(info->st_blocks) * 512ULL;
    return 0;
}

}  // namespace

Processi processiOra() {
    Processi tutti;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return tutti;
    }
    const double tic = static_cast<double>(sysconf(_SC_CLK_TCK));
    const auto pagina = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    while (const dirent* voce = readdir(proc)) {
        char* fine = nullptr;
        const long pid = std::strtol(voce->d_name, &fine, 10);
        // Only names that are wholly a positive number are processes; "self" or "meminfo" stop
        // strtol early and are passed over.
        if (pid <= 0 || *fine != '\0') {
            continue;
        }
        char percorso[64];
        std::snprintf(percorso, sizeof percorso, "/proc/%ld/stat", pid);
        const int fd = open(percorso, O_RDONLY | O_CLOEXEC);
        // A process may end between the listing and the open or the read; it is then left out of
        // the snapshot.
        if (fd < 0) {
            continue;
        }
        char riga[1024];
        const ssize_t letti = read(fd, riga, sizeof riga - 1);
        close(fd);
        if (letti <= 0) {
            continue;
        }
        riga[letti] = '\0';
        // The name, in parentheses, may hold anything: the fields follow the last ')'.
        const char* chiusa = std::strrchr(riga, ')');
        // Checking the character after the parenthesis keeps chiusa + 2, which skips ") ", from
        // passing the end of the string.
        if (chiusa == nullptr || chiusa[1] == '\0') {
            continue;
        }
        // Field 3 (state) first: ppid is 4, utime 14 ... cstime 17, rss 24.
        std::istringstream campi(chiusa + 2);
        // Field n of the stat line is c[n - 3]: the parent is c[1], the four CPU times c[11] to
        // c[14], and the resident pages c[21], which is why 22 fields are required.
        std::vector<std::string> c;
        for (std::string campo; c.size() < 22 && campi >> campo;) {
            c.push_back(campo);
        }
        if (c.size() < 22) {
            continue;
        }
        ProcessoOra p;
        p.padre = static_cast<pid_t>(std::strtol(c[1].c_str(), nullptr, 10));
        for (std::size_t i = 11; i <= 14; ++i) {
            // The times are in clock ticks: at 100 a second, 250 ticks add 2.5 seconds.
            p.cpu += std::strtod(c[i].c_str(), nullptr) / tic;
        }
        p.memoria = std::strtoull(c[21].c_str(), nullptr, 10) * pagina;
        tutti[static_cast<pid_t>(pid)] = p;
    }
    closedir(proc);
    return tutti;
}

bool consumoDi(const Processi& tutti, pid_t radice, bool isolato, Consumo& consumo,
               std::vector<pid_t>& pids) {
    // Both outputs are cleared before the check, so a false return leaves them empty rather than
    // holding an earlier reading.
    consumo = Consumo();
    pids.clear();
    if (tutti.count(radice) == 0) {
        return false;
    }
    std::multimap<pid_t, pid_t> figli;
    for (const auto& [pid, p] : tutti) {
        figli.emplace(p.padre, pid);
    }
    // A process that left its parent (a daemon) is reaped by the sandbox's
    // init, which is radice's child: the tree holds every one.
    pids.push_back(radice);
    // The list grows while it is walked, hence an index and not an iterator, which push_back could
    // invalidate. If 100 started 101, and 101 started 102 and 103, the result is 100, 101, 102,
    // 103, parents before children.
    for (std::size_t i = 0; i < pids.size(); ++i) {
        const auto [da, a] = figli.equal_range(pids[i]);
        for (auto f = da; f != a; ++f) {
            pids.push_back(f->second);
        }
    }
    for (const pid_t pid : pids) {
        const ProcessoOra& p = tutti.at(pid);
        // Resident memory is summed per process, so pages shared by several are counted once for
        // each.
        consumo.memoria += p.memoria;
        consumo.cpu += p.cpu;
    }
    consumo.processi = pids.size();
    // The second entry is radice's first child, and the view through its root needs it to exist.
    // When any check below fails, the /tmp figures stay 0.
    if (isolato && pids.size() > 1) {
        // Until bwrap has made the sandbox, its child's root is this one's,
        // whose /tmp is not the sandbox's.
        const std::string radiceSandbox = "/proc/" + std::to_string(pids[1]) + "/root";
        struct stat qui {};
        struct stat la {};
        struct statvfs tmp {};
        if (stat("/", &qui) == 0 && stat(radiceSandbox.c_str(), &la) == 0 &&
            qui.st_dev != la.st_dev && statvfs((radiceSandbox + "/tmp").c_str(), &tmp) == 0) {
            // Used blocks times the fragment size: 256 blocks with 250 free, at 4096 bytes, give
            // 24576. The file count is likewise the inodes in use.
            consumo.tmpByte = static_cast<unsigned long long>(tmp.f_blocks - tmp.f_bfree) *
                              static_cast<unsigned long long>(tmp.f_frsize);
            consumo.tmpFile = static_cast<unsigned long long>(tmp.f_files - tmp.f_ffree);
        }
    }
    return true;
}

// Replaces only the two tmp figures, so it belongs after consumoDi, which resets the whole
// Consumo.
void consumoCartella(const std::string& cartella, Consumo& consumo) {
    consumo.tmpByte = 0;
    consumo.tmpFile = 0;
    inCartella = &consumo;
    // FTW_PHYS does not follow symbolic links, so a link cannot lead the count out of the folder
    // or round in a loop. At most 16 folders are held open at once.
    nftw(cartella.c_str(), contaVoce, 16, FTW_PHYS);
    inCartella = nullptr;
}
