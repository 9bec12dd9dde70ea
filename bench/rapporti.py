#!/usr/bin/env python3
"""Measures each operation of the library against its std::forward_list
counterpart and prints the time ratios (this library / forward_list) as a
Markdown table, one column per list length.

    python3 bench/rapporti.py build/release/bench/lista_bench [lengths...]

Each pair runs in a process of its own, both sides in that process, with
repetitions, and the medians are compared: in one long run the heap's state
after the earlier benchmarks changes how fast the later ones allocate and
walk, which moves the ratios more than the code does. Every pair is measured
in three such processes and the middle ratio is kept, so that one disturbed
process does not decide a cell.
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
# The whole demonstration run, as a process, against a program that only
# writes the same lines.
DEMO = ("ListaMain, whole run", "Demo_ListaMain", "Demo_solo_stampa")
LUNGHEZZE = [8, 4096, 32768]
LUNGHEZZA_MASSIMA_CODA = 4096  # InsCoda is quadratic; the benchmark stops here


def mediane(programma, nomi, n=None):
    filtro = "^(" + "|".join(nomi) + ")" + ("" if n is None else f"/{n}") + "$"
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


def rapporto(programma, nostro, loro, n=None):
    """The middle of three ratios, each from a fresh process, and the times
    of the run that gave it."""
    prove = []
    for _ in range(3):
        t = mediane(programma, [nostro, loro], n)
        prove.append((t[nostro] / t[loro], t[nostro], t[loro]))
    return sorted(prove)[1]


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
            celle.append(f"{rapporto(programma, nostro, loro, n)[0]:.2f}")
        print(f"| {etichetta} | " + " | ".join(celle) + " |", flush=True)
    etichetta, nostro, loro = DEMO
    r, t_nostro, t_loro = rapporto(programma, nostro, loro)
    print(f"\n{etichetta}: {r:.2f} ({t_nostro:.0f} us against {t_loro:.0f} us "
          f"for the same lines alone)")


if __name__ == "__main__":
    main()
