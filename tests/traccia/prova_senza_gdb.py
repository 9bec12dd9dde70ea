#!/usr/bin/env python3
"""The part of ListaTraccia's gdb side that needs no gdb, run with plain
python3: what a node type is (gdb/lista_nodi.py), the nodes' books
(gdb/traccia/traccia_nodi.py: ids, reachability, what a step writes) and the
elision of deep stacks (gdb/traccia/traccia_scrittore.py).

  prova_senza_gdb.py

Exits 0 when every case passes, 1 otherwise."""

import json
import os
import random
import sys
import unittest

sys.dont_write_bytecode = True  # nothing written in the source tree
RADICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
sys.path.insert(0, os.path.join(RADICE, "gdb", "traccia"))
sys.path.insert(0, os.path.join(RADICE, "gdb"))

from lista_nodi import tipo_nodo  # noqa: E402
from traccia_nodi import Nodi  # noqa: E402
import traccia_scrittore  # noqa: E402

DOVE = {"file": "a.cpp", "riga": 3}


def collega(nodi, nodo, valore, succ):
    """Gives a node of a NodoLista-like type its members, as the reader does."""
    nodi.imposta(nodo, [{"nome": "valore", "tipo": "int", "valore": str(valore)},
                        {"nome": "succ", "tipo": "N *", "valore": "0x%x" % succ}], [(1, succ)])


def passo(nodi, radici, altre=None):
    """(the records written, the ids removed) of a step."""
    testo, rimossi = nodi.passo(radici, altre)
    return (json.loads(testo) if testo is not None else []), rimossi


class TipiNodo(unittest.TestCase):
    def test_un_tipo_e_un_nodo_quando_punta_a_se(self):
        casi = [
            # (name, members, links, or None for no node type)
            ("Nodo", [("val", "int", None), ("next", "Nodo *", "Nodo")], ["next"]),
            ("DNodo", [("v", "int", None), ("prev", "DNodo *", "DNodo"),
                       ("next", "DNodo *", "DNodo")], ["prev", "next"]),
            ("Lista", [("testa", "Nodo *", "Nodo"), ("n", "int", None)], None),
            ("Vuoto", [], None),
            ("Punto", [("x", "int", None), ("y", "int", None)], None),
        ]
        for nome, membri, collegamenti in casi:
            tipo = tipo_nodo(nome, membri)
            if collegamenti is None:
                self.assertIsNone(tipo, nome)
                continue
            self.assertEqual(tipo.collegamenti(), collegamenti, nome)
            self.assertEqual(tipo.valori(), [m[0] for m in membri if m[2] != nome], nome)

    def test_la_descrizione_della_testata(self):
        tipo = tipo_nodo("Nodo", [("val", "int", None), ("next", "Nodo *", "Nodo")])
        self.assertEqual(tipo.descrizione(), {"nome": "Nodo", "campi": [
            {"nome": "val", "tipo": "int"},
            {"nome": "next", "tipo": "Nodo *", "collegamento": True}]})


class LibriNodi(unittest.TestCase):
    def test_solo_i_nodi_cambiati(self):
        nodi = Nodi()
        a = nodi.nuovo(0x100, "N", "heap", DOVE)
        b = nodi.nuovo(0x200, "N", "heap", DOVE)
        collega(nodi, a, 1, 0x200)
        collega(nodi, b, 2, 0)
        scritti, _ = passo(nodi, [0x100])
        self.assertEqual([n["id"] for n in scritti], [1, 2], "the first step: every node")
        self.assertEqual(scritti[0]["campi"][1]["punta"], 2)
        self.assertEqual(passo(nodi, [0x100]), ([], []), "nothing changed: nothing written")
        collega(nodi, b, 5, 0)
        scritti, _ = passo(nodi, [0x100])
        self.assertEqual([(n["id"], n["campi"][0]["valore"]) for n in scritti], [(2, "5")])
        # Lost once nothing reaches it: a change of its state alone.
        scritti, _ = passo(nodi, [0x200])
        self.assertEqual([(n["id"], n["stato"]) for n in scritti], [(1, "perso")])

    def test_un_fantasma_resta_come_era(self):
        nodi = Nodi()
        a = nodi.nuovo(0x100, "N", "heap", DOVE)
        b = nodi.nuovo(0x200, "N", "heap", DOVE)
        collega(nodi, a, 1, 0x200)
        collega(nodi, b, 2, 0)
        passo(nodi, [0x100])
        self.assertIs(nodi.libera(0x200, {"file": "a.cpp", "riga": 9}), b)
        self.assertIsNone(nodi.libera(0x200, DOVE), "a second delete of it finds no node")
        scritti, _ = passo(nodi, [0x100])
        self.assertEqual([(n["id"], n["stato"], n["liberato"]["riga"]) for n in scritti],
                         [(2, "liberato", 9)])
        self.assertEqual(nodi.id_di(0x200), "?", "no live node there")
        self.assertEqual(nodi.id_di(0x200, vivi_soltanto=False), 2, "the ghost's")
        # A new node at the freed address: a new id, and the ghost never changes.
        c = nodi.nuovo(0x200, "N", "heap", DOVE)
        collega(nodi, c, 3, 0)
        scritti, _ = passo(nodi, [0x100])
        self.assertEqual([n["id"] for n in scritti], [1, 3], "#1's link now reaches #3")
        self.assertEqual(scritti[0]["campi"][1]["punta"], 3)

    def test_raggiungibili_lungo_ogni_collegamento(self):
        nodi = Nodi()
        radice = nodi.nuovo(0x10, "T", "heap", DOVE)
        sinistro = nodi.nuovo(0x20, "T", "heap", DOVE)
        destro = nodi.nuovo(0x30, "T", "heap", DOVE)
        solo = nodi.nuovo(0x40, "T", "heap", DOVE)
        for nodo, figli in ((radice, (0x20, 0x30)), (sinistro, (0, 0)), (destro, (0x10, 0)),
                            (solo, (0, 0))):
            nodi.imposta(nodo, [{"nome": "s", "tipo": "T *", "valore": hex(figli[0])},
                                {"nome": "d", "tipo": "T *", "valore": hex(figli[1])}],
                         [(0, figli[0]), (1, figli[1])])
        scritti, _ = passo(nodi, [0x10])
        self.assertEqual([n["stato"] for n in scritti],
                         ["raggiungibile", "raggiungibile", "raggiungibile", "perso"])
        chiesto = []
        scritti, _ = passo(nodi, [0x10], lambda: chiesto.append(1) or [0x40])
        self.assertEqual(([n["id"] for n in scritti], chiesto), ([4], [1]),
                         "the other roots asked for when some node is not reached")
        chiesto.clear()
        passo(nodi, [0x10, 0x40], lambda: chiesto.append(1) or [])
        self.assertEqual(chiesto, [], "and only then")

    def test_un_nodo_locale_se_ne_va_senza_fantasma(self):
        nodi = Nodi()
        testa = nodi.nuovo(0x7f00, "N", "pila", DOVE, "testa")
        h = nodi.nuovo(0x100, "N", "heap", DOVE)
        collega(nodi, testa, 0, 0x100)
        collega(nodi, h, 1, 0)
        scritti, _ = passo(nodi, [])
        self.assertEqual([(n["id"], n["dove"], n.get("nome"), n["stato"]) for n in scritti],
                         [(1, "pila", "testa", "raggiungibile"),
                          (2, "heap", None, "raggiungibile")],
                         "a local node is reachable, and reaches")
        nodi.rimuovi(testa)
        scritti, rimossi = passo(nodi, [])
        self.assertEqual(([(n["id"], n["stato"]) for n in scritti], rimossi),
                         ([(2, "perso")], [1]))
        self.assertEqual(nodi.id_di(0x7f00, vivi_soltanto=False), "?", "no ghost")
        self.assertEqual(passo(nodi, []), ([], []), "removed once")

    def test_un_collegamento_non_impostato(self):
        nodi = Nodi()
        n = nodi.nuovo(0x100, "N", "pila", DOVE, "n")
        nodi.imposta(n, [{"nome": "valore", "tipo": "int", "valore": None},
                         {"nome": "succ", "tipo": "N *", "valore": None}], [(1, None)])
        scritti, _ = passo(nodi, [])
        self.assertEqual(scritti[0]["campi"][1], {"nome": "succ", "tipo": "N *",
                                                  "valore": None, "punta": "?"})


class PassoPerPasso(unittest.TestCase):
    """A step looks again only at what it changed: its records, states and
    removals are those of a walk of every node from the roots, whatever the
    program does to its nodes and roots (random runs, two links a node,
    cycles, frees, locals that come and go, memory taken again)."""

    def test_come_un_cammino_intero(self):
        for seme in range(60):
            caso = random.Random(seme)
            svelti, interi = Nodi(), Nodi()
            indirizzi = [0x1000 + 32 * i for i in range(12)]
            radici = []
            for numero in range(120):
                mossa = caso.random()
                vivi = sorted(svelti.vivi)
                if mossa < 0.25 or not vivi:
                    a = caso.choice(indirizzi)
                    dove = "heap" if caso.random() < 0.8 else "pila"
                    for nodi in (svelti, interi):
                        vecchio = nodi.vivi.get(a)
                        if vecchio is not None:
                            nodi.rimuovi(vecchio)
                        nodi.nuovo(a, "N", dove, DOVE, None if dove == "heap" else "n")
                elif mossa < 0.55:
                    a = caso.choice(vivi)
                    succ = [caso.choice(indirizzi + [0, 0]) for _ in range(2)]
                    for nodi in (svelti, interi):
                        nodi.imposta(nodi.vivi[a], [{"nome": "a", "tipo": "N *", "valore": "x"},
                                                    {"nome": "b", "tipo": "N *", "valore": "y"}],
                                     [(0, succ[0]), (1, succ[1])])
                elif mossa < 0.65:
                    a = caso.choice(vivi)
                    for nodi in (svelti, interi):
                        if nodi.vivi[a].dove == "heap":
                            nodi.libera(a, DOVE)
                        else:
                            nodi.rimuovi(nodi.vivi[a])
                else:
                    radici = [caso.choice(indirizzi + [0]) for _ in range(caso.randrange(4))]
                interi.sostegno = None  # every step a walk from the roots
                with self.subTest(seme=seme, passo=numero):
                    self.assertEqual(svelti.passo(list(radici)), interi.passo(list(radici)))


class Elisione(unittest.TestCase):
    def test_una_pila_profonda(self):
        casi = [(1, (1, 0)), (14, (14, 0)), (15, (10, 1)), (2000, (10, 1986))]
        for profondita, atteso in casi:
            self.assertEqual(traccia_scrittore.Scrittore.elisione(profondita), atteso,
                             profondita)
            interne, omesse = atteso
            if omesse:
                self.assertEqual(profondita - interne - omesse, traccia_scrittore.PILA_ESTERNE)


if __name__ == "__main__":
    esito = unittest.main(exit=False, verbosity=1).result
    sys.exit(0 if esito.wasSuccessful() else 1)
