#!/usr/bin/env python3
"""How the page of a trace grows with the trace: time and bytes a step.

  traccia_crescita.py LISTA_TRACCIA_LETTURA WORKDIR [NODES...]

Writes, for each NODES (default 2000 20000), the trace that ListaTraccia
records of a learner's own push loop (a `struct Nodo` pushed at the front
NODES times, five steps a push), without gdb, and times
lista_traccia_lettura reading and drawing it into the page. Prints for each
the steps, the seconds, the microseconds and the page's bytes a step: a page
whose building is linear keeps both flat as the list grows. The recorded
trace of the same program is what bench/traccia_pagina.py --own measures
with gdb."""

import json
import os
import re
import subprocess
import sys

SORGENTE = [
    "struct Nodo {",
    "    int val;",
    "    Nodo* next;",
    "};",
    "",
    "void push(Nodo*& testa, int v) { testa = new Nodo{v, testa}; }",
    "",
    "int main() {",
    "    Nodo* testa = nullptr;",
    "    for (int i = 0; i < %d; ++i) {",
    "        push(testa, i);",
    "    }",
    "    return 0;",
    "}",
]


def indirizzo(nodo):
    """The address of node nodo (0: null), as gdb prints one."""
    return "0x0" if nodo == 0 else hex(0x55555556aeb0 + 32 * nodo)


def testa(nodo, rif=False):
    """main's testa, or push's reference to it, pointing to node nodo."""
    variabile = {"nome": "testa", "tipo": "Nodo *&" if rif else "Nodo *",
                 "valore": indirizzo(nodo), "punta": nodo if nodo else None}
    if rif:
        variabile["rif"] = {"funzione": "main", "nome": "testa"}
    return variabile


def cornice(funzione, riga, variabili):
    return {"funzione": funzione, "file": "crescita.cpp", "riga": riga, "variabili": variabili}


def passi(quanti):
    """The steps of the push loop, each a record."""
    numero = 0

    def passo(evento, riga, funzione, pila, **altro):
        nonlocal numero
        record = {"passo": numero, "evento": evento, "file": "crescita.cpp", "riga": riga,
                  "funzione": funzione, "pila": pila}
        record.update(altro)
        numero += 1
        return record

    yield passo("riga", 9, "main", [cornice("main", 9, [testa(0)])])
    for i in range(quanti):
        intero = {"nome": "i", "tipo": "int", "valore": str(i)}
        principale = cornice("main", 11, [testa(i), intero])
        yield passo("riga", 11, "main", [principale])
        valore = {"nome": "v", "tipo": "int", "valore": str(i)}
        spinta = [cornice("push", 6, [testa(i, True), valore]), principale]
        yield passo("chiamata", 6, "push", spinta)
        yield passo("riga", 6, "push", spinta)
        nodo = {"id": i + 1, "tipo": "Nodo", "dove": "heap",
                "campi": [{"nome": "val", "tipo": "int", "valore": str(i)},
                          {"nome": "next", "tipo": "Nodo *", "valore": indirizzo(i),
                           "punta": i if i else None}],
                "stato": "raggiungibile", "allocato": {"file": "crescita.cpp", "riga": 6}}
        yield passo("ritorno", 11, "main", [cornice("main", 11, [testa(i + 1), intero])],
                    nodi=[nodo])
        yield passo("riga", 10, "main", [cornice("main", 10, [testa(i + 1), intero])])


def scrivi(percorso, quanti):
    righe = [line.replace("%d", str(quanti)) for line in SORGENTE]
    intestazione = {"traccia": 3, "programma": "crescita.cpp",
                    "sorgenti": {"crescita.cpp": righe}, "libreria": [],
                    "tipi": [{"nome": "Nodo", "campi": [
                        {"nome": "val", "tipo": "int"},
                        {"nome": "next", "tipo": "Nodo *", "collegamento": True}]}]}
    contati = 0
    with open(percorso, "w", encoding="utf-8") as f:
        f.write(json.dumps(intestazione, separators=(",", ":")) + "\n")
        for record in passi(quanti):
            f.write(json.dumps(record, separators=(",", ":")) + "\n")
            contati += 1
        f.write(json.dumps({"fine": "uscito", "stato": 0, "segnale": None, "file": None,
                            "riga": None, "passi": contati, "uscita": "", "errori": ""},
                           separators=(",", ":")) + "\n")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    lettura = os.path.abspath(sys.argv[1])
    cartella = os.path.abspath(sys.argv[2])
    os.makedirs(cartella, exist_ok=True)
    for quanti in [int(n) for n in sys.argv[3:]] or [2000, 20000]:
        traccia = os.path.join(cartella, "crescita-%d.jsonl" % quanti)
        scrivi(traccia, quanti)
        uscita = subprocess.run([lettura, traccia], check=True, capture_output=True,
                                text=True).stdout
        misura = re.search(r"(\d+) steps: measured in ([\d.]+) s .* drawn in ([\d.]+) s .*"
                           r", (\d+) a step", uscita)
        if misura is None:
            sys.exit("unexpected output: " + uscita)
        passati = int(misura.group(1))
        secondi = float(misura.group(2)) + float(misura.group(3))
        print("%6d nodes %7d steps %7.2f s %6.1f us a step %5d page bytes a step" % (
            quanti, passati, secondi, 1e6 * secondi / passati, int(misura.group(4))))


if __name__ == "__main__":
    main()
