// Waiting for a child that runs in a process group of its own, under a time
// limit, and ending the group with it. POSIX; nothing here knows of the list.
#ifndef LISTA_COMANDO_PROCESSI_H
#define LISTA_COMANDO_PROCESSI_H

#include <sys/types.h>

#include <chrono>
#include <csignal>

namespace comando {

// Waits for figlio, the leader of a process group of its own (both parent
// and child have called setpgid), looking every intervallo. Returns, as
// timeout(1) and shells give them: its exit status, or 128 + N when signal N
// ended it; 124 when secondi (> 0; 0 or less: no limit) pass first; 128 +
// segnale as soon as segnale (set by a signal handler) is not 0; -1 when
// waitpid fails. Whatever way it ends, every process left in the group is
// sent SIGKILL; on 124 and 128 + segnale the leader is reaped after it.
int attendiGruppo(pid_t figlio, double secondi, std::chrono::microseconds intervallo,
                  const volatile std::sig_atomic_t& segnale);

}  // namespace comando

#endif
