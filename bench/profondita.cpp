// Measures the longest list that ribaltaRicorsivo can reverse within this
// process's stack limit (ulimit -s). Each try runs in a child process, which
// dies of a stack overflow when the recursion is too deep; the lengths are
// bisected down to the exact limit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "lista.h"

namespace {

// Whether a child process reverses a list of n nodes and exits normally.
bool riesce(long n) {
    const pid_t figlio = fork();
    if (figlio < 0) {
        std::perror("fork");
        _exit(2);
    }
    if (figlio == 0) {
        NodoLista* lista = nullptr;
        for (long i = 0; i < n; ++i) {
            InsTesta(lista, static_cast<int>(i % 1000));
        }
        ribaltaRicorsivo(lista);
        _exit(lista != nullptr && lista->valore == 0 ? 0 : 1);
    }
    int stato = 0;
    waitpid(figlio, &stato, 0);
    return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

}  // namespace

int main() {
    rlimit limite{};
    getrlimit(RLIMIT_STACK, &limite);
    if (limite.rlim_cur == RLIM_INFINITY) {
        std::puts("the stack is unlimited here: set a limit first, e.g. ulimit -s 8192");
        return 1;
    }
    long riuscita = 1;  // a length known to work
    long fallita = 2;   // a length known to fail, once found
    while (riesce(fallita)) {
        riuscita = fallita;
        fallita *= 2;
    }
    while (fallita - riuscita > 1) {
        const long mezzo = riuscita + (fallita - riuscita) / 2;
        (riesce(mezzo) ? riuscita : fallita) = mezzo;
    }
    const double kib = static_cast<double>(limite.rlim_cur) / 1024.0;
    std::printf(
        "stack limit %.0f KiB: ribaltaRicorsivo reverses up to %ld nodes (%.1f bytes of stack a "
        "node)\n",
        kib, riuscita, static_cast<double>(limite.rlim_cur) / static_cast<double>(riuscita));
    return 0;
}
