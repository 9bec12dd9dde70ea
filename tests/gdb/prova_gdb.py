# The pretty-printer's test, run inside gdb on the driver guida.cpp, after
# the printer has been sourced:
#   gdb -nx -batch -ex 'source lista_gdb.py' -x prova_gdb.py lista_guida_gdb
# Each case runs one gdb command and compares what it printed, with every
# address written as 0x?, to the expected text. Prints "lista.gdb: passed"
# when every case agrees, and quits with status 1 otherwise.
import re

import gdb

# Links from the head of dieci to its last node's succ, and from lista to its.
CODA_DIECI = "dieci" + "->succ" * 10
CODA_LISTA = "lista" + "->succ" * 3

# (gdb command, expected output); None runs a command without checking it.
CASI = [
    ("break fermati", None),
    ("run", None),
    # In fermati, lista is a NodoLista*&.
    ("print lista", "NodoLista* 0x? (3 nodes) = {3, 2, 1}"),
    ("up", None),
    ("print lista", "NodoLista* 0x? (3 nodes) = {3, 2, 1}"),
    ("print *lista", "{valore = 3, succ = NodoLista* 0x? (2 nodes) = {2, 1}}"),
    ("print vuota", "NodoLista* 0x? (empty)"),
    ("print uno", "NodoLista* 0x? (1 node) = {7}"),
    ("print dieci", "NodoLista* 0x? (10 nodes) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}"),
    ("set print elements 4", None),
    ("print dieci", "NodoLista* 0x? (10 nodes, 4 shown) = {1, 2, 3, 4...}"),
    # gdb writes "..." once it has printed `print elements` children, even
    # when no more follow; the summary says that none is missing.
    ("set print elements 10", None),
    ("print dieci", "NodoLista* 0x? (10 nodes) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10...}"),
    ("set print elements 0", None),
    ("print dieci", "NodoLista* 0x? (10 nodes) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}"),
    # With print address off, the summary leaves the head's address out.
    ("set print address off", None),
    ("print lista", "NodoLista* (3 nodes) = {3, 2, 1}"),
    ("print vuota", "NodoLista* (empty)"),
    ("set print address on", None),
    ("set print elements 4", None),
    # Cycles: the last node linked back to the second, and to the first.
    ("set var %s = lista->succ" % CODA_LISTA, None),
    ("print lista", "NodoLista* 0x? (cycle: node 2 links back to node 1) = {3, 2, 1}"),
    ("set var %s = dieci" % CODA_DIECI, None),
    ("print dieci",
     "NodoLista* 0x? (cycle: node 9 links back to node 0, 4 shown) = {1, 2, 3, 4...}"),
    ("set var %s = 0" % CODA_LISTA, None),
    ("set var %s = 0" % CODA_DIECI, None),
    ("set print elements 200", None),
    # Pointers that designate no node.
    ("print (NodoLista *) 16", "NodoLista* 0x? (cannot read node 0 at 0x?)"),
    ("print (NodoLista *) ((char *) dieci + 1)", "NodoLista* 0x? (node 0 at 0x? is misaligned)"),
    # A freed node holds the allocator's bookkeeping: any values, then the
    # end, a cycle, or a node that cannot be read.
    ("print (NodoLista *) liberata", re.compile(r"NodoLista\* 0x\? \(.+\)( = \{[-0-9, .]*\})?")),
    ("print/r vuota", "(NodoLista *) 0x?"),
    # A learner's own node types: one value, several values, two links
    # (walked along the one that goes furthest).
    ("print mio", "Nodo* 0x? (3 nodes) = {1, 2, 3}"),
    ("print coppie",
     "Coppia* 0x? (2 nodes) = {{chiave = 1, peso = 0.5}, {chiave = 2, peso = 1.5}}"),
    ("print testa", "DNodo* 0x? (3 nodes along next) = {1, 2, 3}"),
    ("print coda", "DNodo* 0x? (3 nodes along prev) = {3, 2, 1}"),
    ("print/r mio", "(Nodo *) 0x?"),
    # The links are restored, so the driver empties its lists and exits.
    ("continue", None),
]


def normalizza(testo):
    testo = re.sub(r"^\$[0-9]+ = ", "", testo.strip())
    return re.sub(r"0x[0-9a-f]+", "0x?", testo)


def esegui_casi():
    falliti = 0
    for comando, atteso in CASI:
        uscita = gdb.execute(comando, to_string=True)
        if atteso is None:
            continue
        ottenuto = normalizza(uscita)
        if isinstance(atteso, str):
            giusto = ottenuto == atteso
        else:
            giusto = atteso.fullmatch(ottenuto) is not None
        if not giusto:
            falliti += 1
            print("FAILED: %s\n  expected: %s\n  printed:  %s" % (comando, atteso, ottenuto))
    return falliti


try:
    falliti = esegui_casi()
except gdb.error as errore:
    print("FAILED: gdb error: %s" % errore)
    falliti = 1
if falliti == 0:
    print("lista.gdb: passed")
else:
    gdb.execute("quit 1")
