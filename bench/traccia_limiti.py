#!/usr/bin/env python3
"""What ListaTraccia's runs cost when a program runs long: time, peak memory
and bytes a step.

  traccia_limiti.py [--json-only] LISTATRACCIA [ROUNDS [WORKDIR [PROGRAM...]]]

Traces five small programs (or those named), each ROUNDS times (default 3),
with --json and --html (--json only, with --json-only): two runaway
recursions stopped by --max-steps 6000 (one variable a frame, and three), a
loop that prints 2,000 lines, 2,000 InsTesta into one list, and 2,000 pushes
of a learner's own node type. Prints for each the median
wall time, the largest peak resident memory of the run's processes (the
launcher, the compiler, gdb and the program: what /usr/bin/time -v calls
"Maximum resident set size", here from getrusage of the children), the
JSON's bytes a step (mean and largest) and the page's bytes a step. Exits 77
when gdb cannot trace here."""

import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

PROGRAMMI = {
    # A recursion that forgot its base case: one variable a frame.
    "ricorsione": ("""#include "lista.h"
int lunghezza(NodoLista* lista) {
    return 1 + lunghezza(lista);
}
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    return lunghezza(lista);
}
""", ("--max-steps", "6000", "--timeout", "60")),
    # Three variables a frame, one node reached from the outermost frame.
    "ricorsione3": ("""#include "lista.h"
int giu(NodoLista*& lista, int n) {
    int doppio = n * 2;
    return giu(lista, n + 1) + doppio;
}
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    return giu(lista, 0);
}
""", ("--max-steps", "6000", "--timeout", "60")),
    "stampa": ("""#include <cstdio>
int main() {
    for (int i = 0; i < 2000; ++i) {
        std::printf("line %d of the loop that prints\\n", i);
    }
    return 0;
}
""", ("--max-steps", "100000", "--timeout", "120")),
    "inserimenti": ("""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    InitLista(lista);
    for (int i = 0; i < 2000; ++i) {
        InsTesta(lista, i);
    }
    return 0;
}
""", ("--max-steps", "100000", "--timeout", "300")),
    "nodi_propri": ("""struct Nodo {
    int val;
    Nodo* next;
};
void push(Nodo*& head, int v) {
    head = new Nodo{v, head};
}
int main() {
    Nodo* head = nullptr;
    for (int i = 0; i < 2000; ++i) {
        push(head, i);
    }
    return 0;
}
""", ("--max-steps", "100000", "--timeout", "300")),
}


def una_volta(programma, sorgente, opzioni, cartella):
    """(seconds, peak KiB, steps, JSON bytes of each step, page bytes) of one run,
    in a process of its own so that the peak is this run's alone."""
    figlio = [sys.executable, __file__, "--una", programma, sorgente, cartella] + list(opzioni)
    esito = subprocess.run(figlio, capture_output=True, text=True, timeout=900, check=False)
    if esito.returncode == 77:
        print(esito.stdout.strip())
        sys.exit(77)
    if esito.returncode != 0:
        sys.exit("the run failed: %s" % esito.stderr[-2000:])
    return json.loads(esito.stdout)


def corsa(programma, sorgente, cartella, opzioni):
    """Run in the child: traces sorgente and prints what una_volta returns."""
    traccia = os.path.join(cartella, "traccia.jsonl")
    pagina = os.path.join(cartella, "pagina.html")
    ambiente = dict(os.environ, TMPDIR=cartella)
    uscite = ["--json", traccia, "--html", pagina]
    if opzioni and opzioni[0] == "--json-only":
        opzioni, uscite = opzioni[1:], ["--json", traccia]
        open(pagina, "wb").close()
    inizio = time.monotonic()
    # Run where the source is, as a learner would: its name is short.
    esito = subprocess.run([programma] + uscite + opzioni +
                           [os.path.basename(sorgente)], env=ambiente, cwd=cartella,
                           capture_output=True, text=True, timeout=900, check=False)
    secondi = time.monotonic() - inizio
    if esito.returncode not in (0, 124):
        if "ptrace" in esito.stderr or "gdb not found" in esito.stderr:
            print("skipped: " + esito.stderr.strip())
            sys.exit(77)
        sys.exit("the trace failed (%d): %s" % (esito.returncode, esito.stderr[-2000:]))
    picco = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    with open(traccia, "rb") as f:
        righe = [len(r) for r in f][1:-1]
    print(json.dumps([secondi, picco, len(righe), righe, os.path.getsize(pagina)]))


def main():
    argomenti = sys.argv[1:]
    solo_json = argomenti[:1] == ["--json-only"]
    if solo_json:
        argomenti = argomenti[1:]
    programma = os.path.abspath(argomenti[0])
    giri = int(argomenti[1]) if len(argomenti) > 1 else 3
    cartella = os.path.abspath(argomenti[2] if len(argomenti) > 2 else tempfile.mkdtemp())
    scelti = argomenti[3:] or list(PROGRAMMI)
    os.makedirs(cartella, exist_ok=True)
    print("%-12s %7s %6s %6s %8s %8s %8s" % ("program", "steps", "s", "MB", "JSON/st",
                                             "max/st", "page/st"))
    for nome in scelti:
        testo, opzioni = PROGRAMMI[nome]
        if solo_json:
            opzioni = ("--json-only",) + opzioni
        sorgente = os.path.join(cartella, nome + ".cpp")
        with open(sorgente, "w", encoding="utf-8") as f:
            f.write(testo)
        misure = [una_volta(programma, sorgente, opzioni, cartella) for _ in range(giri)]
        secondi = statistics.median(m[0] for m in misure)
        picco = max(m[1] for m in misure)
        passi, righe, pagina = misure[0][2], misure[0][3], misure[0][4]
        print("%-12s %7d %6.2f %6.0f %8.0f %8d %8.0f" % (
            nome, passi, secondi, picco / 1024, sum(righe) / passi, max(righe),
            pagina / passi))


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--una":
        corsa(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        main()
