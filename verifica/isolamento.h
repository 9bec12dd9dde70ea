// Running code that someone else wrote: each run under limits of CPU time,
// memory, file size and processes, with a clean environment, in a folder of
// its own; and, for a teacher's run over many submissions, inside
// bubblewrap (bwrap): no network, nothing outside its scratch folder
// writable, so that nothing a submission does can reach another's files.
#ifndef LISTA_VERIFICA_ISOLAMENTO_H
#define LISTA_VERIFICA_ISOLAMENTO_H

#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

// The limits of one run. secondi is wall-clock time, after which the run and
// its process group are killed; the others are setrlimit's, each process's
// own, inherited by every process of the run (0: no limit, for secondi too).
// The hard CPU limit is a second above cpu, so that SIGXCPU, at cpu, is what
// ends a process that passes it.
struct Limiti {
    double secondi = 120;
    unsigned long cpu = 120;  // RLIMIT_CPU, seconds
    // RLIMIT_AS, bytes. 0 for a run of ListaVerifica itself: the sanitizers
    // of its checks reserve their shadow memory up front, far beyond any
    // limit of the address space, and its checks bound memory their own way.
    unsigned long memoria = 0;
    unsigned long file = 256UL << 20;  // RLIMIT_FSIZE, bytes
    // RLIMIT_NPROC: counted over every process of the user on the host, not
    // the run's alone, and not at all for root.
    unsigned long processi = 4096;
    unsigned long descrittori = 1024;  // RLIMIT_NOFILE
};

// How a program is run.
struct Esecuzione {
    std::vector<std::string> argomenti;  // the program (looked up on PATH) and its arguments
    std::string cartella;                // its working folder; empty: this one
    std::string uscita;                  // its standard output into this file; empty: /dev/null
    std::string errori;                  // its standard error into this file; empty: /dev/null
    Limiti limiti;
    std::vector<std::string> ambiente;  // its whole environment, NAME=VALUE
    // Given to the program as its descriptor 3; -1: none. Every other
    // descriptor but 0, 1 and 2 is closed before it starts.
    int descrittore = -1;
    // Given to the program as its descriptor 4; -1: none.
    int informazioni = -1;
    // Where the child's pid is written once it has started, for a watcher
    // of its processes (sorveglia); 0 again once it has ended.
    std::atomic<pid_t>* avviato = nullptr;
};

// The environment of a run: PATH, LANG and HOME and TMPDIR set to casa,
// and from this one only the variables named in tenere that are set.
std::vector<std::string> ambientePulito(const std::string& casa,
                                        const std::vector<std::string>& tenere);

// Runs it (comando::eseguiFiglio), its standard input /dev/null, and waits;
// returns its status as a shell gives it (128+N for signal N, 124 when the
// time ran out), or -1 when it could not start. A SIGINT, SIGTERM or SIGHUP
// caught since prendiSegnaliIsolamento kills the run and its process group
// at once, and eseguiLimitato returns 128 + that signal's number.
int eseguiLimitato(const Esecuzione& esecuzione);

// From now on SIGINT, SIGTERM and SIGHUP are noted rather than ending this
// program, so that it can stop what runs and remove its scratch folders.
void prendiSegnaliIsolamento();

// The signal noted, or 0.
int segnaleIsolamento();

// The command that runs comando inside bubblewrap (the program bwrap): every
// namespace unshared (no network), /usr, what the tools read of /etc and
// each of letture and consegna bound read-only, each of nascoste (inside
// letture) hidden: a folder under an empty tmpfs, a file as /dev/null, cartella the working folder,
// fresh /proc and /dev, and the sandbox killed with its parent. Nothing is
// writable but /tmp, a tmpfs of at most tmp bytes where bwrap can bound it
// (0: no bound). With informazioni (>= 0), bwrap writes what it knows of
// the sandbox (its init's pid) to that descriptor of its own.
std::vector<std::string> comandoIsolato(const std::string& bwrap,
                                        const std::vector<std::string>& comando,
                                        const std::string& consegna, const std::string& cartella,
                                        const std::vector<std::string>& letture,
                                        const std::vector<std::string>& nascoste = {},
                                        unsigned long long tmp = 0, int informazioni = -1);

// Once bwrap has returned (it may do so as soon as the command has ended,
// before the kernel has ended the rest of the sandbox): waits until the
// sandbox's init, and with it every process of the sandbox's PID namespace,
// has ended, killing them all after secondi. lettura is the read end, not
// blocking, of the pipe bwrap wrote its information to (comandoIsolato's
// informazioni). True when they have all ended.
bool attendiSandbox(int lettura, double secondi);

// True when this bwrap bounds the size of a tmpfs (--size, which older ones lack).
bool isolamentoConDimensione(const std::string& bwrap);

// What a run and every process it started use now, as the host sees them.
struct Consumo {
    std::size_t processi = 0;
    unsigned long long memoria = 0;  // resident, bytes
    double cpu = 0;                  // seconds, its children's included
    unsigned long long tmpByte = 0;  // in the sandbox's /tmp
    unsigned long long tmpFile = 0;
};

// A process of the host now: its parent, resident memory and CPU time (its
// own and its reaped children's), from /proc/PID/stat.
struct ProcessoOra {
    pid_t padre = 0;
    unsigned long long memoria = 0;
    double cpu = 0;
};
using Processi = std::map<pid_t, ProcessoOra>;

// Every process of the host, read once for all the runs being watched.
Processi processiOra();

// The processes of tutti descended from radice (the bwrap that
// eseguiLimitato started), what they use, and, with isolato, the sandbox's
// /tmp, seen through the root of its first process. pids gets every
// process, radice's first, so that they can be killed at once. False when
// radice is gone.
bool consumoDi(const Processi& tutti, pid_t radice, bool isolato, Consumo& consumo,
               std::vector<pid_t>& pids);

// The bytes and files under a folder (a run without the sandbox).
void consumoCartella(const std::string& cartella, Consumo& consumo);

// True when bwrap can make a sandbox here: it runs /bin/true in one, as
// comandoIsolato would. Otherwise false, with bwrap's message in motivo.
bool isolamentoFunziona(const std::string& bwrap, std::string& motivo);

#endif
