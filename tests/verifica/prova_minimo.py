"""ListaVerifica gives the simplest failing case, whatever the seed.

    python3 prova_minimo.py LISTAVERIFICA FILE FUNCTION FAMILY WORK

Checks FILE's FUNCTION under seeds 1 to 5 with --json, and finds the
simplest failing case itself, by brute force: every case of FAMILY, put in
the order of simplicity here and run one after the other through the bench
that ListaVerifica linked for FILE (kept with LISTA_VERIFICA_TIENI), the
bench judging each case. FAMILY is "interessanti" (every list of up to 4
nodes with values 0, 1 and 2, valore 0 to 2, positions -(n + 1) to n + 1, or
one of the numbers of interest as the position; and the same lists and
valore with one number of interest in any number of their places, or two
where there are up to 3 values, at most 2 distinct values on 4 nodes,
positions -1 to n + 1: the cases the checker tries first) or "zeri" (lists
of 0 to 1,024 zeros, each with valore 0 and then 1, for a mistake that needs
a long list: at each length the two simplest cases, the second for an
esiste that must not find its value). The counterexample of every seed must
be the first failing case.
"""

import ctypes
import glob
import itertools
import json
import os
import shutil
import struct
import subprocess
import sys

INT_MAX = 2**31 - 1
INT_MIN = -2**31
# The numbers of interest beyond 0, 1 and 2, as the checker has them.
INTERESSANTI = [3, 4, 8, 16, 128, 256, 32768, 65536, 2**30, INT_MAX - 1, INT_MAX,
                -1, -2, -3, INT_MIN + 1, INT_MIN]
CON_VALORE = {"InsTesta", "InsCoda", "InsPos", "EstrTesta", "EstrCoda", "EstrPos", "esiste"}
CON_POS = {"InsPos", "EstrPos", "DelPos", "ribaltaRicorsivo"}
AMBIENTE_BANCO = {
    "PATH": "/usr/bin:/bin",
    "LC_ALL": "C",
    "ASAN_OPTIONS": "detect_leaks=0:symbolize=0:halt_on_error=1:exitcode=86:"
                    "max_allocation_size_mb=16:allocator_may_return_null=0:"
                    "detect_stack_use_after_return=0:handle_abort=1",
    "UBSAN_OPTIONS": "symbolize=0:print_stacktrace=1:halt_on_error=1:exitcode=86",
}
ADDR_NO_RANDOMIZE = 0x0040000


def senza_caso():
    """In the bench's child: its addresses not randomised, as the checker
    runs it, so that a stack overflows at the same depth."""
    ctypes.CDLL(None, use_errno=True).personality(ADDR_NO_RANDOMIZE)


def costo_valore(v):
    return v if v >= 0 else INT_MAX - v


def costo_posizione(p):
    return 2 * p if p >= 0 else -2 * p + 1


def chiave(funzione, caso):
    lista, valore, pos = caso
    costi = [costo_valore(v) for v in lista]
    if funzione in CON_VALORE:
        costi.append(costo_valore(valore))
    return (len(lista), len(set(costi)), tuple(sorted(costi, reverse=True)), tuple(costi),
            costo_posizione(pos) if funzione in CON_POS else 0)


def famiglia(funzione, nome):
    if nome == "zeri":
        casi = [([0] * n, valore, 0) for n in range(1025) for valore in (0, 1)]
        unici = {}
        for c in casi:
            unici.setdefault(chiave(funzione, c), c)
        return [unici[k] for k in sorted(unici)]
    con_valore = funzione in CON_VALORE
    con_pos = funzione in CON_POS
    casi = []
    for n in range(5):
        posti = n + (1 if con_valore else 0)
        # The small cases, and a position of interest beyond their positions.
        for valori in itertools.product(range(3), repeat=posti):
            lista, valore = list(valori[:n]), (valori[n] if con_valore else 0)
            posizioni = range(-n - 1, n + 2) if con_pos else [0]
            casi += [(lista, valore, p) for p in posizioni]
            if con_pos:
                casi += [(lista, valore, p) for p in INTERESSANTI if abs(p) > n + 1]
        # Values 0, 1, 2 and one number of interest, or two where there are
        # up to 3 values, each somewhere; positions -1 to n + 1.
        altri = [[x] for x in INTERESSANTI]
        if posti <= 3:
            altri += [list(coppia) for coppia in itertools.combinations(INTERESSANTI, 2)]
        for x in altri:
            for valori in itertools.product([0, 1, 2] + x, repeat=posti):
                if all(v in valori for v in x) and (n < 4 or len(set(valori)) <= 2):
                    lista, valore = list(valori[:n]), (valori[n] if con_valore else 0)
                    posizioni = range(-1, n + 2) if con_pos else [0]
                    casi += [(lista, valore, p) for p in posizioni]
    unici = {chiave(funzione, c): c for c in casi}
    return [unici[k] for k in sorted(unici)]


def primo_fallito(banco, funzione, casi):
    """The index of the first case that the bench fails, or None. It runs in
    the bench's folder with its files named as the checker names them, so
    that the stack holds what it holds under the checker."""
    lavoro = os.path.dirname(banco)
    da = 0
    while da < len(casi):
        file_casi = os.path.join(lavoro, "casi")
        with open(file_casi, "w") as f:
            for lista, valore, pos in casi[da:]:
                f.write(" ".join(str(x) for x in [valore, pos, len(lista)] + lista) + "\n")
        progresso = os.path.join(lavoro, "progresso")
        esiti = os.path.join(lavoro, "esiti")
        for nome in (progresso, esiti):
            if os.path.exists(nome):
                os.remove(nome)
        subprocess.run([banco, "prova", funzione, file_casi, progresso, esiti],
                       env=AMBIENTE_BANCO, cwd=lavoro, preexec_fn=senza_caso,
                       stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120, check=False)
        with open(esiti) as f:
            righe = f.read().split("\n")
        for riga in righe:
            parti = riga.split()
            # "crash ...": the nodes as they were when it crashed (below).
            if len(parti) >= 2 and parti[0] not in ("fine", "crash") and parti[1] != "ok":
                return da + int(parti[0])
        if any(r.startswith("fine ") for r in righe):
            return None
        # It crashed or ran out of time on the case in progress.
        with open(progresso, "rb") as f:
            return da + struct.unpack("<Q", f.read(8))[0]
    return None


def argomenti(funzione, caso):
    lista, valore, pos = caso
    a = {}
    if funzione in CON_VALORE:
        a["valore"] = valore
    if funzione in CON_POS and funzione != "ribaltaRicorsivo":
        a["pos"] = pos
    if funzione == "ribaltaRicorsivo" and 2 <= pos <= len(lista):
        a["lista"] = "lista" + "->succ" * (pos - 1)
    return a


def main():
    programma, sorgente, funzione, nome_famiglia, lavoro = sys.argv[1:6]
    shutil.rmtree(lavoro, ignore_errors=True)
    os.makedirs(lavoro)
    controesempi = []
    for seme in range(1, 6):
        tmp = os.path.join(lavoro, "tmp%d" % seme)
        os.makedirs(tmp)
        esito = os.path.join(lavoro, "esito%d.json" % seme)
        ambiente = dict(os.environ, TMPDIR=tmp, LISTA_VERIFICA_TIENI="1")
        corsa = subprocess.run([programma, "--seed", str(seme), "--function", funzione,
                                "--json", esito, sorgente],
                               env=ambiente, capture_output=True, text=True, timeout=120)
        if corsa.returncode != 1:
            sys.exit("seed %d: status %d, expected 1:\n%s%s"
                     % (seme, corsa.returncode, corsa.stdout, corsa.stderr))
        with open(esito) as f:
            voce = json.load(f)["funzioni"][0]
        controesempi.append((seme, voce["controesempio"]))
    banco = glob.glob(os.path.join(lavoro, "tmp1", "ListaVerifica-*", "banco"))[0]
    casi = famiglia(funzione, nome_famiglia)
    indice = primo_fallito(banco, funzione, casi)
    if indice is None:
        sys.exit("no case of the family %s fails" % nome_famiglia)
    minimo = casi[indice]
    atteso = {"lista": minimo[0], "argomenti": argomenti(funzione, minimo)}
    for seme, ce in controesempi:
        ottenuto = {"lista": ce["lista"], "argomenti": ce["argomenti"]}
        if ottenuto != atteso:
            sys.exit("seed %d: counterexample %s, the simplest failing case is %s"
                     % (seme, json.dumps(ottenuto), json.dumps(atteso)))
    print("%s: %s on %s, under seeds 1 to 5" % (sorgente, funzione, json.dumps(atteso)))


if __name__ == "__main__":
    main()
