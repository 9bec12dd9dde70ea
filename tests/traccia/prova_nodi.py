#!/usr/bin/env python3
"""What ListaTraccia shows of the learner's own node types: each case traces
one program of tests/traccia/nodi/ and checks its trace: every node of a
node type drawn as a node, its links pointing where the program made them
point, a step after a line that writes a node's member holding that node's
change, and no node of a correct program ever lost.

  prova_nodi.py LISTATRACCIA WORKDIR CASE

Exits 0 when the case passes, 1 when it fails, 77 when gdb is missing or may
not trace here (then it says why)."""

import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from prova_traccia import (  # noqa: E402
    Fallito, campo, contratto, esegui_caso, nodo, passi, prova, puo_tracciare, succ, valore,
    variabile, verifica)

PROGRAMMI = os.path.join(os.path.dirname(os.path.abspath(__file__)), "nodi")

# A line that writes a link through a pointer: `p->next = q;`, `coda->succ = nullptr;`.
RE_SCRITTURA = re.compile(r"^\s*(\w+)->(\w+)\s*=\s*([A-Za-z_]\w*)\s*;\s*$")


def traccia_programma(t, nome, stato_atteso=0):
    """The trace of tests/traccia/nodi/NOME, held to the contract and to
    what every program here must show."""
    with open(os.path.join(PROGRAMMI, nome), encoding="utf-8") as f:
        testo = f.read()
    stato, _, errori, record, _ = t(nome, testo)
    verifica(stato == stato_atteso, "status %d: %s" % (stato, errori[-2000:]))
    contratto(record, nome)
    tipi = {tipo["nome"]: tipo for tipo in record[0]["tipi"]}
    ps = passi(record)
    righe = record[0]["sorgenti"][nome]
    for i, p in enumerate(ps[:-1]):
        scritto = RE_SCRITTURA.match(righe[p["riga"] - 1]) if p["file"] == nome else None
        if scritto and p["evento"] == "riga":
            link_scritto(record, ps, i, *scritto.groups())
    return record, ps, tipi


def link_scritto(record, ps, i, puntatore, membro, sorgente):
    """After a line `puntatore->membro = sorgente;` ran (step i), the node
    puntatore pointed at links where sorgente pointed, and the step after
    holds that node whenever the link changed."""
    def punta(passo, nome):
        if nome == "nullptr":
            return None
        return variabile(passo["pila"][0], nome)["punta"]
    p, dopo = ps[i], ps[i + 1]
    bersaglio = punta(p, puntatore)
    atteso = punta(p, sorgente)
    verifica(isinstance(bersaglio, int), "step %d: %s points at a node" % (i, puntatore))
    prima = succ(nodo(p, bersaglio), membro)
    verifica(succ(nodo(dopo, bersaglio), membro) == atteso,
             "step %d: #%d.%s points at %s after `%s->%s = %s;`: %s" % (
                 i + 1, bersaglio, membro, atteso, puntatore, membro, sorgente,
                 nodo(dopo, bersaglio)))
    if prima != atteso:
        verifica(bersaglio in [n["id"] for n in record[1 + i + 1].get("nodi", [])],
                 "step %d holds the node its line changed" % (i + 1))


def nessuno_perso(ps):
    persi = [(p["passo"], n["id"]) for p in ps for n in p["nodi"] if n["stato"] == "perso"]
    verifica(not persi, "no node of a correct program is lost: %s" % persi[:5])


def collegamenti(passo, nome="next"):
    """id -> where its link nome points, for the nodes that have it."""
    return {n["id"]: succ(n, nome) for n in passo["nodi"]
            if any(c["nome"] == nome for c in n["campi"])}


def riga_con(record, file, testo):
    """The first line of a traced file that is testo, or starts with it."""
    for i, r in enumerate(record[0]["sorgenti"][file]):
        if r.strip().startswith(testo):
            return i + 1
    raise Fallito("no line of %s holds %r" % (file, testo))


def al_passo(ps, file, riga):
    return [p for p in ps if p["file"] == file and p["riga"] == riga and p["evento"] == "riga"]


# --- the cases ----------------------------------------------------------------------

def caso_proprio(t):
    """A singly linked list of the learner's own Nodo: pushed, reversed, freed."""
    record, ps, tipi = traccia_programma(t, "proprio.cpp")
    verifica(tipi["Nodo"]["campi"] == [{"nome": "val", "tipo": "int"},
                                       {"nome": "next", "tipo": "Nodo *", "collegamento": True}],
             "the node type: %s" % tipi["Nodo"])
    nessuno_perso(ps)
    stampa = al_passo(ps, "proprio.cpp", riga_con(record, "proprio.cpp", "std::cout << p->val"))
    passo = stampa[0]
    verifica([(n["tipo"], valore(n, "val")) for n in passo["nodi"]] ==
             [("Nodo", str(v)) for v in (1, 2, 3, 4)], "four Nodo: %s" % passo["nodi"])
    verifica(collegamenti(passo) == {1: 2, 2: 3, 3: 4, 4: None},
             "reversed: %s" % collegamenti(passo))
    verifica(variabile(passo["pila"][0], "head")["punta"] == 1, "head at the reversed list's first")
    verifica([n["stato"] for n in ps[-1]["nodi"]] == ["liberato"] * 4, "all freed")
    # The loop's body entered again: via has no value until its line runs
    # again, not the node it held at the turn before, freed since.
    riga = riga_con(record, "proprio.cpp", "Nodo* via = head;")
    via = [variabile(p["pila"][0], "via")["valore"] for p in al_passo(ps, "proprio.cpp", riga)]
    verifica(via == [None] * 4, "via at its declaration, each turn: %s" % via)
    # Before the reversal, pushes at the head: 4 -> 3 -> 2 -> 1.
    prima = al_passo(ps, "proprio.cpp", riga_con(record, "proprio.cpp", "head = reverse(head);"))
    verifica(collegamenti(prima[0]) == {1: None, 2: 1, 3: 2, 4: 3},
             "pushed: %s" % collegamenti(prima[0]))


def caso_valori(t):
    """Values of every kind, whole: a double, a long std::string, a char, a
    bool, an enum, a nested struct."""
    record, ps, tipi = traccia_programma(t, "valori.cpp")
    nessuno_perso(ps)
    verifica([m["nome"] for m in tipi["Voce"]["campi"]] ==
             ["peso", "nome", "sigla", "attiva", "colore", "dove", "succ"], "Voce's members")
    passo = al_passo(ps, "valori.cpp", riga_con(record, "valori.cpp", 'elenco->nome += "!";'))[0]
    primo, secondo = nodo(passo, 1), nodo(passo, 2)
    verifica([campo(primo, m)["valore"] for m in ("peso", "nome", "sigla", "attiva", "colore")]
             == ["2.5", '"a name of more than forty characters, never cut"', "'a'", "true",
                 "VERDE"], "the first node's values: %s" % primo["campi"])
    verifica(campo(primo, "dove")["valore"] is None and
             [(c["nome"], c["valore"]) for c in campo(primo, "dove")["campi"]] ==
             [("x", "1"), ("y", "2")], "a nested struct by its members: %s" % campo(primo, "dove"))
    verifica([campo(secondo, m)["valore"] for m in ("peso", "nome", "sigla", "attiva")] ==
             ["0.1", '"ciao"', "'\\n'", "false"], "the second's: %s" % secondo["campi"])
    verifica(succ(secondo) == 1, "the second links to the first")
    chiamata = next(p for p in ps if p["funzione"] == "aggiungi" and p["evento"] == "chiamata")
    verifica([variabile(chiamata["pila"][0], v)["valore"] for v in ("peso", "nome", "sigla")] ==
             ["2.5", '"a name of more than forty characters, never cut"', "'a'"],
             "the parameters' values, as the source would print them: %s" %
             chiamata["pila"][0]["variabili"])
    fantasma = nodo(ps[-1], 1)
    verifica(fantasma["stato"] == "liberato" and valore(fantasma, "nome") ==
             '"a name of more than forty characters, never cut"',
             "a freed node's ghost with its members before its destructor: %s" % fantasma)
    dopo = al_passo(ps, "valori.cpp", riga_con(record, "valori.cpp", "while (elenco != nullptr)"))
    verifica([campo(nodo(dopo[0], 2), m)["valore"] for m in ("peso", "nome")] ==
             ["3", '"ciao!"'], "the values written: %s" % nodo(dopo[0], 2)["campi"])


def caso_doppia(t):
    """A doubly linked list in a struct of head and tail, passed by reference."""
    record, ps, _ = traccia_programma(t, "doppia.cpp")
    nessuno_perso(ps)
    riga = riga_con(record, "doppia.cpp", "while (l.testa != nullptr)")
    passo = al_passo(ps, "doppia.cpp", riga)[0]
    verifica(collegamenti(passo, "next") == {1: 2, 2: 3, 3: None} and
             collegamenti(passo, "prev") == {1: None, 2: 1, 3: 2},
             "both ways: %s %s" % (collegamenti(passo, "next"), collegamenti(passo, "prev")))
    dl = variabile(passo["pila"][0], "l")
    verifica(dl["valore"] is None and [(c["nome"], c["punta"]) for c in dl["campi"]] ==
             [("testa", 1), ("coda", 3)], "DLista by its members: %s" % dl)
    dentro = next(p for p in ps if p["funzione"] == "inCoda" and p["evento"] == "riga")
    r = variabile(dentro["pila"][0], "l")
    verifica(r["tipo"] == "DLista &" and r["rif"] == {"funzione": "main", "nome": "l"} and
             "campi" not in r, "the reference is a reference, not a copy: %s" % r)
    verifica([n["stato"] for n in ps[-1]["nodi"]] == ["liberato"] * 3, "all freed")


def caso_circolare(t):
    """A circular list: the last node links back to the first."""
    record, ps, _ = traccia_programma(t, "circolare.cpp")
    nessuno_perso(ps)
    riga = riga_con(record, "circolare.cpp", "int somma = 0;")
    passo = al_passo(ps, "circolare.cpp", riga)[0]
    verifica(collegamenti(passo) == {1: 2, 2: 3, 3: 1}, "a circle: %s" % collegamenti(passo))


def caso_sentinella(t):
    """A dummy head on the stack: a node while its frame lives, gone with it."""
    record, ps, _ = traccia_programma(t, "sentinella.cpp")
    nessuno_perso(ps)
    dentro = [p for p in ps if p["funzione"] == "fondi"]
    testa = variabile(dentro[-1]["pila"][0], "testa")
    ident = testa["nodo"]
    verifica(testa["valore"] is None and isinstance(ident, int), "testa is a node: %s" % testa)
    sentinella = nodo(dentro[-1], ident)
    verifica((sentinella["tipo"], sentinella["dove"], sentinella["nome"], sentinella["allocato"])
             == ("NodoLista", "pila", "testa", {"file": "sentinella.cpp", "riga": 5}),
             "the dummy head: %s" % sentinella)
    riga = riga_con(record, "sentinella.cpp", "coda = coda->succ;")
    primo = al_passo(ps, "sentinella.cpp", riga)[0]
    verifica(variabile(primo["pila"][0], "coda")["punta"] == ident and
             succ(nodo(primo, ident)) is not None, "coda points at the dummy head, linked on")
    ultimo_dentro = ps.index(dentro[-1])
    fuori = next(i for i, p in enumerate(ps) if p["funzione"] == "main" and i > ultimo_dentro)
    verifica(record[1 + fuori].get("rimossi") == [ident] and nodo(ps[fuori], ident) is None,
             "gone with its frame, no ghost: %s" % record[1 + fuori].get("rimossi"))
    verifica(all(nodo(p, ident) is None for p in ps[fuori:]), "never seen again")
    # The merged list, 1 2 4 5, reached from the value returned into tutti.
    ricevuto = al_passo(ps, "sentinella.cpp", riga_con(record, "sentinella.cpp",
                                                       "while (tutti != nullptr)"))[0]
    ordine = []
    n = variabile(ricevuto["pila"][0], "tutti")["punta"]
    while n is not None:
        ordine.append(valore(nodo(ricevuto, n)))
        n = succ(nodo(ricevuto, n))
    verifica(ordine == [1, 2, 4, 5], "merged: %s" % ordine)


def caso_due_collegamenti(t):
    """A node type with two unrelated links."""
    record, ps, tipi = traccia_programma(t, "due_collegamenti.cpp")
    nessuno_perso(ps)
    verifica([(m["nome"], m.get("collegamento", False)) for m in tipi["Persona"]["campi"]] ==
             [("nome", False), ("capo", True), ("amico", True)], "two links")
    passo = al_passo(ps, "due_collegamenti.cpp",
                     riga_con(record, "due_collegamenti.cpp", "delete carla;"))[0]
    verifica([valore(n, "nome") for n in passo["nodi"]] == ['"Anna"', '"Bruno"', '"Carla"'],
             "the names")
    verifica(collegamenti(passo, "capo") == {1: None, 2: 1, 3: 1} and
             collegamenti(passo, "amico") == {1: 3, 2: 1, 3: 2},
             "each link where it points: %s %s" % (collegamenti(passo, "capo"),
                                                   collegamenti(passo, "amico")))


def caso_due_liste(t):
    """Two lists in one program, of two node types; an array of heads."""
    record, ps, tipi = traccia_programma(t, "due_liste.cpp")
    nessuno_perso(ps)
    verifica(set(tipi) == {"Nodo", "NodoLista"}, "both node types: %s" % list(tipi))
    passo = al_passo(ps, "due_liste.cpp", riga_con(record, "due_liste.cpp",
                                                   "int ultimo = teste[1]->val;"))[0]
    verifica(sorted((n["tipo"], valore(n, "val" if n["tipo"] == "Nodo" else "valore"))
                    for n in passo["nodi"]) ==
             [("Nodo", "2"), ("Nodo", "4"), ("NodoLista", 1), ("NodoLista", 3)],
             "two lists: %s" % passo["nodi"])
    teste = variabile(passo["pila"][0], "teste")
    pari = {valore(n, "val"): n["id"] for n in passo["nodi"] if n["tipo"] == "Nodo"}
    verifica(teste["valore"] is None and [(c["nome"], c["punta"]) for c in teste["campi"]] ==
             [("[0]", pari["2"]), ("[1]", pari["4"])], "the array of heads: %s" % teste)


def caso_perdita(t):
    """A leak of the learner's own nodes: lost once the head is."""
    record, ps, _ = traccia_programma(t, "perdita.cpp")
    riga = riga_con(record, "perdita.cpp", "head = nullptr;")
    prima = al_passo(ps, "perdita.cpp", riga)[0]
    verifica([n["stato"] for n in prima["nodi"]] == ["raggiungibile"] * 3, "held by head")
    verifica([n["stato"] for n in ps[-1]["nodi"]] == ["perso"] * 3,
             "lost, never freed: %s" % ps[-1]["nodi"])


def caso_non_impostato(t):
    """A member of a node made without an initialiser has no value until the
    program writes it, even where fresh memory would have held a zero; made
    with one, it has its value at once."""
    record, ps, _ = traccia_programma(t, "non_impostato.cpp")
    nessuno_perso(ps)

    def dopo(testo):
        riga = riga_con(record, "non_impostato.cpp", testo)
        i = ps.index(al_passo(ps, "non_impostato.cpp", riga)[0])
        return ps[i + 1]

    def membri(passo, variabile_):
        n = nodo(passo, variabile(passo["pila"][0], variabile_)["punta"])
        return [(c["valore"], c.get("punta")) for c in n["campi"]]
    non_impostati = [(None, None), (None, "?")]
    verifica(membri(dopo("Nodo* n = new Nodo;"), "n") == non_impostati,
             "new Nodo: not set: %s" % membri(dopo("Nodo* n = new Nodo;"), "n"))
    verifica(membri(dopo("n->val = 5;"), "n") == [("5", None), (None, "?")], "val written")
    verifica(membri(dopo("n->next = nullptr;"), "n") == [("5", None), ("0x0", None)],
             "next written, with the zero fresh memory may have held")
    zero = [("0", None), ("0x0", None)]
    verifica(membri(dopo("Nodo* m = new Nodo{};"), "m") == zero, "new Nodo{}: set")
    verifica(membri(dopo("Nodo* k = new Nodo();"), "k") == zero, "new Nodo(): set")
    passo = dopo("locale.next = k;")
    locale = nodo(passo, variabile(passo["pila"][0], "locale")["nodo"])
    verifica([(c["valore"] is None, c.get("punta")) for c in locale["campi"]] ==
             [(True, None), (False, variabile(passo["pila"][0], "k")["punta"])],
             "a local node: its members set one by one: %s" % locale["campi"])


def caso_fissi(t):
    """Nodes that no new made: a global dummy head, and a local array of nodes."""
    record, ps, tipi = traccia_programma(t, "fissi.cpp")
    nessuno_perso(ps)
    verifica([tipo["nome"] for tipo in record[0]["tipi"]] == ["Nodo", "NodoLista"],
             "the learner's node type first: %s" % list(tipi))
    passo = al_passo(ps, "fissi.cpp", riga_con(record, "fissi.cpp", "int somma = 0;"))[0]
    verifica([(n["dove"], n.get("nome"), n["allocato"]["riga"]) for n in passo["nodi"]] ==
             [("pila", "nodi[0]", 11), ("pila", "nodi[1]", 11), ("pila", "nodi[2]", 11),
              ("globale", "::sentinella", 8)], "where each lives: %s" % passo["nodi"])
    verifica(collegamenti(passo) == {1: 2, 2: 3, 3: None, 4: 1},
             "linked in a row from the global: %s" % collegamenti(passo))
    nodi = variabile(passo["pila"][0], "nodi")
    verifica(nodi["valore"] is None and [(c["nome"], c["nodo"]) for c in nodi["campi"]] ==
             [("[0]", 1), ("[1]", 2), ("[2]", 3)], "the array, by its nodes: %s" % nodi)
    globale = [c for c in passo["pila"] if c["funzione"] == "::"][0]
    verifica(variabile(globale, "sentinella")["nodo"] == 4, "the global is node 4")
    verifica(collegamenti(ps[-1])[4] is None, "unlinked at the end")


CASI = {
    "proprio": caso_proprio,
    "valori": caso_valori,
    "doppia": caso_doppia,
    "circolare": caso_circolare,
    "sentinella": caso_sentinella,
    "due_collegamenti": caso_due_collegamenti,
    "due_liste": caso_due_liste,
    "perdita": caso_perdita,
    "non_impostato": caso_non_impostato,
    "fissi": caso_fissi,
}


def main():
    programma, lavoro, nome = sys.argv[1], sys.argv[2], sys.argv[3]
    cartella = os.path.join(lavoro, "nodi", nome)
    shutil.rmtree(cartella, ignore_errors=True)
    motivo = puo_tracciare(programma, cartella)
    if motivo is not None:
        print("ListaTraccia.nodi.%s skipped: %s" % (nome, motivo))
        return 77

    return esegui_caso(CASI, nome, prova(programma, cartella), "ListaTraccia.nodi.")


if __name__ == "__main__":
    sys.exit(main())
