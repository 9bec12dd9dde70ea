#!/usr/bin/env python3
"""The tests of how ListaTraccia runs a program: the time limit, signals, and
which lines are traced. Each case is a table of small programs, each traced
and checked on its JSON trace.

  prova_corsa.py LISTATRACCIA WORKDIR CASE

Exits 0 when the case passes, 1 when it fails, 77 when gdb is missing or may
not trace here (then it says why)."""

import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from prova_traccia import Fallito, passi, puo_tracciare, traccia, verifica  # noqa: E402

# --- the time limit -------------------------------------------------------------

# Programs that --timeout must stop, whatever they do with SIGINT.
TEMPO = [
    ("blocca.cpp", r"""#include <signal.h>
int main() {
    sigset_t tutti;
    sigfillset(&tutti);
    sigprocmask(SIG_BLOCK, &tutti, nullptr);
    long giri = 0;
    while (giri >= 0) {
        ++giri;
    }
    return 0;
}
"""),
    ("ignora.cpp", r"""#include <signal.h>
#include <unistd.h>
int main() {
    signal(SIGINT, SIG_IGN);
    for (;;) {
        pause();
    }
}
"""),
    ("gestisce.cpp", r"""#include <signal.h>
#include <unistd.h>
volatile sig_atomic_t presi = 0;
void prendi(int) { presi = presi + 1; }
int main() {
    signal(SIGINT, prendi);
    long giri = 0;
    while (giri >= 0) {
        giri = giri + presi;
        ++giri;
    }
    return 0;
}
"""),
]


def caso_tempo(t):
    """--timeout ends the trace with "tempo" and 124 every time: a program
    that blocks SIGINT, one that ignores it while blocked in pause(), one
    that handles it, each run many times with a short limit while busy
    processes load the machine, so that a race between the limit and the
    program would show."""
    carico = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
              for _ in range(3)]
    try:
        for giro in range(6):
            for nome, testo in TEMPO:
                stato, _, errori, record, _ = t(nome, testo, opzioni=(
                    "--timeout", "0.3", "--max-steps", "100000000"))
                chi = "%s, run %d" % (nome, giro + 1)
                verifica(stato == 124, "%s: status %d: %s" % (chi, stato, errori))
                verifica(record and record[-1].get("fine") == "tempo" and
                         record[-1].get("stato") == 124 and record[-1].get("segnale") is None,
                         "%s: last record %s" % (chi, record[-1] if record else None))
                verifica(record[-1]["file"] in (nome, None), "%s: where %s" % (chi, record[-1]))
    finally:
        for p in carico:
            p.kill()
            p.wait()


# --- signals -------------------------------------------------------------------------

# (file, source, status, fine, signal, its line or None, output): a signal the
# program handles, ignores or blocks reaches it as without the tracer, and the
# run goes on; one that ends it ends the trace with 128 + N.
SEGNALI = [
    ("gestisce.cpp", r"""#include <signal.h>
#include <stdio.h>
volatile sig_atomic_t preso = 0;
void prendi(int) { preso = 1; }
int main() {
    signal(SIGUSR1, prendi);
    raise(SIGUSR1);
    printf("preso %d\n", (int)preso);
    return 5;
}
""", 5, "uscito", None, None, "preso 1\n"),
    ("tubo.cpp", r"""#include <signal.h>
#include <stdio.h>
#include <unistd.h>
int main() {
    signal(SIGPIPE, SIG_IGN);
    int estremi[2];
    if (pipe(estremi) != 0) return 1;
    close(estremi[0]);
    long scritti = write(estremi[1], "x", 1);
    printf("%ld\n", scritti);
    return 6;
}
""", 6, "uscito", None, None, "-1\n"),
    ("bloccato.cpp", r"""#include <signal.h>
#include <stdio.h>
int main() {
    sigset_t usr;
    sigemptyset(&usr);
    sigaddset(&usr, SIGUSR2);
    sigprocmask(SIG_BLOCK, &usr, nullptr);
    raise(SIGUSR2);
    sigset_t attesi;
    sigpending(&attesi);
    printf("%d\n", sigismember(&attesi, SIGUSR2));
    return 7;
}
""", 7, "uscito", None, None, "1\n"),
    ("sveglia.cpp", r"""#include <unistd.h>
int main() {
    alarm(1);
    pause();
    return 0;
}
""", 142, "segnale", "SIGALRM", 4, ""),
    ("ucciso.cpp", r"""#include <signal.h>
int main() {
    int n = 1;
    raise(SIGKILL);
    return n;
}
""", 137, "segnale", "SIGKILL", 4, ""),
    ("nullo.cpp", r"""int main() {
    int* p = nullptr;
    int n = 2;
    *p = n;
    return 0;
}
""", 139, "segnale", "SIGSEGV", 4, ""),
    ("interrompe.cpp", r"""#include <signal.h>
int main() {
    int n = 3;
    raise(SIGINT);
    return n;
}
""", 130, "segnale", "SIGINT", 4, ""),
]


def caso_segnali(t):
    for nome, testo, stato_atteso, fine, segnale, riga, uscita in SEGNALI:
        stato, stdout, errori, record, _ = t(nome, testo)
        verifica(stato == stato_atteso, "%s: status %d, not %d: %s" % (nome, stato, stato_atteso,
                                                                      errori))
        ultimo = record[-1] if record else {}
        verifica((ultimo.get("fine"), ultimo.get("stato"), ultimo.get("segnale")) ==
                 (fine, stato_atteso, segnale), "%s: last record %s" % (nome, ultimo))
        if riga is not None:
            verifica((ultimo["file"], ultimo["riga"]) == (nome, riga),
                     "%s: where %s" % (nome, ultimo))
        verifica(stdout == uscita and ultimo["uscita"] == uscita,
                 "%s: output %r, recorded %r" % (nome, stdout, ultimo.get("uscita")))


CASI = {
    "tempo": caso_tempo,
    "segnali": caso_segnali,
}


def main():
    programma, lavoro, nome = sys.argv[1], sys.argv[2], sys.argv[3]
    cartella = os.path.join(lavoro, nome)
    shutil.rmtree(cartella, ignore_errors=True)
    motivo = puo_tracciare(programma, cartella)
    if motivo is not None:
        print("ListaTraccia.%s skipped: %s" % (nome, motivo))
        return 77

    def t(file, testo, opzioni=(), ingresso=None, dopo=()):
        return traccia(programma, cartella, file, testo, opzioni, ingresso, dopo)

    t.programma = programma
    t.cartella = cartella
    try:
        CASI[nome](t)
    except Fallito as e:
        print("ListaTraccia.%s FAILED: %s" % (nome, e))
        return 1
    print("ListaTraccia.%s passed" % nome)
    return 0


if __name__ == "__main__":
    sys.exit(main())
