#!/usr/bin/env python3
"""ListaVerifica's speed: cases a second when the functions are right, a
whole file of all 15 functions with the compilation, and the shrinking of
each classic mistake of tests/verifica.

    python3 bench/verifica_velocita.py LISTAVERIFICA TESTS_VERIFICA [ROUNDS [CASES]]

LISTAVERIFICA is the program, TESTS_VERIFICA the folder of the learner files
(tests/verifica). Each figure is the best of ROUNDS runs (default 5); the
cases a second come from a run of CASES cases for each function (default
20000). It times through LISTA_VERIFICA_TEMPI, which makes ListaVerifica
write how long each phase took on its standard error. Pin it to one core
(taskset -c N) for steady figures."""

import os
import re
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
    "instesta_mangia.cpp", "inscoda_senza_succ.cpp", "esiste_ordinata.cpp",
    "inspos_ricorsiva.cpp", "delpos_da_uno.cpp", "esiste_somma.cpp", "ribalta_dieci.cpp",
    "estrtesta_meno_uno.cpp", "instesta_short.cpp", "inscoda_totale.cpp",
    "esiste_differenza.cpp", "inspos_dieci.cpp", "esiste_pila.cpp",
]

# A wrong version of 13 different functions, for one run with --html.
UNA_PER_FUNZIONE = [
    "inspos_dopo.cpp", "delpos_dopo.cpp", "delcoda_uno.cpp", "estrtesta_vuota.cpp",
    "ribalta_perde.cpp", "esiste_consuma.cpp", "instesta_copia.cpp", "deltesta_liberato.cpp",
    "pari_scambiato.cpp", "estrpos_azzera.cpp", "dispari_conta.cpp", "inscoda_senza_succ.cpp",
    "ribalta_succ.cpp",
]


def esegui(programma, cartella, argomenti):
    """Runs ListaVerifica; returns the wall time and its phase times."""
    ambiente = dict(os.environ, LISTA_VERIFICA_TEMPI="1")
    inizio = time.perf_counter()
    fatto = subprocess.run([programma] + argomenti, cwd=cartella, env=ambiente,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                           timeout=600, check=False)
    durata = time.perf_counter() - inizio
    if fatto.returncode not in (0, 1):
        sys.exit(f"ListaVerifica {' '.join(argomenti)} ended with {fatto.returncode}:\n"
                 f"{fatto.stderr}")
    fasi = []
    for riga in fatto.stderr.splitlines():
        m = re.match(r"tempo (\S+) casi (\d+) ([\d.]+) riduzione ([\d.]+)$", riga)
        if m:
            fasi.append((m.group(1), int(m.group(2)), float(m.group(3)), float(m.group(4))))
    return durata, fasi


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    programma = os.path.abspath(sys.argv[1])
    cartella = sys.argv[2]
    giri = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    casi = int(sys.argv[4]) if len(sys.argv) > 4 else 20000

    velocita = 0.0
    for _ in range(giri):
        _, fasi = esegui(programma, cartella, ["--cases", str(casi), "tutte_giuste.cpp"])
        fatti = sum(f[1] for f in fasi)
        secondi = sum(f[2] for f in fasi)
        velocita = max(velocita, fatti / secondi)
    print(f"right functions: {velocita:,.0f} cases a second "
          f"({casi} cases for each of 15 functions)")

    intero = min(esegui(programma, cartella, ["tutte_giuste.cpp"])[0] for _ in range(giri))
    print(f"tutte_giuste.cpp, all 15 functions, default cases, compilation included: "
          f"{intero:.2f} s")
    lavoro = tempfile.mkdtemp(prefix="verifica_velocita-")
    pagina = os.path.join(lavoro, "pagina.html")
    conPagina = min(esegui(programma, cartella, ["--html", pagina, "tutte_giuste.cpp"])[0]
                    for _ in range(giri))
    print(f"tutte_giuste.cpp with --html: {conPagina:.2f} s")
    # Each wrong function is traced, to say where it went wrong, with --html
    # or without.
    for opzioni, come in (([], "without --html"), (["--html", pagina], "with --html")):
        tutte = min(esegui(programma, cartella, opzioni + UNA_PER_FUNZIONE)[0]
                    for _ in range(max(1, giri // 2)))
        print(f"{len(UNA_PER_FUNZIONE)} wrong functions, one file each, {come} "
              f"(as many traces): {tutte:.2f} s")
    shutil.rmtree(lavoro, ignore_errors=True)

    print("shrinking the first failing case:")
    for file in SBAGLIATE:
        riduzione = min(esegui(programma, cartella, [file])[1][0][3] for _ in range(giri))
        print(f"  {file:24} {riduzione:.3f} s")


if __name__ == "__main__":
    main()
