#!/usr/bin/env python3
"""The cost of a long trace's page: time, memory and bytes a step.

  traccia_pagina.py [--own] LISTATRACCIA [INSERTIONS [WORKDIR [OPTION...]]]

Traces a program that makes a list of INSERTIONS nodes (default 2000) with
InsTesta (with --own, of a node type of its own, pushed at the front), with
the default limits, twice: with --json only (gdb and the recording) and
with --html only (the same, then the trace read a line at a time and drawn),
and any OPTIONs given to ListaTraccia (as --timeout 300
--max-steps 100000, for the whole run past the default limits). Prints for
each the wall time and the peak memory of the whole process tree
(ListaTraccia, gdb and the program, sampled every 20 ms), and the page's bytes
a step. Exits 77 when gdb cannot trace here."""

import json
import os
import subprocess
import sys
import tempfile
import time

PROGRAMMA = """#include "lista.h"

int main() {
    NodoLista* lista = nullptr;
    for (int i = 0; i < %d; ++i) {
        InsTesta(lista, i);
    }
    return 0;
}
"""

PROPRIO = """struct Nodo {
    int val;
    Nodo* next;
};

void push(Nodo*& testa, int v) { testa = new Nodo{v, testa}; }

int main() {
    Nodo* testa = nullptr;
    for (int i = 0; i < %d; ++i) {
        push(testa, i);
    }
    return 0;
}
"""


def albero(radice):
    """The pids of radice and of all its descendants."""
    figli = {}
    for voce in os.listdir("/proc"):
        if not voce.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % voce, encoding="utf-8") as f:
                campi = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        figli.setdefault(int(campi[1]), []).append(int(voce))
    tutti, coda = [], [radice]
    while coda:
        pid = coda.pop()
        tutti.append(pid)
        coda.extend(figli.get(pid, []))
    return tutti


def residente(pids):
    """The resident memory of pids together, in bytes."""
    totale = 0
    for pid in pids:
        try:
            with open("/proc/%d/statm" % pid, encoding="utf-8") as f:
                totale += int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        except OSError:
            pass
    return totale


def misura(comando, cartella):
    """Runs comando; returns its status, stderr, seconds and peak memory."""
    errori = open(os.path.join(cartella, "errori.txt"), "w+", encoding="utf-8")
    inizio = time.monotonic()
    processo = subprocess.Popen(comando, cwd=cartella, stdout=subprocess.DEVNULL,
                                stderr=errori)
    picco = 0
    while processo.poll() is None:
        picco = max(picco, residente(albero(processo.pid)))
        time.sleep(0.02)
    secondi = time.monotonic() - inizio
    errori.seek(0)
    return processo.returncode, errori.read(), secondi, picco


def main():
    programma = PROGRAMMA
    if len(sys.argv) > 1 and sys.argv[1] == "--own":
        programma = PROPRIO
        del sys.argv[1]
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tracciatore = os.path.abspath(sys.argv[1])
    quanti = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    cartella = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else tempfile.mkdtemp(
        prefix="traccia-pagina-")
    sorgente = os.path.join(cartella, "inserimenti.cpp")
    with open(sorgente, "w", encoding="utf-8") as f:
        f.write(programma % quanti)
    json_file = os.path.join(cartella, "inserimenti.jsonl")
    pagina = os.path.join(cartella, "inserimenti.html")
    altre = sys.argv[4:]
    for nome, opzioni in (("--json", ["--json", json_file]), ("--html", ["--html", pagina])):
        stato, errori, secondi, picco = misura([tracciatore] + opzioni + altre + [sorgente],
                                               cartella)
        if "ptrace" in errori or "gdb not found" in errori:
            print("skipped: " + errori.strip())
            sys.exit(77)
        if stato not in (0, 124):
            sys.exit("the trace failed (%d): %s" % (stato, errori))
        print("%-6s %6.1f s  %6.0f MB peak" % (nome, secondi, picco / 1e6))
    with open(json_file, encoding="utf-8") as f:
        ultimo = json.loads(f.readlines()[-1])
    dimensione = os.path.getsize(pagina)
    print("%d steps (%s); trace %.0f MB; page %.0f KB, %.0f bytes a step" % (
        ultimo["passi"], ultimo["fine"], os.path.getsize(json_file) / 1e6, dimensione / 1e3,
        dimensione / max(1, ultimo["passi"])))


if __name__ == "__main__":
    main()
