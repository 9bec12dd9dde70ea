#include "processi.h"

#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace comando {

int attendiGruppo(pid_t figlio, double secondi, std::chrono::microseconds intervallo,
                  const volatile std::sig_atomic_t& segnale) {
    const auto inizio = std::chrono::steady_clock::now();
    int stato = 0;
    while (true) {
        const pid_t fatto = waitpid(figlio, &stato, WNOHANG);
        if (fatto == figlio) {
            break;
        }
        if (fatto < 0 && errno != EINTR) {
            return -1;
        }
        const bool scaduto = secondi > 0 && std::chrono::steady_clock::now() - inizio >
                                                std::chrono::duration<double>(secondi);
        if (segnale != 0 || scaduto) {
            kill(-figlio, SIGKILL);
            waitpid(figlio, &stato, 0);
            return segnale != 0 ? 128 + segnale : 124;
        }
        std::this_thread::sleep_for(intervallo);
    }
    // What it left behind in its group (a process it forked, where
    // RLIMIT_NPROC does not hold, as for root) ends with it.
    kill(-figlio, SIGKILL);
    if (WIFEXITED(stato)) {
        return WEXITSTATUS(stato);
    }
    return WIFSIGNALED(stato) ? 128 + WTERMSIG(stato) : -1;
}

}  // namespace comando
