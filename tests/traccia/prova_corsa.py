#!/usr/bin/env python3
"""The tests of how ListaTraccia runs a program: the time limit, signals, and
which lines are traced. Each case is a table of small programs, each traced
and checked on its JSON trace.

  prova_corsa.py LISTATRACCIA WORKDIR CASE

Exits 0 when the case passes, 1 when it fails, 77 when gdb is missing or may
not trace here (then it says why)."""

import json
import os
import pty
import resource
import select
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from prova_traccia import (  # noqa: E402
    LIBRERIA, contratto, esegui_caso, passi, prova, puo_tracciare, valore, verifica)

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
    ("sveglie.cpp", r"""#include <signal.h>
#include <sys/time.h>
volatile sig_atomic_t colpi = 0;
void conta(int) { colpi = colpi + 1; }
int main() {
    signal(SIGALRM, conta);
    itimerval ogni = {{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &ogni, nullptr);
    long giri = 0;
    while (giri >= 0) {
        giri = giri + 1;
    }
    return 0;
}
"""),
]


def caso_tempo(t):
    """--timeout ends the trace with "tempo" and 124 every time: a program
    that blocks SIGINT, one that ignores it while blocked in pause(), one
    that handles it, one that a signal reaches every millisecond, each run
    many times with a short limit while busy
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


# (file, source, status, fine, signal, what it writes after the Ctrl-C)
TERMINALE = [
    ("lascia.cpp", r"""#include <cstdio>
int main() {
    std::printf("pronto\n");
    long giri = 0;
    while (giri >= 0) {
        ++giri;
    }
    return 0;
}
""", 130, "segnale", "SIGINT", ""),
    ("prende.cpp", r"""#include <csignal>
#include <cstdio>
volatile std::sig_atomic_t fermo = 0;
void ferma(int) { fermo = 1; }
int main() {
    std::signal(SIGINT, ferma);
    std::printf("pronto\n");
    while (fermo == 0) {
    }
    std::printf("fermato\n");
    return 9;
}
""", 9, "uscito", None, "fermato\n"),
]


def al_terminale(t, nome, testo):
    """Traces nome on a terminal of its own, with a Ctrl-C there once the
    program has written "pronto": (status, the records)."""
    scrivi(t.cartella, {nome: testo})
    json_file = os.path.join(t.cartella, "terminale.jsonl")
    if os.path.exists(json_file):
        os.remove(json_file)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(t.cartella)
        os.execv(t.programma, [t.programma, "--json", "terminale.jsonl", "--timeout", "120",
                               "--max-steps", "100000000", nome])
    letto = b""
    interrotto = False
    try:
        while True:
            pronti, _, _ = select.select([fd], [], [], 60)
            if not pronti:
                break  # the test's own timeout ends it otherwise
            try:
                pezzo = os.read(fd, 4096)
            except OSError:
                break  # the tracer has ended
            if not pezzo:
                break
            letto += pezzo
            if not interrotto and b"pronto" in letto:
                os.write(fd, b"\x03")
                interrotto = True
    finally:
        _, stato = os.waitpid(pid, 0)
        os.close(fd)
    verifica(interrotto, "%s: it never wrote pronto: %r" % (nome, letto))
    record = []
    if os.path.exists(json_file):
        with open(json_file, encoding="utf-8") as f:
            record = [json.loads(r) for r in f]
    return os.waitstatus_to_exitcode(stato), record


def caso_terminale(t):
    """A Ctrl-C at the terminal reaches the program: it ends one that does
    not handle SIGINT (130, as a shell reports it), and one that handles it
    goes on to its end."""
    for nome, testo, stato_atteso, fine, segnale, dopo in TERMINALE:
        stato, record = al_terminale(t, nome, testo)
        verifica(stato == stato_atteso, "%s: status %d" % (nome, stato))
        ultimo = record[-1] if record else {}
        verifica((ultimo.get("fine"), ultimo.get("segnale")) == (fine, segnale),
                 "%s: last record %s" % (nome, ultimo))
        verifica(ultimo["uscita"] == "pronto\n" + dopo, "%s: output %r" % (nome, ultimo["uscita"]))


# --- which lines are traced ------------------------------------------------------------

PILA_H = r"""#pragma once
#include "lista.h"
class Pila {
public:
    NodoLista* testa = nullptr;
    void metti(int v) {
        InsTesta(testa, v);
    }
    int quanti() const;
};
template <typename T> T doppio(T x) {
    return x + x;
}
"""

PILA_CPP = r"""#include "pila.h"
int Pila::quanti() const {
    int n = 0;
    for (NodoLista* p = testa; p != nullptr; p = p->succ) {
        ++n;
    }
    return n;
}
int main() {
    Pila p;
    p.metti(1);
    p.metti(2);
    auto moltiplica = [&](int k) {
        p.testa->valore = p.testa->valore * k;
        return k;
    };
    moltiplica(3);
    return doppio(p.quanti());
}
"""

# A program of the learner's under names the library's could be taken for,
# or that gdb's linespecs cannot take.
NOMI = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    InsTesta(lista, 3);
    return lista->valore;
}
"""


def scrivi(cartella, file):
    for nome, testo in file.items():
        percorso = os.path.join(cartella, nome)
        os.makedirs(os.path.dirname(percorso), exist_ok=True)
        with open(percorso, "w", encoding="utf-8") as f:
            f.write(testo)


# The lambda's captures are read on its opening line, in the middle of line 4.
CATTURA = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    auto aggiungi = [&lista](int v) {
        lista = new NodoLista{v, lista};
    };
    aggiungi(4);
    return lista->valore;
}
"""

# A learner's own node type beside the library's: only the library's is a node.
NODO_PROPRIO = r"""#include "lista.h"
struct Nodo { int val; Nodo* next; };
int main() {
    Nodo* n = new Nodo{1, nullptr};
    NodoLista* lista = nullptr;
    InsTesta(lista, 2);
    delete n;
    return lista->valore;
}
"""


def caso_sorgenti(t):
    """Every line of the learner's code is traced: member functions in a
    header of theirs, a lambda (where changing a node is a step), a template
    instance; and the library's file is told by where it is, not its name."""
    scrivi(t.cartella, {"pila.h": PILA_H})
    stato, _, errori, record, _ = t("pila.cpp", PILA_CPP)
    verifica(stato == 4, "status %d: %s" % (stato, errori))
    verifica(list(record[0]["sorgenti"]) == ["pila.cpp", "pila.h", LIBRERIA],
             "sources: %s" % list(record[0]["sorgenti"]))
    dove = [(p["file"], p["riga"], p["funzione"]) for p in passi(record)]
    for atteso in (("pila.h", 7, "Pila::metti"), ("pila.cpp", 3, "Pila::quanti"),
                   ("pila.h", 12, "doppio<int>"), ("pila.cpp", 14, None), ("pila.cpp", 15, None)):
        verifica(any(d[:2] == atteso[:2] and (atteso[2] is None or d[2] == atteso[2])
                     for d in dove), "a step at %s: %s" % (atteso, dove))
    lambda_ = [p for p in passi(record) if p["file"] == "pila.cpp" and p["riga"] == 15]
    verifica(lambda_ and [valore(n) for n in lambda_[0]["nodi"]] == [1, 6],
             "the node changed inside the lambda: %s" % (lambda_[:1]))
    verifica(all(1 <= p["riga"] <= len(record[0]["sorgenti"][p["file"]]) for p in passi(record)),
             "every line within its file")
    stato, _, errori, record, _ = t("cattura.cpp", CATTURA)
    verifica(stato == 4, "cattura.cpp: status %d: %s" % (stato, errori))
    dentro = [(p["evento"], p["riga"], len(p["nodi"])) for p in passi(record)
              if p["funzione"].endswith("operator()")]  # clang++: main::$_0::operator()
    verifica(dentro == [("chiamata", 4, 0), ("riga", 5, 0), ("riga", 6, 1)],
             "the lambda's lines, never back at its captures' line: %s" % dentro)
    for nome in ("lista.cpp", "libreria/lista.cpp", "a:b.cpp", "dir with spaces/x.cpp"):
        scrivi(t.cartella, {nome: NOMI})
        stato, _, errori, record, _ = t(nome, NOMI)
        verifica(stato == 3, "%s: status %d: %s" % (nome, stato, errori))
        sorgenti = list(record[0]["sorgenti"])
        verifica(sorgenti[0] == nome and len(sorgenti) == 2, "%s: sources %s" % (nome, sorgenti))
        verifica(record[0]["libreria"] == [sorgenti[1]] and sorgenti[1] != nome,
                 "%s: the library's file %s" % (nome, record[0]["libreria"]))
        main = [(p["evento"], p["riga"]) for p in passi(record) if p["file"] == nome]
        verifica(main[:3] == [("chiamata", 2), ("riga", 4), ("ritorno", 4)] and
                 ("riga", 6) in main, "%s: main's steps %s" % (nome, main))
        libreria = [p for p in passi(record) if p["file"] == sorgenti[1]]
        verifica([p["funzione"] for p in libreria if p["evento"] == "chiamata"] ==
                 ["InitLista", "InsTesta"], "%s: the library's steps" % nome)
    # gdb looks for the library's source, built with relative paths, in the
    # current folder too: a learner's lista.cpp is never taken for it (each
    # in a folder of its own, with no libreria/lista.cpp of the cases above).
    base = t.cartella
    for i, nome in enumerate(("lista.cpp", "a:b.cpp")):
        t.cartella = os.path.join(base, "proprio-%d" % i)
        os.makedirs(t.cartella)
        scrivi(t.cartella, {nome: NODO_PROPRIO})
        stato, _, errori, record, _ = t(nome, NODO_PROPRIO)
        verifica(stato == 2 and record[0]["libreria"] == [LIBRERIA],
                 "%s with its own Nodo: status %d: %s" % (nome, stato, errori[-2000:]))
        nodi = [(n["tipo"], n["campi"][0]["valore"], n["allocato"])
                for n in passi(record)[-1]["nodi"]]
        verifica(nodi == [("Nodo", "1", {"file": nome, "riga": 4}),
                          ("NodoLista", "2", {"file": LIBRERIA, "riga": 5})],
                 "%s: the learner's Nodo in the learner's file, the library's node in "
                 "the library's: %s" % (nome, nodi))
    t.cartella = base


# --- what a step carries ----------------------------------------------------------------

USCITE = r"""#include <cstdio>
int main() {
    std::printf("uno\n");
    std::fprintf(stderr, "due\n");
    std::printf("tre\n");
    std::fprintf(stderr, "quattro\n");
    return 0;
}
"""

# A runaway recursion: a node that only a frame deep inside the stack
# reaches, and the stack deeper at every call.
PROFONDA = r"""#include "lista.h"
int giu(NodoLista* lista, int n) {
    NodoLista* mio = nullptr;
    if (n == 20) {
        InsTesta(mio, 7);
    }
    return giu(lista, n + 1) + 1;
}
int main() {
    NodoLista* lista;
    InitLista(lista);
    InsTesta(lista, 1);
    return giu(lista, 0);
}
"""


# A reference, deep inside, to a local of a frame that the steps leave out.
RIFERITA = r"""#include "lista.h"
int g(NodoLista*& r, int n) {
    if (n > 0) {
        return g(r, n - 1) + 1;
    }
    return r->valore;
}
int f(int n) {
    NodoLista* mio = nullptr;
    if (n > 0) {
        return f(n - 1);
    }
    InsTesta(mio, 5);
    return g(mio, 45);
}
int main() {
    return f(30);
}
"""


def caso_flussi(t):
    """Each step carries only what the program wrote on stdout (uscita) and
    stderr (errori) since the step before, both passed through to the
    tracer's; the last record has the whole of each."""
    stato, stdout, stderr, record, _ = t("uscite.cpp", USCITE)
    verifica(stato == 0, "status %d: %s" % (stato, stderr))
    contratto(record, "uscite.cpp")
    scritto = [(p["riga"], p.get("uscita"), p.get("errori")) for p in passi(record)
               if "uscita" in p or "errori" in p]
    verifica(scritto == [(4, "uno\n", None), (5, None, "due\n"), (6, "tre\n", None),
                         (7, None, "quattro\n")], "what each step carries: %s" % scritto)
    verifica((record[-1]["uscita"], record[-1]["errori"]) == ("uno\ntre\n", "due\nquattro\n"),
             "the last record: %s" % record[-1])
    verifica(stdout == "uno\ntre\n" and "due\nquattro\n" in stderr,
             "passed through: %r %r" % (stdout, stderr))


def caso_profonda(t):
    """A runaway recursion: a deep stack is written as its 10 innermost
    frames, {"omesse": K} and its 4 outermost, so that a step stays as
    large at any depth and memory stays bounded; a node that only a frame
    left out reaches is still reachable."""
    stato, _, errori, record, _ = t("profonda.cpp", PROFONDA,
                                    opzioni=("--max-steps", "6000", "--timeout", "300"))
    verifica(stato == 124 and record[-1]["fine"] == "passi", "status %d: %s" % (stato, errori))
    contratto(record, "profonda.cpp")
    profondita = []
    for p in passi(record):
        omesse = [c["omesse"] for c in p["pila"] if "omesse" in c]
        profondita.append(len(p["pila"]) - len(omesse) + sum(omesse))
    chiamate = [d for p, d in zip(passi(record), profondita)
                if p["evento"] == "chiamata" and p["funzione"] == "giu"]
    verifica(chiamate == list(range(2, len(chiamate) + 2)), "one frame deeper at each call")
    verifica(chiamate[-1] > 1000, "deep: %d frames" % chiamate[-1])
    ultimo = passi(record)[-1]
    verifica([(valore(n), n["stato"]) for n in ultimo["nodi"]] ==
             [(1, "raggiungibile"), (7, "raggiungibile")],
             "nodes reached from frames left out: %s" % ultimo["nodi"])
    verifica(ultimo["pila"][10]["omesse"] == profondita[-1] - 14, "10 + K + 4 frames")
    # Less the nodes that changed at the step, written only then.
    with open(os.path.join(t.cartella, "traccia.jsonl"), "rb") as f:
        righe = [len(r) - len(json.dumps(json.loads(r).get("nodi", []), ensure_ascii=False,
                                         separators=(",", ":")))
                 for r in f][1:-1]
    primo_profondo = next(i for i, d in enumerate(profondita) if d > 14)
    verifica(max(righe) <= righe[primo_profondo] + 200,
             "a step is as large at any depth: %d bytes at most, %d at 15 frames"
             % (max(righe), righe[primo_profondo]))
    picco = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss  # KiB
    verifica(picco < 1024 * 1024, "memory bounded: %d KiB at the peak" % picco)
    stato, _, errori, record, _ = t("riferita.cpp", RIFERITA)
    verifica(stato == 50, "riferita.cpp: status %d: %s" % (stato, errori))
    contratto(record, "riferita.cpp")
    fondo = [p for p in passi(record) if p["funzione"] == "g" and p["riga"] == 6]
    verifica(fondo and "omesse" in fondo[0]["pila"][10], "the deepest step leaves frames out")
    r = fondo[0]["pila"][0]["variabili"][0]
    verifica((r["nome"], r.get("rif"), r.get("punta")) ==
             ("r", {"funzione": "f", "nome": "mio"}, 1),
             "a reference to a local of a frame left out: %s" % r)


CASI = {
    "terminale": caso_terminale,
    "flussi": caso_flussi,
    "profonda": caso_profonda,
    "sorgenti": caso_sorgenti,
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

    return esegui_caso(CASI, nome, prova(programma, cartella))


if __name__ == "__main__":
    sys.exit(main())
