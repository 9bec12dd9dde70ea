#!/usr/bin/env python3
"""ListaTraccia's speed against its floor.

  traccia_velocita.py LISTATRACCIA PROGRAM [ROUNDS [WORKDIR]]

Traces PROGRAM (built against lista::traccia) ROUNDS times (default 5) with
ListaTraccia, and as many times with its floor: the same gdb run, with the
same breakpoints, whose callbacks record nothing (LISTA_TRACCIA_PAVIMENTO=1).
Prints the medians, the steps a second and the ratio. Exits 77 when gdb
cannot trace here."""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def una_volta(programma, bersaglio, cartella, pavimento):
    ambiente = dict(os.environ)
    if pavimento:
        ambiente["LISTA_TRACCIA_PAVIMENTO"] = "1"
    uscita = os.path.join(cartella, "pavimento.jsonl" if pavimento else "traccia.jsonl")
    inizio = time.monotonic()
    esito = subprocess.run([programma, "--json", uscita, "--max-steps", "1000000", "--timeout",
                            "300", "--", bersaglio], env=ambiente, capture_output=True,
                           text=True, timeout=600, check=False)
    secondi = time.monotonic() - inizio
    if esito.returncode != 0:
        if "ptrace" in esito.stderr or "gdb not found" in esito.stderr:
            print("skipped: " + esito.stderr.strip())
            sys.exit(77)
        sys.exit("the trace failed (%d): %s" % (esito.returncode, esito.stderr))
    with open(uscita, encoding="utf-8") as f:
        ultimo = json.loads(f.readlines()[-1])
    return secondi, ultimo["passi"]


def main():
    programma, bersaglio = sys.argv[1], sys.argv[2]
    giri = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    cartella = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp()
    os.makedirs(cartella, exist_ok=True)
    tracciatore, pavimento, passi = [], [], 0
    for _ in range(giri):
        secondi, passi = una_volta(programma, bersaglio, cartella, False)
        tracciatore.append(secondi)
        pavimento.append(una_volta(programma, bersaglio, cartella, True)[0])
    t = statistics.median(tracciatore)
    p = statistics.median(pavimento)
    print("steps: %d, rounds: %d (medians, gdb's start included)" % (passi, giri))
    print("ListaTraccia: %.3f s, %.0f steps/s" % (t, passi / t))
    print("floor:        %.3f s, %.0f stops/s" % (p, passi / p))
    print("ratio:        %.2f" % (t / p))


if __name__ == "__main__":
    main()
