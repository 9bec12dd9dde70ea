// Starting a child process and waiting for it, the one way the programs do:
// its standard descriptors handed over or opened on files, its environment,
// its limits and its working folder set, in a process group of its own,
// under a time limit, and ended with everything left in its group. POSIX;
// nothing here knows of the list.
#ifndef LISTA_COMANDO_PROCESSI_H
#define LISTA_COMANDO_PROCESSI_H

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace comando {

// One descriptor of the child: verso is its number there. With file not
// empty, the file is opened for it (read when verso is 0, otherwise written:
// created with mode 0600 and truncated); otherwise da, a descriptor of the
// parent's, is handed over.
struct Redirezione {
    int verso = 0;
    int da = -1;
    std::string file;
};

// A limit of setrlimit's, set in the child in the order given (the last
// ones before exec: an address space limit is best last).
struct Limite {
    int risorsa = 0;
    rlim_t morbido = 0;
    rlim_t duro = 0;
};

// A child to run, and how.
struct Figlio {
    // The program, looked up along PATH when it names no folder, and its
    // arguments.
    std::vector<std::string> argomenti;
    std::string cartella;                  // its working folder; empty: this one
    std::vector<Redirezione> redirezioni;  // the descriptors it does not inherit
    // NAME=VALUE: its whole environment when soloAmbiente, otherwise
    // variables set in a copy of this one.
    std::vector<std::string> ambiente;
    bool soloAmbiente = false;
    std::vector<Limite> limiti;
    // Its addresses, its stack's among them, are not randomised
    // (ADDR_NO_RANDOMIZE), so that a run goes as deep into the stack as
    // another with the same arguments and environment.
    bool indirizziFissi = false;
    // Every descriptor above 2 that is not one of redirezioni is closed in
    // the child.
    bool chiudiAltri = false;
    double secondi = 0;                          // > 0: it and its group are killed after that long
    std::chrono::microseconds intervallo{5000};  // how often the wait looks
    // A flag set by the caller's signal handler: once it is not 0 the run is
    // ended at once. Null: none.
    const volatile std::sig_atomic_t* segnale = nullptr;
    // The caller is the subreaper of what it runs (prctl's
    // PR_SET_CHILD_SUBREAPER), so that a process of the group whose parent
    // ends comes back to it: ending the group then also reaps every process
    // that comes back, and a group whose leader ends by itself is left alone.
    // Otherwise what is left in the group when its leader ends is killed.
    bool subreaper = false;
    // Where the child's pid is written once it has started, for a watcher
    // of its processes in another thread; 0 again once it has ended.
    std::atomic<pid_t>* avviato = nullptr;
    // The child's message when the program cannot be run begins with this
    // name ("ListaTraccia: cannot run gdb: ..."); empty: no message.
    std::string chiSonoIo;
};

// The signal, SIGINT, SIGTERM or SIGHUP, that reached the program since
// prendiSegnali, or 0: a flag for Figlio::segnale.
extern volatile std::sig_atomic_t segnaleRicevuto;

// From now on SIGINT, SIGTERM and SIGHUP are noted in segnaleRicevuto
// rather than ending the program, so that it can stop what runs and remove
// what it made.
void prendiSegnali();

enum class Fine { finito, scaduto, interrotto, nonPartito };

// How a run ended. stato is, as timeout(1) and shells give it: finito, its
// exit status, or 128 + N when signal N ended it (127 when the program
// could not be run); scaduto, 124; interrotto, 128 + the caller's signal;
// nonPartito (it could not be started, or waited for), -1.
struct EsitoFiglio {
    Fine fine = Fine::nonPartito;
    int stato = -1;
};

// Runs figlio in a process group of its own and waits for it. Unless it is
// finito, the whole group has been killed and its leader reaped.
EsitoFiglio eseguiFiglio(const Figlio& figlio);

// The wait of eseguiFiglio, for a child started otherwise: waits for
// figlio, the leader of a process group of its own (both parent and child
// have called setpgid), looking every intervallo. Returns EsitoFiglio's
// stato: its exit status, or 128 + N when signal N ended it; 124 when
// secondi (> 0; 0 or less: no limit) pass first; 128 + segnale as soon as
// segnale (set by a signal handler) is not 0; -1 when waitpid fails.
// Whatever way it ends, every process left in the group is sent SIGKILL; on
// 124 and 128 + segnale the leader is reaped after it.
int attendiGruppo(pid_t figlio, double secondi, std::chrono::microseconds intervallo,
                  const volatile std::sig_atomic_t& segnale);

}  // namespace comando

#endif
