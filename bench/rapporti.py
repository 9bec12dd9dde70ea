#!/usr/bin/env python3
"""Measures each operation of the library against its std::forward_list
counterpart and prints the time ratios (this library / forward_list) as a
Markdown table, one column per list length, each ratio with its spread.

    python3 bench/rapporti.py build/release/bench/lista_bench [lengths...]

Each pair runs in a process of its own, both sides in that process, with
repetitions, and the medians are compared: in one long run the heap's state
after the earlier benchmarks changes how fast the later ones allocate and
walk, which moves the ratios more than the code does. Even fresh processes
disagree, so every pair is measured in several of them. A cell shows the
median ratio of those processes and, in brackets, the lowest and the highest.
When that spread reaches across 1.0, more processes are run; if it still
does, the cell says "no difference": neither side was measurably faster.
"""
import json
import subprocess
import sys
import tempfile

# Each operation of this library and the benchmark it is set beside.
COPPIE = [
    ("InsTesta + DelTesta", "TestaInsDel_lista", "TestaInsDel_forward_list"),
    ("InsCoda", "InsCoda_lista", "InsCoda_forward_list"),
    ("EstrCoda", "EstrCoda_lista", "EstrCoda_forward_list"),
    ("EstrPos (middle)", "EstrPos_lista", "EstrPos_forward_list"),
    ("esiste (absent value)", "esiste_lista", "esiste_forward_list"),
    ("ribaltaIterativo", "ribaltaIterativo_lista", "reverse_forward_list"),
    ("ribaltaRicorsivo", "ribaltaRicorsivo_lista", "reverse_forward_list"),
    ("eliminaElemPostoDispari", "eliminaDispari_lista", "eliminaDispari_forward_list"),
    ("eliminaElemPostoPari", "eliminaPari_lista", "eliminaPari_forward_list"),
]
LUNGHEZZE = [8, 4096, 32768]
LUNGHEZZA_MASSIMA_CODA = 4096  # InsCoda is quadratic; the benchmark stops here


def mediane(programma, nomi, n):
    filtro = "^(" + "|".join(nomi) + f")/{n}$"
    with tempfile.NamedTemporaryFile(suffix=".json") as uscita:
        subprocess.run(
            [programma, f"--benchmark_filter={filtro}", "--benchmark_repetitions=5",
             "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.1",
             "--benchmark_min_warmup_time=0.05",
             f"--benchmark_out={uscita.name}"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        dati = json.load(open(uscita.name))
    return {b["run_name"].split("/")[0]: b["real_time"]
            for b in dati["benchmarks"] if b.get("aggregate_name") == "median"}


PROCESSI = 5           # processes per cell
PROCESSI_MASSIMI = 11  # when the spread of the first ones reaches across 1.0


def rapporti(programma, nostro, loro, n):
    """The ratios of several fresh processes, sorted: five, or up to eleven
    when the first ones disagree on which side is faster."""
    prove = []
    while len(prove) < PROCESSI or (
            len(prove) < PROCESSI_MASSIMI and min(prove) < 1.0 < max(prove)):
        t = mediane(programma, [nostro, loro], n)
        prove.append(t[nostro] / t[loro])
    return sorted(prove)


def cella(prove):
    mediana = prove[len(prove) // 2]
    spread = f"({prove[0]:.2f}–{prove[-1]:.2f})"
    if prove[0] < 1.0 < prove[-1]:
        return f"no difference {spread}"
    return f"{mediana:.2f} {spread}"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    programma = sys.argv[1]
    lunghezze = [int(a) for a in sys.argv[2:]] or LUNGHEZZE
    print("| operation | " + " | ".join(f"n = {n}" for n in lunghezze) + " |")
    print("|---|" + "---:|" * len(lunghezze))
    for etichetta, nostro, loro in COPPIE:
        celle = []
        for n in lunghezze:
            if nostro.startswith("InsCoda") and n > LUNGHEZZA_MASSIMA_CODA:
                celle.append("")
                continue
            celle.append(cella(rapporti(programma, nostro, loro, n)))
        print(f"| {etichetta} | " + " | ".join(celle) + " |", flush=True)


if __name__ == "__main__":
    main()
