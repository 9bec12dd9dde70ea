/*
 * Records a signal in segnaleRicevuto for the code that polls it; once soloUscite is set, the
 * handler also removes the active temporary files and exits. SegnaliSospesi delays that handler
 * for as long as it lives.
 */
#include "segnali.h"

#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace tracciatore {

volatile std::sig_atomic_t soloUscite = 0;
Temporaneo temporanei[numeroTemporanei];
volatile std::sig_atomic_t temporaneoAttivo[numeroTemporanei] = {0, 0};
const int segnaliPresi[3] = {SIGINT, SIGTERM, SIGHUP};

namespace {

void riceviSegnale(int numero) {
    segnaleRicevuto = numero;
    if (soloUscite != 0) {
        for (std::size_t i = 0; i < numeroTemporanei; ++i) {
            // This flag vouches for the entry, so cartella and nome must be complete before it is
            // set.
            if (temporaneoAttivo[i] != 0) {
                unlinkat(temporanei[i].cartella, temporanei[i].nome, 0);
            }
        }
        // _exit runs no destructors and may be called from a handler; SIGINT, 2, gives 130.
        _exit(128 + numero);
    }
}

}  // namespace

void prendiSegnaliEFigli() {
    struct sigaction azione {};
    azione.sa_handler = riceviSegnale;
    sigemptyset(&azione.sa_mask);
    for (const int numero : segnaliPresi) {
        sigaction(numero, &azione, nullptr);
    }
#ifdef __linux__
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
}

comando::Figlio figlioDelTracciatore() {
    comando::Figlio figlio;
    figlio.chiSonoIo = "ListaTraccia";
    figlio.segnale = &segnaleRicevuto;
    figlio.subreaper = true;
    return figlio;
}

SegnaliSospesi::SegnaliSospesi() {
    sigset_t insieme;
    sigemptyset(&insieme);
    for (const int numero : segnaliPresi) {
        sigaddset(&insieme, numero);
    }
    // Saves the previous mask, so nested holds unblock only at the outermost.
    sigprocmask(SIG_BLOCK, &insieme, &prima);
}

SegnaliSospesi::~SegnaliSospesi() { sigprocmask(SIG_SETMASK, &prima, nullptr); }

}  // namespace tracciatore
