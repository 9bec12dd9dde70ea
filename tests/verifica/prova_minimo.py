"""ListaVerifica gives the simplest failing case, whatever the seed.

    python3 prova_minimo.py LISTAVERIFICA FILE FUNCTION FAMILY WORK

Checks FILE's FUNCTION under seeds 1 to 5 with --json, and finds the
simplest failing case itself, by brute force: every case of FAMILY, put in
the order of simplicity here and run one after the other through the bench
that ListaVerifica linked for FILE (kept with LISTA_VERIFICA_TIENI), the
bench judging each case. FAMILY is "piccoli" (every list of up to 4 nodes
with values 0, 1 and 2, valore 0 to 2, positions -(n + 1) to n + 1) or
"zeri" (lists of 0 to 40 zeros, for a mistake that needs a long list). The
counterexample of every seed must be the first failing case.
"""

import glob
import json
import os
import shutil
import struct
import subprocess
import sys

INT_MAX = 2**31 - 1
CON_VALORE = {"InsTesta", "InsCoda", "InsPos", "EstrTesta", "EstrCoda", "EstrPos", "esiste"}
CON_POS = {"InsPos", "EstrPos", "DelPos", "ribaltaRicorsivo"}
AMBIENTE_BANCO = {
    "PATH": "/usr/bin:/bin",
    "LC_ALL": "C",
    "ASAN_OPTIONS": "detect_leaks=0:symbolize=0:halt_on_error=1:exitcode=86:"
                    "max_allocation_size_mb=16:allocator_may_return_null=0:"
                    "detect_stack_use_after_return=0:handle_abort=1",
    "UBSAN_OPTIONS": "symbolize=0:halt_on_error=1:exitcode=86",
}


def costo_valore(v):
    return v if v >= 0 else INT_MAX - v


def costo_posizione(p):
    return 2 * p if p >= 0 else -2 * p + 1


def chiave(funzione, caso):
    lista, valore, pos = caso
    costi = [costo_valore(v) for v in lista]
    if funzione in CON_VALORE:
        costi.append(costo_valore(valore))
    return (len(lista), len(set(costi)), sorted(costi, reverse=True), costi,
            costo_posizione(pos) if funzione in CON_POS else 0)


def famiglia(funzione, nome):
    if nome == "zeri":
        return [([0] * n, 0, 0) for n in range(41)]
    casi = []
    liste = [[]]
    for n in range(1, 5):
        liste += [[(codice // 3**i) % 3 for i in range(n)] for codice in range(3**n)]
    for lista in liste:
        valori = range(3) if funzione in CON_VALORE else [0]
        posizioni = range(-len(lista) - 1, len(lista) + 2) if funzione in CON_POS else [0]
        casi += [(lista, v, p) for v in valori for p in posizioni]
    return sorted(casi, key=lambda c: chiave(funzione, c))


def primo_fallito(banco, funzione, casi, lavoro):
    """The index of the first case that the bench fails, or None."""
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
                       env=AMBIENTE_BANCO, stdout=subprocess.DEVNULL,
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
    indice = primo_fallito(banco, funzione, casi, lavoro)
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
