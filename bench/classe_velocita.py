#!/usr/bin/env python3
"""The speed of a teacher's run: ListaVerifica --class over 30 ordinary
submissions, one at a time on one core, and one for each core on all.

    python3 bench/classe_velocita.py LISTAVERIFICA TESTS_VERIFICA [ROUNDS]

The class is made in a scratch folder from tests/verifica: 14 copies of
tutte_giuste.cpp (all 15 functions right) and the 16 classic mistakes, one
function each, each with its page (--html, so that each wrong function is
traced). Each figure is the best of ROUNDS runs (default 3). The one-core run
is pinned with taskset to the first core this process may use."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SBAGLIATE = [
    "inspos_dopo.cpp", "delpos_dopo.cpp", "delcoda_uno.cpp", "estrtesta_vuota.cpp",
    "ribalta_perde.cpp", "esiste_consuma.cpp", "delpos_perde.cpp", "instesta_copia.cpp",
    "deltesta_liberato.cpp", "inscoda_infinita.cpp", "ribalta_ciclo.cpp",
    "pari_scambiato.cpp", "estrpos_azzera.cpp", "dispari_conta.cpp",
    "instesta_mangia.cpp", "inscoda_senza_succ.cpp",
]


def classe(tests, cartella):
    for i in range(14):
        shutil.copy(os.path.join(tests, "tutte_giuste.cpp"),
                    os.path.join(cartella, f"giusta_{i:02}.cpp"))
    for nome in SBAGLIATE:
        shutil.copy(os.path.join(tests, nome), os.path.join(cartella, nome))


def corsa(comando, uscita):
    inizio = time.perf_counter()
    fatto = subprocess.run(comando, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           timeout=3600, check=False)
    durata = time.perf_counter() - inizio
    if fatto.returncode != 0:
        sys.exit(f"{' '.join(comando)} ended with {fatto.returncode}:\n{fatto.stderr}")
    with open(uscita, encoding="utf-8") as f:
        righe = f.read().splitlines()[1:]
    non_verificate = [r for r in righe if ",checked," not in r]
    if len(righe) != 30 or non_verificate:
        sys.exit(f"expected 30 submissions checked, got: {non_verificate or len(righe)}")
    return durata


def main():
    programma, tests = sys.argv[1], sys.argv[2]
    giri = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    nucleo = min(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory(prefix="classe_velocita-") as scratch:
        cartella = os.path.join(scratch, "consegne")
        os.makedirs(cartella)
        classe(tests, cartella)
        uscita = os.path.join(scratch, "riepilogo.csv")
        base = [programma, "--class", cartella, "--html",
                os.path.join(scratch, "riepilogo.html"), "--csv", uscita]
        uno = min(corsa(["taskset", "-c", str(nucleo)] + base + ["--jobs", "1"], uscita)
                  for _ in range(giri))
        tutti = min(corsa(base, uscita) for _ in range(giri))
    nuclei = len(os.sched_getaffinity(0))
    print(f"30 submissions, one core, one at a time: {uno:.1f} s ({uno / 30:.2f} s each)")
    print(f"30 submissions, {nuclei} cores, {nuclei} at a time: {tutti:.1f} s "
          f"({uno / tutti:.1f} times as fast)")


if __name__ == "__main__":
    main()
