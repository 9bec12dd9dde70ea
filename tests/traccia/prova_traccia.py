#!/usr/bin/env python3
"""The tests of ListaTraccia: each case traces a small program of its own
(or a script) and checks what the trace says of it, and every trace is held
to the JSON contract.

  prova_traccia.py LISTATRACCIA WORKDIR CASE

Exits 0 when the case passes, 1 when it fails, 77 when gdb is missing or may
not trace here (then it says why)."""

import json
import os
import re
import shutil
import subprocess
import sys
import time

LIBRERIA = "libreria/lista.cpp"

# --- the programs -----------------------------------------------------------

INSCODA = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    InsTesta(lista, 3);
    InsTesta(lista, 2);
    InsTesta(lista, 1);
    InsCoda(lista, 9);
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
"""

RIBALTA = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    for (int v = 4; v >= 1; --v) {
        InsTesta(lista, v);
    }
    ribaltaRicorsivo(lista);
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
"""

ORDINATA = r"""#include <cstdio>
#include "lista.h"

void inserisciOrdinato(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista{valore, nullptr};
    if (lista == nullptr || lista->valore >= valore) {
        nuovo->succ = lista;
        lista = nuovo;
        return;
    }
    NodoLista* corrente = lista;
    while (corrente->succ != nullptr && corrente->succ->valore < valore) {
        corrente = corrente->succ;
    }
    nuovo->succ = corrente->succ;
    corrente->succ = nuovo;
}

int main() {
    NodoLista* lista = nullptr;
    inserisciOrdinato(lista, 5);
    inserisciOrdinato(lista, 1);
    inserisciOrdinato(lista, 7);
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        std::printf("%d ", p->valore);
    }
    std::printf("\n");
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 7;
}
"""

FANTASMA = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    InsTesta(lista, 2);
    InsTesta(lista, 1);
    NodoLista* tenuto = lista;
    DelTesta(lista);
    int dopo = 0;
    InitLista(lista);
    dopo = 1;
    return dopo - 1 + (tenuto == nullptr);
}
"""

NULLO = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    int v = lista->valore;
    return v;
}
"""

INFINITO = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    InsTesta(lista, 1);
    int giri = 0;
    while (lista != nullptr) {
        ++giri;
    }
    return giri;
}
"""

CICLO = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    InsTesta(lista, 2);
    InsTesta(lista, 1);
    lista->succ->succ = lista;
    int ultimo = 0;
    EstrCoda(lista, ultimo);
    return ultimo;
}
"""

INGRESSO = r"""#include <iostream>
#include "lista.h"
int main() {
    int n = 0;
    std::cout << "how many? ";
    std::cin >> n;
    NodoLista* lista;
    InitLista(lista);
    for (int i = 0; i < n; ++i) {
        InsTesta(lista, i);
    }
    std::cout << "built " << n;
    std::cout << " nodes\n";
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
"""

ERRATO = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista)
    return 0;
}
"""

RITORNI = r"""#include "lista.h"
int main() {
    NodoLista* lista;
    InitLista(lista);
    for (int v = 1; v <= 3; ++v) InsTesta(lista, v);
    int cercato = 2;
    const bool c = esiste(lista, cercato);
    const int tolti = eliminaElemPostoDispari(lista);
    while (lista != nullptr) DelTesta(lista);
    return c && tolti == 1 ? 0 : 1;
}
"""

GLOBALE = r"""#include "lista.h"
NodoLista* testa = nullptr;
int main() {
    InsTesta(testa, 1);
    InsTesta(testa, 2);
    int fatto = 1;
    DelTesta(testa);
    DelTesta(testa);
    return fatto - 1;
}
"""

ARGOMENTI = r"""#include <cstdio>
#include <cstdlib>
#include "lista.h"
int main(int argc, char** argv) {
    NodoLista* lista = nullptr;
    for (int i = 1; i < argc; ++i) {
        InsCoda(lista, std::atoi(argv[i]));
    }
    for (const NodoLista* n = lista; n != nullptr; n = n->succ) {
        std::printf("%d ", n->valore);
    }
    return argc - 1;
}
"""

SALUTO = r"""#include <cstdio>
#include "lista.h"
int main() {
    std::puts("hello");
    return 4;
}
"""

# A learner's own InsTesta, beside the library's InsCoda.
PROPRIA = r"""#include "lista.h"
void InsTesta(NodoLista*& lista, int valore) {
    NodoLista* nuovo = new NodoLista{valore, lista};
    lista = nuovo;
}
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 2);
    InsCoda(lista, 5);
    return lista->valore + lista->succ->valore;
}
"""

STRUTTURA = r"""#include "lista.h"
struct Coda { int quanti; NodoLista* testa; };
int main() {
    Coda c{0, nullptr};
    InsTesta(c.testa, 2);
    InsTesta(c.testa, 1);
    NodoLista* teste[2] = {nullptr, nullptr};
    InsTesta(teste[1], 3);
    c.quanti = 2;
    c.testa = nullptr;
    return 0;
}
"""

SCRIPT = """InsTesta 3
InsCoda 4   # a comment
ribaltaIterativo
DelTesta
"""


# --- running ------------------------------------------------------------------

class Fallito(Exception):
    pass


def verifica(condizione, messaggio):
    if not condizione:
        raise Fallito(messaggio)


def esegui(comando, **opzioni):
    """subprocess.run through lista_limita (LISTA_LIMITA, from the test):
    a run that writes more than a mebibyte is stopped (status 125) and its
    case fails, with a small log, instead of filling the disk."""
    limita = os.environ.get("LISTA_LIMITA")
    return subprocess.run([limita, *comando] if limita else comando, **opzioni)


def traccia(programma, cartella, nome, testo, opzioni=(), ingresso=None, dopo=()):
    """Writes the source (or script), traces it, and returns (status,
    stdout, stderr, records, seconds)."""
    os.makedirs(cartella, exist_ok=True)
    with open(os.path.join(cartella, nome), "w", encoding="utf-8") as f:
        f.write(testo)
    json_file = os.path.join(cartella, "traccia.jsonl")
    if os.path.exists(json_file):
        os.remove(json_file)
    comando = [programma, "--json", "traccia.jsonl", *opzioni, nome]
    if dopo:
        comando += ["--", *dopo]
    inizio = time.monotonic()
    esito = esegui(comando, cwd=cartella, input=ingresso or "", capture_output=True,
                   text=True, timeout=120)
    secondi = time.monotonic() - inizio
    record = []
    if os.path.exists(json_file):
        with open(json_file, encoding="utf-8") as f:
            record = [json.loads(r) for r in f]
    return esito.returncode, esito.stdout, esito.stderr, record, secondi


def passi(record):
    """The steps, each with every node that exists at it in "nodi", in order
    of id: the trace writes only the nodes that changed, and the ids of
    those that stopped existing."""
    attuali = {}
    risultato = []
    for r in record:
        if "passo" not in r:
            continue
        for n in r.get("nodi", []):
            attuali[n["id"]] = n
        for ident in r.get("rimossi", []):
            attuali.pop(ident, None)
        p = dict(r)
        p["nodi"] = [attuali[k] for k in sorted(attuali)]
        risultato.append(p)
    return risultato


def cornici(passo, funzione):
    return [c for c in passo["pila"] if c["funzione"] == funzione]


def variabile(cornice, nome):
    for v in cornice["variabili"]:
        if v["nome"] == nome:
            return v
    raise Fallito("no variable %s in %s" % (nome, cornice["funzione"]))


def nodo(passo, ident):
    for n in passo["nodi"]:
        if n["id"] == ident:
            return n
    return None


def campo(n, nome):
    """A node's member record, by name."""
    for c in n["campi"]:
        if c["nome"] == nome:
            return c
    raise Fallito("no member %s in node %s" % (nome, n))


def valore(n, nome="valore"):
    """A NodoLista's value as a number (None when not set), or another member's text."""
    testo = campo(n, nome)["valore"]
    if nome == "valore" and testo is not None:
        return int(testo)
    return testo


def succ(n, nome="succ"):
    """Where a node's link points: an id, None, or "?"."""
    return campo(n, nome)["punta"]


# --- the contract ---------------------------------------------------------------

def contratto_variabile(v, ids, dove):
    """A variable, or a member of a struct variable, in its form."""
    verifica(list(v)[:3] == ["nome", "tipo", "valore"], "%s: variable keys" % dove)
    altre = [k for k in ("punta", "rif", "cella", "nodo", "campi", "illeggibile") if k in v]
    verifica(list(v)[3:] == altre, "%s: variable keys: %s" % (dove, list(v)))
    verifica(v["valore"] is None or isinstance(v["valore"], str), "valore")
    verifica("illeggibile" not in v or (v["valore"] is None and
                                        isinstance(v["illeggibile"], str)),
             "an unreadable variable has no value")
    verifica(("nodo" not in v and "campi" not in v) or v["valore"] is None,
             "%s: a node or a struct has no value of its own" % dove)
    if "punta" in v:
        verifica(v["punta"] is None or v["punta"] == "?" or v["punta"] in ids,
                 "punta is a node, null or ?")
    if "nodo" in v:
        verifica(v["nodo"] == "?" or v["nodo"] in ids, "%s: nodo is a node: %s" % (dove, v))
    for chiave in ("rif", "cella"):
        r = v.get(chiave)
        if r is not None and r != "?":
            verifica(r.keys() in ({"funzione", "nome"}, {"nodo", "campo"}), chiave)
            verifica("nodo" not in r or r["nodo"] in ids, "a node's link")
    verifica("cella" not in v or v["cella"] is not None or v["valore"] == "0x0",
             "cella null only for nullptr")
    for c in v.get("campi", []):
        contratto_variabile(c, ids, dove + "." + c["nome"])


def contratto_nodo(n, tipi, ids, sorgenti):
    """A node's record in its form: its members those of its type."""
    chiavi = ["id", "tipo", "dove"] + (["nome"] if n["dove"] != "heap" else []) + [
        "campi", "stato", "allocato"] + (["liberato"] if n["stato"] == "liberato" else [])
    verifica(list(n) == chiavi, "node keys: %s" % list(n))
    verifica(n["tipo"] in tipi, "a node of a type the header lists: %s" % n["tipo"])
    verifica(n["dove"] in ("heap", "pila", "globale"), "dove")
    verifica(n["dove"] == "heap" or n["stato"] != "liberato", "only a heap node is freed")
    membri = tipi[n["tipo"]]
    verifica([(c["nome"], c["tipo"]) for c in n["campi"]] ==
             [(m["nome"], m["tipo"]) for m in membri], "the members of its type: %s" % n)
    for c, m in zip(n["campi"], membri):
        verifica(c["valore"] is None or isinstance(c["valore"], str), "a member's valore")
        if m.get("collegamento"):
            verifica(list(c) == ["nome", "tipo", "valore", "punta"], "a link's keys: %s" % c)
            verifica(c["punta"] is None or c["punta"] == "?" or c["punta"] in ids,
                     "a link points at a node, null or ?: %s" % c)
            verifica(c["punta"] is not None or c["valore"] == "0x0", "null only for nullptr")
    verifica(n["stato"] in ("raggiungibile", "perso", "liberato"), "stato")
    verifica(n["dove"] == "heap" or n["stato"] == "raggiungibile",
             "a local or global node is reachable")
    for dove in [n["allocato"]] + ([n["liberato"]] if "liberato" in n else []):
        verifica(list(dove) == ["file", "riga"] and dove["file"] in sorgenti
                 and 1 <= dove["riga"] <= len(sorgenti[dove["file"]]),
                 "where a node was allocated or freed: %s" % dove)


def contratto(record, sorgente):
    """Holds a whole trace to the JSON contract."""
    verifica(len(record) >= 2, "a trace has a header and a last record")
    testa = record[0]
    verifica(list(testa) == ["traccia", "programma", "sorgenti", "libreria", "tipi"],
             "header keys: %s" % list(testa))
    verifica(testa["traccia"] == 3, "format 3")
    verifica(testa["libreria"] == [LIBRERIA], "the library's file: %s" % testa["libreria"])
    verifica(all(isinstance(r, list) and all(isinstance(x, str) for x in r)
                 for r in testa["sorgenti"].values()), "sources are lists of lines")
    verifica(sorgente in testa["sorgenti"], "%s among the sources" % sorgente)
    verifica(LIBRERIA in testa["sorgenti"], "the library among the sources")
    tipi = {}
    for tipo in testa["tipi"]:
        verifica(list(tipo) == ["nome", "campi"] and tipo["nome"] not in tipi, "a node type")
        for m in tipo["campi"]:
            verifica(list(m) in (["nome", "tipo"], ["nome", "tipo", "collegamento"]) and
                     m.get("collegamento", True) is True, "a node type's member: %s" % m)
        verifica(any(m.get("collegamento") for m in tipo["campi"]), "a node type has a link")
        tipi[tipo["nome"]] = tipo["campi"]
    verifica("NodoLista" in tipi, "the library's node type")
    ultimo = record[-1]
    verifica(list(ultimo) == ["fine", "stato", "segnale", "file", "riga", "passi", "uscita",
                              "errori"] + (["memoria"] if "memoria" in ultimo else []),
             "last record keys: %s" % list(ultimo))
    verifica(ultimo["fine"] in ("uscito", "segnale", "passi", "tempo"), "fine")
    verifica(ultimo["passi"] == len(record) - 2, "passi counts the steps")
    uscita = ""
    errori = ""
    attuali = {}  # id -> its last record, while it exists
    visti = 0  # the highest id so far
    for i, p in enumerate(record[1:-1]):
        chiavi = [k for k in p]
        attese = ["passo", "evento"] + (["ritorna"] if "ritorna" in p else []) + (
            ["punta"] if "punta" in p else []) + [
            "file", "riga", "funzione"] + (["contesto"] if "contesto" in p else []) + [
            "pila"] + [k for k in ("nodi", "rimossi", "uscita", "errori", "memoria") if k in p]
        verifica(chiavi == attese, "step %d keys: %s" % (i, chiavi))
        verifica(p["passo"] == i, "steps numbered from 0")
        verifica(p["evento"] in ("riga", "chiamata", "ritorno"), "evento")
        verifica("ritorna" not in p or p["evento"] == "ritorno", "ritorna only on a return")
        verifica("punta" not in p or ("ritorna" in p and p["ritorna"].startswith("0x") and
                                      (p["punta"] in (None, "?") or p["punta"] in attuali or
                                       any(n["id"] == p["punta"] for n in p.get("nodi", [])))),
                 "a returned address's node: %s" % p.get("punta"))
        verifica(p["file"] in testa["sorgenti"], "step %d file %s is a source" % (i, p["file"]))
        verifica(1 <= p["riga"] <= len(testa["sorgenti"][p["file"]]), "line within the file")
        verifica("(" not in p["funzione"], "function names without parameters")
        verifica("uscita" not in p or p["uscita"], "a step carries only output it wrote")
        verifica("errori" not in p or p["errori"], "a step carries only errors it wrote")
        for e in p.get("memoria", []):
            blocco = e.get("blocco", {})
            fuori = ["errore", "accesso", "indirizzo"] + [
                k for k in ("byte", "blocco", "seguente", "variabile") if k in e]
            verifica(list(e) in (["errore", "accesso", "nodo", "campo", "file", "riga"],
                                 ["errore", "nodo", "file", "riga"]) and
                     e["errore"] in ("liberato", "non_impostato", "doppio") or
                     list(e) == fuori + ["file", "riga"] and e["errore"] == "fuori" and
                     re.fullmatch(r"0x[0-9a-f]+", e["indirizzo"]) and
                     list(blocco) in ([], ["inizio", "dimensione"] + [
                         k for k in ("allocato", "liberato", "spostato") if k in blocco]) and
                     list(e.get("variabile", {})) in ([], ["nome", "inizio", "dimensione",
                                                           "elemento"]) and
                     not ("variabile" in e and ("blocco" in e or "seguente" in e)),
                     "a memory error: %s" % e)
            verifica(e.get("accesso", "lettura") in ("lettura", "scrittura") and
                     e["file"] in testa["sorgenti"], "a memory error's access and line: %s" % e)
        uscita += p.get("uscita", "")
        errori += p.get("errori", "")
        # Nodes change in place: a step holds only those whose record changed.
        verifica("nodi" not in p or p["nodi"], "a step holds nodes only when some changed")
        ids_passo = [n["id"] for n in p.get("nodi", [])]
        verifica(ids_passo == sorted(set(ids_passo)), "a step's nodes in order of id")
        for n in p.get("nodi", []):
            if n["id"] > visti:
                verifica(n["id"] == visti + 1, "ids from 1 in order of first appearance")
                visti = n["id"]
            else:
                verifica(n["id"] in attuali, "a node removed never comes back: %s" % n)
                verifica(attuali[n["id"]] != n, "step %d: node %d written unchanged" %
                         (i, n["id"]))
                verifica(attuali[n["id"]]["stato"] != "liberato", "a freed node never changes")
                verifica(attuali[n["id"]]["dove"] == n["dove"], "a node stays where it is")
            attuali[n["id"]] = n
        for ident in p.get("rimossi", []):
            verifica(ident in attuali and attuali[ident]["dove"] != "globale",
                     "a node removed existed, and a global never is: %s" % ident)
            del attuali[ident]
        verifica(i > 0 or len(attuali) == visti, "the first step holds every node")
        ids = set(attuali)
        for n in p.get("nodi", []):
            contratto_nodo(n, tipi, ids, testa["sorgenti"])
        omesse = [j for j, c in enumerate(p["pila"]) if "omesse" in c]
        if omesse:
            tracciate = [c for c in p["pila"] if c.get("funzione") != "::"]
            verifica(omesse == [10] and len(tracciate) == 15 and
                     list(tracciate[10]) == ["omesse"] and tracciate[10]["omesse"] > 0,
                     "a deep stack: 10 frames, the omitted, 4 frames")
        for j, c in enumerate(p["pila"]):
            if "omesse" in c:
                continue
            verifica(list(c) == ["funzione", "file", "riga", "variabili"], "frame keys")
            verifica(c["funzione"] != "::" or (j == len(p["pila"]) - 1 and c["riga"] is None),
                     "the globals' frame is the last, at no line")
            for v in c["variabili"]:
                contratto_variabile(v, ids, v["nome"])
                puntatore = v["tipo"].rstrip("&").rstrip()
                if puntatore.endswith(" *") and puntatore[:-2] in tipi and \
                        v["valore"] is not None:
                    verifica("punta" in v, "a node pointer has punta: %s" % v)
                if v["tipo"] in tipi:
                    verifica("nodo" in v, "a variable of a node type is a node: %s" % v)
    verifica(ultimo["uscita"].startswith(uscita), "the whole output ends the trace")
    verifica(ultimo["errori"].startswith(errori), "the whole stderr ends the trace")


# --- the cases ----------------------------------------------------------------------

def caso_inscoda(t):
    stato, _, _, record, _ = t("inscoda.cpp", INSCODA)
    verifica(stato == 0, "status %d" % stato)
    contratto(record, "inscoda.cpp")
    ps = passi(record)
    dentro = [p for p in ps if p["funzione"] == "InsCoda" and p["file"] == LIBRERIA]
    verifica(dentro and dentro[0]["evento"] == "chiamata", "InsCoda's call step")
    chiamata = dentro[0]
    verifica(chiamata["riga"] == 7, "the call at InsCoda's opening line")
    parametri = {v["nome"]: v["valore"] for v in chiamata["pila"][0]["variabili"]}
    verifica(parametri["valore"] == "9", "parameters bound at the call")
    walk = [p for p in dentro if p["riga"] == 14 and p["evento"] == "riga"]
    verifica(len(walk) == 3, "the walk's line once per node walked: %d" % len(walk))
    allocazione = [i for i, p in enumerate(ps) if p["funzione"] == "InsCoda" and p["riga"] == 8]
    verifica(len(allocazione) == 1, "one allocation line")
    i = allocazione[0]
    verifica(len(ps[i]["nodi"]) == 3 and len(ps[i + 1]["nodi"]) == 4,
             "the new node appears at the step after its allocation")
    nuovo = nodo(ps[i + 1], 4)
    verifica(valore(nuovo) == 9 and succ(nuovo) is None, "the new node's value and succ")
    verifica(variabile(ps[i + 1]["pila"][0], "nuovo")["punta"] == 4, "nuovo points at it")
    verifica(variabile(ps[i]["pila"][0], "nuovo")["valore"] is None,
             "nuovo is not initialised before its line ran")
    # main's lista, declared without a value, has one when InitLista is back.
    ritorno = next(p for p in ps if p["evento"] == "ritorno")
    verifica(ritorno["riga"] == 4 and variabile(ritorno["pila"][0], "lista")["valore"] == "0x0",
             "lista set by InitLista: %s" % ritorno["pila"][0])
    verifica(variabile(ps[1]["pila"][0], "lista")["valore"] is None,
             "lista not initialised before InitLista")
    # InitLista's reference to it shows no value either, until its line ran.
    dentro = variabile(ps[2]["pila"][0], "lista")
    verifica(ps[2]["funzione"] == "InitLista" and dentro["valore"] is None and
             dentro["punta"] == "?" and dentro["rif"] == {"funzione": "main", "nome": "lista"},
             "the reference to a local with no value: %s" % dentro)


def caso_ribalta(t):
    stato, _, _, record, _ = t("ribalta.cpp", RIBALTA)
    verifica(stato == 0, "status %d" % stato)
    contratto(record, "ribalta.cpp")
    ps = passi(record)
    profondita = max(len(cornici(p, "ribaltaRicorsivo")) for p in ps)
    verifica(profondita == 4, "4 frames deep at its deepest, not %d" % profondita)
    # Nodes 1..4 hold 4..1, so the list runs 4, 3, 2, 1 by id.
    piu_profondo = next(p for p in ps if len(cornici(p, "ribaltaRicorsivo")) == 4)
    livelli = list(reversed(cornici(piu_profondo, "ribaltaRicorsivo")))  # outermost first
    attesi = [{"funzione": "main", "nome": "lista"}, {"nodo": 4, "campo": "succ"},
              {"nodo": 3, "campo": "succ"}, {"nodo": 2, "campo": "succ"}]
    for livello, atteso in zip(livelli, attesi):
        verifica(variabile(livello, "lista")["rif"] == atteso,
                 "lista refers to %s, not %s" % (atteso, variabile(livello, "lista")["rif"]))
        verifica(variabile(livello, "lista")["tipo"] == "NodoLista *&", "the reference's type")
    verifica(piu_profondo["pila"][0]["funzione"] == "ribaltaRicorsivo", "innermost first")
    verifica(piu_profondo["pila"][-1]["funzione"] == "main", "main outermost")
    # The links, in the order they change.
    cambi = []
    prima = {}
    for p in ps:
        for n in p["nodi"]:
            if n["id"] in prima and prima[n["id"]] != succ(n):
                if any(c["funzione"] == "ribaltaRicorsivo" for c in p["pila"]) or \
                        p["evento"] == "ritorno":
                    cambi.append((n["id"], succ(n)))
            prima[n["id"]] = succ(n)
    # Each level cuts primo's link, turns secondo's back to primo, and
    # stores the new first node through lista, into the link before it.
    verifica(cambi[:8] == [(2, None), (1, 2), (3, 1), (3, None), (2, 3), (4, 1), (4, None),
                           (3, 4)], "the links turn in the code's order: %s" % cambi[:8])
    ritorni = [p for p in ps if p["evento"] == "ritorno" and p["pila"][0]["funzione"] ==
               "ribaltaRicorsivo"]
    verifica(len(ritorni) == 3 and all(p["riga"] == 133 for p in ritorni),
             "each inner return at the caller's line")
    verifica(all(p["ritorna"].startswith("0x") for p in ritorni), "returns a pointer")


def caso_ordinata(t):
    stato, uscita, _, record, _ = t("ordinata.cpp", ORDINATA)
    verifica(stato == 7, "the program's own status, not %d" % stato)
    verifica(uscita == "1 5 7 \n", "output passed through: %r" % uscita)
    contratto(record, "ordinata.cpp")
    ps = passi(record)
    mie = [p for p in ps if p["funzione"] == "inserisciOrdinato"]
    chiamate = [p for p in mie if p["evento"] == "chiamata"]
    verifica(len(chiamate) == 3 and all(p["riga"] == 4 for p in chiamate), "three calls")
    # The third call (7 into 1, 5) walks once: its lines in order.
    terza = ps.index(chiamate[2])
    righe = []
    for p in ps[terza:]:
        if p["funzione"] != "inserisciOrdinato":
            break
        righe.append(p["riga"])
    verifica(righe == [4, 5, 6, 11, 12, 13, 12, 15, 16, 17],
             "line by line: %s" % righe)
    durante = [p for p in ps[terza:terza + len(righe)]]
    corrente = [variabile(p["pila"][0], "corrente")["valore"] for p in durante]
    verifica(corrente[:4] == [None] * 4 and all(c is not None for c in corrente[4:]),
             "corrente has a value once line 11 ran: %s" % corrente)
    ultimo = durante[-1]
    verifica([variabile(ultimo["pila"][0], n)["punta"] for n in ("nuovo", "corrente")] == [3, 1],
             "nuovo and corrente name their nodes")
    verifica(ultimo["pila"][1]["funzione"] == "main", "main's frame below")
    verifica(record[-1]["uscita"] == "1 5 7 \n", "the whole output")
    scritto = next(p for p in ps if p.get("uscita"))
    verifica(scritto["uscita"] == "1 ", "output at the step after the printf that wrote it, "
             "unflushed: %r" % scritto["uscita"])


def caso_fantasma(t):
    stato, _, _, record, _ = t("fantasma.cpp", FANTASMA)
    verifica(stato == 0, "status %d" % stato)
    contratto(record, "fantasma.cpp")
    ps = passi(record)
    dopo = next(p for p in ps if p["file"] == "fantasma.cpp" and p["riga"] == 9)
    tenuto = variabile(dopo["pila"][0], "tenuto")
    verifica(tenuto["punta"] == 2, "tenuto still names the node it held")
    verifica(nodo(dopo, 2)["stato"] == "liberato" and valore(nodo(dopo, 2)) == 1,
             "a freed ghost with its last value")
    verifica(nodo(dopo, 1)["stato"] == "raggiungibile", "the other node reachable")
    fine = next(p for p in ps if p["file"] == "fantasma.cpp" and p["riga"] == 11)
    verifica(nodo(fine, 1)["stato"] == "perso", "InitLista loses the node")
    verifica(nodo(fine, 2)["stato"] == "liberato", "the ghost stays freed")


def caso_nullo(t):
    stato, _, _, record, _ = t("nullo.cpp", NULLO)
    verifica(stato == 139, "status %d" % stato)
    contratto(record, "nullo.cpp")
    fine = record[-1]
    verifica(fine["fine"] == "segnale" and fine["segnale"] == "SIGSEGV", "segnale: %s" % fine)
    verifica(fine["file"] == "nullo.cpp" and fine["riga"] == 5, "where: %s" % fine)
    verifica(fine["stato"] == 139, "the status in the record")
    # --max-steps N stops where step N would have been, N = 1 as any other.
    tutti = passi(record)
    for n in (1, 2, 4):
        stato, _, _, corto, _ = t("nullo.cpp", NULLO, opzioni=("--max-steps", str(n)))
        verifica(stato == 124 and len(passi(corto)) == n, "--max-steps %d: %d" % (n, stato))
        verifica((corto[-1]["fine"], corto[-1]["file"], corto[-1]["riga"]) ==
                 ("passi", tutti[n]["file"], tutti[n]["riga"]),
                 "--max-steps %d stops at step %d's line: %s" % (n, n, corto[-1]))


def caso_infinito(t):
    stato, _, _, record, secondi = t("infinito.cpp", INFINITO,
                                     opzioni=("--timeout", "2", "--max-steps", "100000000"))
    verifica(stato == 124, "status %d" % stato)
    contratto(record, "infinito.cpp")
    fine = record[-1]
    verifica(fine["fine"] == "tempo" and fine["stato"] == 124, "tempo: %s" % fine)
    verifica(fine["file"] == "infinito.cpp" and fine["riga"] in (7, 8), "where: %s" % fine)
    verifica(secondi < 2 + 30, "it stopped (after %.1f s)" % secondi)
    verifica(len(passi(record)) > 10, "the steps before the limit are kept")


def caso_interrotto(t):
    """SIGTERM to the tracer while gdb runs ends gdb and the program too, and
    leaves neither its work folder nor the --json file behind: 143."""
    cartella = t.cartella
    os.makedirs(os.path.join(cartella, "tmp"))
    with open(os.path.join(cartella, "infinito.cpp"), "w", encoding="utf-8") as f:
        f.write(INFINITO)
    tracciatore = subprocess.Popen(
        [t.programma, "--json", "fermo.jsonl", "--timeout", "30", "--max-steps", "100000000",
         "infinito.cpp"], cwd=cartella, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE, env=dict(os.environ, TMPDIR=os.path.join(cartella, "tmp")))
    # Once gdb has written its first step, it is tracing.
    lavoro = None
    for _ in range(600):
        voci = os.listdir(os.path.join(cartella, "tmp"))
        if voci and os.path.exists(os.path.join(cartella, "tmp", voci[0], "traccia.jsonl")):
            lavoro = os.path.join(cartella, "tmp", voci[0])
            if os.path.getsize(os.path.join(lavoro, "traccia.jsonl")) > 0:
                break
        time.sleep(0.05)
    verifica(lavoro is not None, "gdb started")
    tracciatore.terminate()
    _, errori = tracciatore.communicate(timeout=60)
    verifica(tracciatore.returncode == 143, "status %d: %r" % (tracciatore.returncode, errori))
    verifica(os.listdir(os.path.join(cartella, "tmp")) == [], "the work folder removed")
    verifica(not [f for f in os.listdir(cartella) if "fermo.jsonl" in f],
             "neither the --json file nor its temporary file")
    rimasti = []
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if lavoro.encode() in f.read():
                    rimasti.append(pid)
        except OSError:
            pass
    verifica(not rimasti, "gdb and the program ended with the tracer: %s" % rimasti)


def caso_ciclo(t):
    stato, _, _, record, _ = t("ciclo.cpp", CICLO, opzioni=("--max-steps", "300"))
    verifica(stato == 124, "status %d" % stato)
    contratto(record, "ciclo.cpp")
    fine = record[-1]
    verifica(fine["fine"] == "passi" and fine["passi"] == 300, "passi: %s" % fine)
    verifica(fine["file"] == LIBRERIA and fine["riga"] in (45, 46), "where: %s" % fine)
    ultimo = passi(record)[-1]
    verifica(succ(nodo(ultimo, 2)) == 1, "the cycle is shown as it is")


def caso_ingresso(t):
    stato, uscita, _, record, _ = t("ingresso.cpp", INGRESSO, ingresso="3\n")
    verifica(stato == 0, "status %d" % stato)
    verifica(uscita == "how many? built 3 nodes\n", "output: %r" % uscita)
    contratto(record, "ingresso.cpp")
    ps = passi(record)
    verifica(max(len(p["nodi"]) for p in ps) == 3, "3 nodes from the input")
    chiesto = next(p for p in ps if p.get("uscita"))
    verifica(chiesto["uscita"] == "how many? ", "the prompt at its step: %r" % chiesto["uscita"])
    scritti = [p["uscita"] for p in ps if p.get("uscita")]
    verifica(scritti[:2] == ["how many? ", "built 3"], "each write at its own step: %r" % scritti)


def caso_errato(t):
    stato, _, errori, record, _ = t("errato.cpp", ERRATO)
    verifica(stato == 2, "status %d" % stato)
    verifica("errato.cpp:4:" in errori and "error" in errori, "the compiler's message: %s" % errori)
    verifica(not record, "no trace")
    verifica(not os.path.exists(os.path.join(t.cartella, "traccia.jsonl")), "no --json file")
    esito = esegui([t.programma, "errato.cpp"], cwd=t.cartella, capture_output=True,
                   text=True, timeout=120)
    verifica(esito.returncode == 2 and not os.path.exists(os.path.join(t.cartella, "errato.html")),
             "no page left behind")
    # An --svg folder keeps an earlier run's pictures when the sources do not compile.
    vecchie = os.path.join(t.cartella, "vecchie")
    os.mkdir(vecchie, 0o755)
    with open(os.path.join(vecchie, "step-0000.svg"), "w", encoding="utf-8") as f:
        f.write("<svg/>")
    esito = esegui([t.programma, "--svg", "vecchie", "errato.cpp"], cwd=t.cartella,
                   capture_output=True, text=True, timeout=120)
    verifica(esito.returncode == 2 and os.listdir(vecchie) == ["step-0000.svg"],
             "the earlier pictures stay: %d %r" % (esito.returncode, os.listdir(vecchie)))
    # A program built without debugging information: status 2, saying how to build it.
    esito = esegui([t.programma, "--json", "vero.jsonl", "--", shutil.which("true")],
                   cwd=t.cartella, capture_output=True, text=True, timeout=120)
    verifica(esito.returncode == 2 and "build it with -g against lista::traccia" in esito.stderr
             and not os.path.exists(os.path.join(t.cartella, "vero.jsonl")),
             "a program without -g: %d %r" % (esito.returncode, esito.stderr))
    # One built with -g but without the library: status 2, saying so.
    with open(os.path.join(t.cartella, "senza.cpp"), "w", encoding="utf-8") as f:
        f.write("int main() { return 0; }\n")
    subprocess.run(["c++", "-g", "-O0", "-o", "senza", "senza.cpp"], cwd=t.cartella, check=True,
                   timeout=120)
    esito = esegui([t.programma, "--json", "senza.jsonl", "--", "./senza"],
                   cwd=t.cartella, capture_output=True, text=True, timeout=120)
    verifica(esito.returncode == 2 and "no debug information for the list library" in esito.stderr
             and not os.path.exists(os.path.join(t.cartella, "senza.jsonl")),
             "a program without the library: %d %r" % (esito.returncode, esito.stderr))


def caso_struttura(t):
    """A head kept in a struct's member or in an array keeps its nodes
    reachable."""
    stato, _, _, record, _ = t("struttura.cpp", STRUTTURA)
    verifica(stato == 0, "status %d" % stato)
    contratto(record, "struttura.cpp")
    ps = [p for p in passi(record) if p["file"] == "struttura.cpp"]
    passo = next(p for p in ps if p["riga"] == 9)
    verifica([n["stato"] for n in passo["nodi"]] == ["raggiungibile"] * 3,
             "reachable from c.testa and teste[1]: %s" % passo["nodi"])
    passo = next(p for p in ps if p["riga"] == 11)
    verifica([n["stato"] for n in passo["nodi"]] == ["perso", "perso", "raggiungibile"],
             "lost once c.testa no longer holds them: %s" % passo["nodi"])


def caso_senza_lista(t):
    """A program that calls nothing of the library's is traced too."""
    stato, uscita, errori, record, _ = t("saluto.cpp", SALUTO)
    verifica(stato == 4, "status %d: %s" % (stato, errori))
    verifica(uscita == "hello\n", "output: %r" % uscita)
    contratto(record, "saluto.cpp")
    righe = [(p["evento"], p["riga"]) for p in passi(record)]
    # The closing brace's line is a step of its own under g++, not clang++.
    verifica(righe in ([("chiamata", 3), ("riga", 4), ("riga", 5), ("riga", 6)],
                       [("chiamata", 3), ("riga", 4), ("riga", 5)]), "main's lines: %s" % righe)


def caso_propria(t):
    """A program that defines one of the library's functions itself links,
    and its own definition is the one that runs: the library supplies the
    others."""
    stato, _, errori, record, _ = t("propria.cpp", PROPRIA)
    verifica(stato == 7, "status %d: %s" % (stato, errori))
    contratto(record, "propria.cpp")
    ps = passi(record)
    verifica({p["file"] for p in ps if p["funzione"] == "InsTesta"} == {"propria.cpp"},
             "InsTesta runs from the program's own source")
    verifica(any(p["funzione"] == "InsCoda" and p["file"] == LIBRERIA for p in ps),
             "InsCoda runs from the library")


def caso_argomenti(t):
    """The sources' program gets what follows "--", even what looks like an
    option, and options may come after the sources."""
    stato, uscita, _, record, _ = t("argomenti.cpp", ARGOMENTI, dopo=("5", "-3", "--json"))
    verifica(stato == 3, "status %d" % stato)
    verifica(uscita == "5 -3 0 ", "the arguments reached the program: %r" % uscita)
    contratto(record, "argomenti.cpp")
    verifica([valore(n) for n in passi(record)[-1]["nodi"]] == [5, -3, 0], "3 nodes")
    esito = esegui([t.programma, "argomenti.cpp", "--json", "dopo.jsonl", "--", "7"],
                   cwd=t.cartella, capture_output=True, text=True, timeout=120)
    verifica(esito.returncode == 1 and esito.stdout == "7 ",
             "an option after the source: %d %r %r" % (esito.returncode, esito.stdout,
                                                       esito.stderr))
    verifica(os.path.exists(os.path.join(t.cartella, "dopo.jsonl")), "its --json written")


def caso_script(t):
    stato, uscita, _, record, _ = t("prova.lista", SCRIPT)
    verifica(stato == 0, "status %d" % stato)
    verifica(uscita == "3\t\n3\t4\t\n4\t3\t\n3\t\n", "the shell's output: %r" % uscita)
    contratto(record, "prova.lista")
    ps = passi(record)
    verifica(ps, "steps")
    for p in ps:
        if p["evento"] != "ritorno":
            verifica(p["file"] == LIBRERIA, "only library lines: %s:%d" % (p["file"], p["riga"]))
        verifica(p["contesto"]["file"] == "prova.lista", "the script line as context")
    righe = sorted({p["contesto"]["riga"] for p in ps})
    verifica(righe == [1, 2, 3, 4], "every command's line: %s" % righe)
    chiamate = [p["funzione"] for p in ps if p["evento"] == "chiamata"]
    verifica(chiamate == ["InsTesta", "InsCoda", "ribaltaIterativo", "DelTesta"],
             "one call a command: %s" % chiamate)
    ultimo = ps[-1]
    verifica([n["stato"] for n in ultimo["nodi"]] == ["raggiungibile", "liberato"],
             "the session's list holds what is reachable")


def caso_nomi(t):
    """A learner's file traced whatever its name, those of the tracer's own
    work files and the library's among them."""
    os.makedirs(os.path.join(t.cartella, "libreria"), exist_ok=True)
    for nome in ("uscita", "errori", "traccia", "esito", "config", "gdb", "programma", "lista",
                 "libreria/lista"):
        stato, _, errori, record, _ = t(nome + ".cpp", INSCODA)
        verifica(stato == 0, "%s.cpp: status %d: %s" % (nome, stato, errori))
        if nome + ".cpp" != LIBRERIA:
            contratto(record, nome + ".cpp")
        propri = {p["file"] for p in passi(record) if p.get("funzione") == "main"}
        verifica(propri == {nome + ".cpp"}, "%s.cpp: main's steps are in %s" % (nome, propri))
        # The library's steps go by a name of the library's own, never the
        # learner's file, whose name or path it may share.
        suo = os.path.realpath(os.path.join(t.cartella, nome + ".cpp"))
        altri = {p["file"] for p in passi(record) if p.get("funzione") == "InsCoda"}
        verifica(len(altri) == 1 and not altri & propri and
                 os.path.realpath(os.path.join(t.cartella, next(iter(altri)))) != suo,
                 "%s.cpp: the library's steps are in %s" % (nome, altri))


def caso_solo_libreria(t):
    stato, _, _, record, _ = t("inscoda.cpp", INSCODA, opzioni=("--library-only",))
    verifica(stato == 0, "status %d" % stato)
    contratto(record, "inscoda.cpp")
    ps = passi(record)
    for p in ps:
        if p["evento"] != "ritorno":
            verifica(p["file"] == LIBRERIA, "only library lines: %s:%d" % (p["file"], p["riga"]))
    chiamate = [p["funzione"] for p in ps if p["evento"] == "chiamata"]
    verifica(chiamate == ["InitLista", "InsTesta", "InsTesta", "InsTesta", "InsCoda", "DelTesta",
                          "DelTesta", "DelTesta", "DelTesta"], "calls: %s" % chiamate)
    # --show-library (and its Italian spelling --libreria) opens the page
    # of the whole program with the library's lines shown.
    for opzione, mostra in (((), "false"), (("--show-library",), "true"),
                            (("--libreria",), "true")):
        stato, _, _, _, _ = t("inscoda.cpp", INSCODA, opzioni=("--html", "aperta.html") + opzione)
        with open(os.path.join(t.cartella, "aperta.html"), encoding="utf-8") as f:
            pagina = f.read()
        verifica(stato == 0 and '"mostraLibreria":%s' % mostra in pagina,
                 "%s: status %d, the page opens with mostraLibreria %s" % (opzione, stato, mostra))


def caso_uscite(t):
    """With no output option the page NAME.html, said on stderr; --svg
    writes one picture a step, from step-0000.svg."""
    cartella = t.cartella
    os.makedirs(os.path.join(cartella, "passi"))
    for vecchio in ("step-9999.svg", "nota.txt"):
        with open(os.path.join(cartella, "passi", vecchio), "w", encoding="utf-8") as f:
            f.write("an earlier run's\n")
    stato, _, errori, _, _ = t("inscoda.cpp", INSCODA, opzioni=("--svg", "passi"))
    verifica(stato == 0, "status %d" % stato)
    with open(os.path.join(cartella, "traccia.jsonl"), encoding="utf-8") as f:
        n = sum(1 for r in f if r.startswith('{"passo"'))
    figure = sorted(os.listdir(os.path.join(cartella, "passi")))
    verifica(figure == ["nota.txt"] + ["step-%04d.svg" % i for i in range(n)],
             "one picture a step, the earlier run's gone, nothing else touched: %s" % figure[:3])
    # A folder that others can change is refused before anything runs.
    aperta = os.path.join(cartella, "aperta")
    os.makedirs(aperta)
    os.chmod(aperta, 0o777)
    esito = esegui([t.programma, "--svg", "aperta", "inscoda.cpp"], cwd=cartella,
                   capture_output=True, text=True, timeout=120)
    verifica(esito.returncode == 2 and "--svg aperta" in esito.stderr and not os.listdir(aperta),
             "a folder others can write: %d %r" % (esito.returncode, esito.stderr))
    esito = esegui([t.programma, "inscoda.cpp"], cwd=cartella, capture_output=True,
                   text=True, timeout=120)
    verifica(esito.returncode == 0, "status %d: %s" % (esito.returncode, esito.stderr))
    verifica("inscoda.html" in esito.stderr, "says where the page is: %r" % esito.stderr)
    with open(os.path.join(cartella, "inscoda.html"), encoding="utf-8") as f:
        verifica(f.read().startswith("<!DOCTYPE html>"), "a page")


def caso_ritorni(t):
    """One-line loops make a step a turn; returns carry their values."""
    stato, _, _, record, _ = t("ritorni.cpp", RITORNI)
    verifica(stato == 0, "status %d" % stato)
    contratto(record, "ritorni.cpp")
    ps = passi(record)
    mie = [p for p in ps if p["file"] == "ritorni.cpp"]
    # A step each time control comes back to the line: once a turn, and once
    # more where the compiler checks the condition at the top (clang).
    for riga, giri in ((5, 3), (9, 2)):
        n = sum(1 for p in mie if p["riga"] == riga and p["evento"] == "riga")
        verifica(n in (giri, giri + 1), "line %d: %d steps for %d turns" % (riga, n, giri))
    ritorni = [(p["riga"], p.get("ritorna")) for p in mie if p["evento"] == "ritorno"]
    verifica(ritorni == [(4, None), (5, None), (5, None), (5, None), (7, "true"), (8, "1"),
                         (9, None), (9, None)], "returns, with the values of esiste and "
             "eliminaElemPostoDispari and none for the void ones: %s" % ritorni)


def caso_globale(t):
    """A head at file scope keeps its nodes reachable."""
    stato, _, _, record, _ = t("globale.cpp", GLOBALE)
    verifica(stato == 0, "status %d" % stato)
    contratto(record, "globale.cpp")
    passo = next(p for p in passi(record) if p["file"] == "globale.cpp" and p["riga"] == 7)
    verifica([n["stato"] for n in passo["nodi"]] == ["raggiungibile", "raggiungibile"],
             "reachable from the global head: %s" % passo["nodi"])


# Usage errors: (arguments, what the message says). Each ends with status 2
# before anything is compiled or run.
USI = [
    (["--max-steps", "0", "a.cpp"], "--max-steps takes a whole number from 1"),
    (["--timeout", "-1", "a.cpp"], "--timeout takes a number of seconds above 0"),
    (["--compile-timeout", "0", "a.cpp"], "--compile-timeout takes a number of seconds above 0"),
    (["--max-nodes", "1", "a.cpp"], "--max-nodes takes a whole number from 2"),
    (["--bogus", "a.cpp"], "unknown option '--bogus'"),
    (["--json"], "option '--json' needs an argument"),
    (["--library-only=1", "a.cpp"], "option '--library-only' takes no argument"),
    ([], "no source file, script or program to trace"),
    (["a.txt"], "'a.txt' is not a C++ source file"),
    (["s.lista", "a.cpp"], "a script takes no other files or arguments"),
    (["manca.cpp"], "cannot read 'manca.cpp'"),
    (["--html", "a.cpp", "a.cpp"], "is the traced file itself"),
    (["--json", "s.lista", "s.lista"], "--json s.lista is the traced file itself"),
    (["--svg", "no/such/dir", "a.cpp"], "--svg no/such/dir: cannot make the folder"),
    (["--", "no-such-program-anywhere"], "cannot run 'no-such-program-anywhere'"),
]


def caso_uso(t):
    cartella = t.cartella
    os.makedirs(cartella, exist_ok=True)
    for nome in ("a.cpp", "a.txt", "s.lista"):
        with open(os.path.join(cartella, nome), "w", encoding="utf-8") as f:
            f.write("int main() { return 0; }\n")
    for argomenti, atteso in USI:
        esito = esegui([t.programma, *argomenti], cwd=cartella, capture_output=True,
                       text=True, timeout=60)
        verifica(esito.returncode == 2, "%s: status %d" % (argomenti, esito.returncode))
        verifica(atteso in esito.stderr, "%s: %r" % (argomenti, esito.stderr))
    verifica(not os.path.exists(os.path.join(cartella, "a.html")), "nothing written")
    # Without gdb: status 2, naming the package.
    esito = esegui([t.programma, "a.cpp"], cwd=cartella, capture_output=True, text=True,
                   timeout=60, env=dict(os.environ, LISTA_GDB="no-such-gdb"))
    verifica(esito.returncode == 2 and "Debian: apt-get install gdb" in esito.stderr,
             "without gdb: %d %r" % (esito.returncode, esito.stderr))
    verifica(not os.path.exists(os.path.join(cartella, "a.html")), "no page without gdb")


CASI = {
    "inscoda": caso_inscoda,
    "ribalta": caso_ribalta,
    "ordinata": caso_ordinata,
    "fantasma": caso_fantasma,
    "nullo": caso_nullo,
    "infinito": caso_infinito,
    "ciclo": caso_ciclo,
    "interrotto": caso_interrotto,
    "ingresso": caso_ingresso,
    "errato": caso_errato,
    "argomenti": caso_argomenti,
    "senza_lista": caso_senza_lista,
    "propria": caso_propria,
    "struttura": caso_struttura,
    "script": caso_script,
    "solo_libreria": caso_solo_libreria,
    "nomi": caso_nomi,
    "ritorni": caso_ritorni,
    "globale": caso_globale,
    "uscite": caso_uscite,
    "uso": caso_uso,
}


def puo_tracciare(programma, cartella):
    """None when gdb can trace here, or why not."""
    if shutil.which(os.environ.get("LISTA_GDB", "gdb")) is None:
        return "gdb not found (apt-get install gdb)"
    stato, _, errori, _, _ = traccia(programma, cartella, "vuoto.cpp", "int main() { return 0; }\n")
    if stato == 2 and ("ptrace" in errori or "Python" in errori):
        return errori.strip()
    return None


def prova(programma, cartella):
    """What a case is given: t(FILE, TEXT, ...) traces TEXT, written as FILE
    in t.cartella, with the tracer t.programma."""
    def t(file, testo, opzioni=(), ingresso=None, dopo=()):
        return traccia(t.programma, t.cartella, file, testo, opzioni, ingresso, dopo)

    t.programma = programma
    t.cartella = cartella
    return t


def esegui_caso(casi, nome, t, etichetta="ListaTraccia."):
    """Runs casi[nome] on t and says how it went: 0 passed, 1 failed."""
    try:
        casi[nome](t)
    except Fallito as e:
        print("%s%s FAILED: %s" % (etichetta, nome, e))
        return 1
    print("%s%s passed" % (etichetta, nome))
    return 0


def main():
    programma, lavoro, nome = sys.argv[1], sys.argv[2], sys.argv[3]
    cartella = os.path.join(lavoro, nome)
    shutil.rmtree(cartella, ignore_errors=True)
    motivo = None if nome == "uso" else puo_tracciare(programma, cartella)
    if motivo is not None:
        print("ListaTraccia.%s skipped: %s" % (nome, motivo))
        return 77

    return esegui_caso(CASI, nome, prova(programma, cartella))


if __name__ == "__main__":
    sys.exit(main())
