#!/usr/bin/env python3
"""The tests of ListaTraccia's launcher: its outputs checked before anything
runs, the program's arguments byte for byte, the compiler's bounds, signals
at every phase, and the line that says how a run ended.

  prova_lanciatore.py LISTATRACCIA WORKDIR CASE

Exits 0 when the case passes, 1 when it fails, 77 when gdb is missing or may
not trace here (then it says why)."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from prova_traccia import (INFINITO, NULLO, SALUTO, esegui_caso, passi,  # noqa: E402
                           prova, puo_tracciare, verifica)

# --- the programs -----------------------------------------------------------

# Writes each argument as its length and its bytes, and whether the tracer's
# own variables reached its environment.
ARGOMENTI = r"""#include <cstdio>
#include <cstdlib>
#include <cstring>
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::printf("%zu:%s|", std::strlen(argv[i]), argv[i]);
    }
    std::printf("%s", std::getenv("LISTA_TRACCIA_ARG_1") != nullptr ? "leaked" : "clean");
    return argc - 1;
}
"""

TRE = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 3);
    DelTesta(lista);
    return 3;
}
"""

# Many steps with many nodes: long to draw.
LUNGO = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    for (int i = 0; i < 30; ++i) {
        InsTesta(lista, i);
    }
    for (long giro = 0; giro >= 0; ++giro) {
        const NodoLista* p = lista;
        while (p != nullptr) {
            p = p->succ;
        }
    }
    return 0;
}
"""

# --- running ------------------------------------------------------------------


def scrivi(cartella, nome, testo):
    os.makedirs(cartella, exist_ok=True)
    with open(os.path.join(cartella, nome), "w", encoding="utf-8") as f:
        f.write(testo)


def lancia(t, argomenti, **altro):
    """Runs the tracer in the case's folder; returns the CompletedProcess."""
    altro.setdefault("stdin", subprocess.DEVNULL)
    altro.setdefault("capture_output", True)
    return subprocess.run([t.programma, *argomenti], cwd=t.cartella, timeout=120, **altro)


def temporanei(cartella):
    """The outputs' temporary files left in a folder."""
    return [f for f in os.listdir(cartella) if f.startswith(".") and f.endswith(".tmp")]


def processi_con(segno):
    """The processes whose command line holds segno (bytes)."""
    trovati = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                riga = f.read()
        except OSError:
            continue
        if segno in riga:
            trovati.append((pid, riga.replace(b"\0", b" ")[:200]))
    return trovati


def zombi(nome):
    """The processes named nome (the program's file name) that have ended
    and that nobody has reaped: their command line is empty."""
    trovati = []
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % pid, "rb") as f:
                stat = f.read()
        except OSError:
            continue
        chi, _, dopo = stat.rpartition(b")")
        if chi.partition(b"(")[2] == nome.encode()[:15] and dopo.split()[:1] == [b"Z"]:
            trovati.append(pid)
    return trovati


def ultima_riga(errori):
    righe = [r for r in errori.splitlines() if r.startswith("ListaTraccia: ")]
    return righe[-1] if righe else ""


# --- the cases ----------------------------------------------------------------------

def caso_uscite_uguali(t):
    """Two outputs into one file, however spelled, are refused before
    anything runs, and nothing is written; --json - is the standard output."""
    scrivi(t.cartella, "tre.cpp", TRE)
    os.symlink("x.out", os.path.join(t.cartella, "link.out"))  # to a file not there yet
    os.makedirs(os.path.join(t.cartella, "sotto"))
    for argomenti in (["--json", "x.out", "--html", "x.out"],
                      ["--json", "x.out", "--html", "./x.out"],
                      ["--json", "link.out", "--html", "x.out"],
                      ["--json", "sotto/../x.out", "--html", "x.out"]):
        esito = lancia(t, argomenti + ["tre.cpp"], text=True)
        verifica(esito.returncode == 2 and "are the same file" in esito.stderr,
                 "%s: %d %r" % (argomenti, esito.returncode, esito.stderr))
        verifica(not os.path.exists(os.path.join(t.cartella, "x.out")) and
                 not temporanei(t.cartella), "%s: nothing written" % argomenti)
    # The standard output sent into the page's file.
    with open(os.path.join(t.cartella, "pagina.html"), "w", encoding="utf-8") as pagina:
        esito = lancia(t, ["--json", "-", "--html", "pagina.html", "tre.cpp"], stdout=pagina,
                       capture_output=False, stderr=subprocess.PIPE, text=True)
    verifica(esito.returncode == 2 and "--json - writes the trace on the standard output" in
             esito.stderr, "--json - into --html's file: %d %r" % (esito.returncode, esito.stderr))

    # --json -: the trace on the standard output, and only it; the program's
    # own output is in the trace.
    scrivi(t.cartella, "saluto.cpp", SALUTO)
    esito = lancia(t, ["--json", "-", "--html", "saluto.html", "saluto.cpp"], text=True)
    verifica(esito.returncode == 4, "status %d: %r" % (esito.returncode, esito.stderr))
    righe = esito.stdout.splitlines()
    verifica(righe and all(r.startswith("{") for r in righe),
             "only the trace on the standard output: %r" % [r for r in righe if r[:1] != "{"])
    record = [json.loads(r) for r in righe]
    verifica("traccia" in record[0] and "fine" in record[-1], "the whole trace")
    verifica(record[-1]["uscita"] == "hello\n",
             "the program's output in the trace: %r" % record[-1]["uscita"])
    verifica(len(passi(record)) == record[-1]["passi"], "every step")
    with open(os.path.join(t.cartella, "saluto.html"), encoding="utf-8") as f:
        verifica(f.read().startswith("<!DOCTYPE html>"), "the page beside it")


# Arguments that a shell or gdb's command line would change.
ARGOMENTI_ESATTI = ["a\nb", "", "x y", "$HOME", "*", "'", '"', "\\", "-x", "--", " ", "\t\n",
                    "a'b\"c$(true)`d`", "é"]


def caso_argomenti_esatti(t):
    """Each argument after "--" reaches the program byte for byte, and the
    environment that carried it does not."""
    scrivi(t.cartella, "argomenti.cpp", ARGOMENTI)
    atteso = "".join("%d:%s|" % (len(a.encode()), a) for a in ARGOMENTI_ESATTI) + "clean"
    esito = lancia(t, ["--json", "a.jsonl", "argomenti.cpp", "--", *ARGOMENTI_ESATTI])
    uscita = esito.stdout.decode()
    verifica(esito.returncode == len(ARGOMENTI_ESATTI),
             "status %d: %r" % (esito.returncode, esito.stderr))
    verifica(uscita == atteso, "the arguments as they were: %r" % uscita)
    with open(os.path.join(t.cartella, "a.jsonl"), encoding="utf-8") as f:
        verifica(json.loads(f.readlines()[-1])["uscita"] == atteso, "and in the trace")


def caso_senza_debug(t):
    """A program built without -g gets only the tracer's message."""
    scrivi(t.cartella, "nudo.cpp", "int main() { return 0; }\n")
    subprocess.run(["c++", "-O0", "-o", "nudo", "nudo.cpp"], cwd=t.cartella, check=True,
                   timeout=120)
    esito = lancia(t, ["--", "./nudo"], text=True)
    righe = esito.stderr.splitlines()
    verifica(esito.returncode == 2 and len(righe) == 1 and righe[0].startswith("ListaTraccia: "),
             "one line, the tracer's: %d %r" % (esito.returncode, esito.stderr))


def caso_compilazione(t):
    """The compiler is bounded in memory (an #include of /dev/zero) and in
    time (of a FIFO): status 2 with a reason, nothing left behind."""
    cartella = t.cartella
    scrivi(cartella, "zero.cpp", '#include "/dev/zero"\nint main() { return 0; }\n')
    os.mkfifo(os.path.join(cartella, "fifo"))
    scrivi(cartella, "fifo.cpp", '#include "fifo"\nint main() { return 0; }\n')
    tmp = os.path.join(cartella, "tmp")
    os.makedirs(tmp)
    ambiente = dict(os.environ, TMPDIR=tmp)
    casi = [(["--compile-timeout", "1", os.path.join(cartella, "fifo.cpp")],
             "the sources did not compile in 1 s (--compile-timeout)")]
    # g++ reads /dev/zero until its memory limit stops it; clang++ takes a
    # device for an empty file, and so compiles and traces the program.
    if os.environ.get("LISTA_CXX_ID") != "Clang":
        casi.insert(0, (["zero.cpp"], "the sources did not compile"))
    for argomenti, atteso in casi:
        esito = lancia(t, argomenti, text=True, env=ambiente)
        verifica(esito.returncode == 2 and atteso in esito.stderr,
                 "%s: %d %r" % (argomenti, esito.returncode, esito.stderr[-500:]))
        verifica(os.listdir(tmp) == [], "%s: no work folder left" % argomenti)
        verifica(not processi_con(cartella.encode()), "%s: no compiler left: %s" %
                 (argomenti, processi_con(cartella.encode())))
        verifica(not [f for f in os.listdir(cartella) if f.endswith(".html")], "no page")


def interrompi(t, fase, numero, passi_massimi):
    """Starts a trace and sends signal numero to the tracer in the phase
    given; returns (status, stderr), or None when the run was over first."""
    cartella = t.cartella
    tmp = os.path.join(cartella, "tmp")
    fifo = os.path.join(cartella, "fifo")
    sorgente = os.path.join(cartella, fase + ".cpp")
    scrivi(cartella, fase + ".cpp", {"compila": '#include "fifo"\nint main() { return 0; }\n',
                                     "traccia": INFINITO, "disegna": LUNGO}[fase])
    tracciatore = subprocess.Popen(
        [t.programma, "--json", "fermo.jsonl", "--html", "fermo.html", "--timeout", "60",
         "--max-steps", str(passi_massimi), sorgente], cwd=cartella, stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=dict(os.environ, TMPDIR=tmp))
    scrittore = None
    visto_lavoro = False
    try:
        for _ in range(6000):
            if tracciatore.poll() is not None:
                break
            voci = os.listdir(tmp)
            visto_lavoro = visto_lavoro or bool(voci)
            if fase == "compila":
                # The compiler has the FIFO open once a writer can open it.
                try:
                    scrittore = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                    break
                except OSError:
                    pass
            elif fase == "traccia":
                if voci and os.path.exists(os.path.join(tmp, voci[0], "traccia.jsonl")) and \
                        os.path.getsize(os.path.join(tmp, voci[0], "traccia.jsonl")) > 0:
                    break
            elif visto_lavoro and not voci:
                break  # the work folder is gone: it draws
            time.sleep(0.01)
        if tracciatore.poll() is not None:
            tracciatore.communicate(timeout=60)
            return None
        tracciatore.send_signal(numero)
        _, errori = tracciatore.communicate(timeout=60)
    finally:
        if tracciatore.poll() is None:
            tracciatore.kill()
            tracciatore.wait()
        if scrittore is not None:
            os.close(scrittore)
    return tracciatore.returncode, errori.decode()


# (phase, signal): a signal to the tracer while it compiles, traces or draws.
INTERRUZIONI = [("compila", signal.SIGINT), ("traccia", signal.SIGINT),
                ("traccia", signal.SIGHUP), ("disegna", signal.SIGINT),
                ("disegna", signal.SIGTERM)]


def caso_interruzioni(t):
    """A signal at any phase ends every process of the run and leaves no
    work folder, no temporary file and no half page: status 128 + N."""
    base = t.cartella
    for i, (fase, numero) in enumerate(INTERRUZIONI):
        t.cartella = os.path.join(base, "%d-%s" % (i, fase))
        if fase == "compila":
            os.makedirs(t.cartella)
            os.mkfifo(os.path.join(t.cartella, "fifo"))
        os.makedirs(os.path.join(t.cartella, "tmp"))
        esito = None
        # Drawing must last until the signal: more steps each time it did not.
        for passi_massimi in ((2000, 8000, 30000) if fase == "disegna" else (100000000,)):
            esito = interrompi(t, fase, numero, passi_massimi)
            if esito is not None:
                break
        verifica(esito is not None, "%s: the run ended before the signal" % fase)
        stato, errori = esito
        nome = "%s, %s" % (fase, signal.Signals(numero).name)
        verifica(stato == 128 + numero, "%s: status %d: %r" % (nome, stato, errori[-500:]))
        verifica(os.listdir(os.path.join(t.cartella, "tmp")) == [],
                 "%s: the work folder removed" % nome)
        verifica(not temporanei(t.cartella), "%s: temporary files left: %s" %
                 (nome, temporanei(t.cartella)))
        verifica(not os.path.exists(os.path.join(t.cartella, "fermo.html")), "%s: no page" % nome)
        if fase != "disegna":
            verifica(not os.path.exists(os.path.join(t.cartella, "fermo.jsonl")),
                     "%s: no trace" % nome)
        rimasti = processi_con(t.cartella.encode())
        verifica(not rimasti, "%s: processes of the run left: %s" % (nome, rimasti))
        morti = zombi(fase)
        verifica(not morti, "%s: the program ended and was not reaped: %s" % (nome, morti))
    t.cartella = base


# (program, options, status, the last line on stderr as a pattern).
COME_FINITA = [
    ("nullo.cpp", NULLO, [], 139,
     r"nullo\.cpp:5: the program was killed by SIGSEGV at step \d+; "
     r"nullo\.html shows the steps before it"),
    ("infinito.cpp", INFINITO, ["--max-steps", "50"], 124,
     r"infinito\.cpp:[78]: stopped after 50 steps \(--max-steps\); infinito\.html shows them"),
    ("infinito.cpp", INFINITO, ["--max-steps", "100000000", "--timeout", "1", "--json",
                                "t.jsonl"], 124,
     r"infinito\.cpp:[78]: stopped after 1 s \(--timeout\) at step \d+; "
     r"t\.jsonl shows the steps before it"),
    ("tre.cpp", TRE, ["--svg", "passi"], 3,
     r"tre\.cpp:\d+: the program exited with status 3 after \d+ steps; passi shows them"),
    ("tre.cpp", TRE, ["--json", "-"], 3,
     r"tre\.cpp:\d+: the program exited with status 3 after \d+ steps"),
    ("saluto.cpp", SALUTO, [], 4,
     r"saluto\.cpp:\d+: the program exited with status 4 after \d+ steps; "
     r"saluto\.html shows them"),
    ("tre.cpp", TRE.replace("return 3", "return 0"), [], 0, r"wrote tre\.html"),
]


def caso_come_finita(t):
    """When the program does not exit 0, one line on stderr says where and
    why, and which output shows it."""
    for nome, testo, opzioni, stato, riga in COME_FINITA:
        scrivi(t.cartella, nome, testo)
        esito = lancia(t, opzioni + [nome], text=True)
        verifica(esito.returncode == stato, "%s %s: status %d: %r" %
                 (nome, opzioni, esito.returncode, esito.stderr))
        ultima = ultima_riga(esito.stderr)
        verifica(re.fullmatch("ListaTraccia: " + riga, ultima),
                 "%s %s: %r" % (nome, opzioni, ultima))
        verifica(esito.stderr.count("ListaTraccia: ") == 1, "%s %s: one line: %r" %
                 (nome, opzioni, esito.stderr))


CASI = {
    "uscite_uguali": caso_uscite_uguali,
    "argomenti_esatti": caso_argomenti_esatti,
    "senza_debug": caso_senza_debug,
    "compilazione": caso_compilazione,
    "interruzioni": caso_interruzioni,
    "come_finita": caso_come_finita,
}


def main():
    programma, lavoro, nome = sys.argv[1], sys.argv[2], sys.argv[3]
    # A folder of this run's own: its path in a command line marks the
    # processes of this run, not those an earlier one may have left.
    shutil.rmtree(os.path.join(lavoro, "lanciatore", nome), ignore_errors=True)
    cartella = os.path.abspath(os.path.join(lavoro, "lanciatore", nome, str(os.getpid())))
    motivo = puo_tracciare(programma, os.path.join(cartella, "prova"))
    if motivo is not None:
        print("ListaTraccia.%s skipped: %s" % (nome, motivo))
        return 77

    return esegui_caso(CASI, nome, prova(programma, cartella))


if __name__ == "__main__":
    sys.exit(main())
