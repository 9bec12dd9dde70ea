# gdb pretty-printer for lists of the lista library.
#
# A list is a NodoLista* to its first node, so this printer shows any
# NodoLista* (or a reference to one) as the list that it designates: a
# summary, and the values as the children of an array, as gdb's printers of
# the standard containers do, so that a debugger front end over gdb/MI (an
# IDE) can open it:
#
#   (gdb) print lista
#   $1 = NodoLista* 0x5555555592b0 (3 nodes) = {3, 2, 1}
#
# It gives at most `set print elements` values (200 by default, `unlimited`
# for all) and says how many it shows when not all of them, stops at a node
# that links back to an earlier one, and at a node that cannot be read or is
# misaligned, and says which. `print/r lista` shows the bare pointer.
#
# Load it in gdb, or from ~/.gdbinit, with
#   source <prefix>/share/lista/gdb/lista_gdb.py

import gdb
import gdb.printing

# Past the values shown, the walk goes on only to count the nodes and to
# find a cycle, up to this many nodes (about a second in gdb); a longer list
# is reported as "at least" that many nodes.
MASSIMO_CONTATI = 100000


def _limite_elementi():
    """The value of `set print elements`; None when unlimited."""
    limite = gdb.parameter("print elements")
    if limite is None or limite <= 0:
        return None
    return limite


def percorri_lista(testa, limite):
    """Walks the list whose head is the NodoLista* value testa.

    Returns (valori, contati, fine): the first `limite` values as gdb.Value
    (all of them when limite is None), the number of nodes counted, and why
    the walk stopped early (a cycle, too many nodes, a node that cannot be
    read), or None at the end of the list.
    """
    allineamento = max(1, testa.type.target().alignof)
    valori = []
    visti = {}
    nodo = testa
    contati = 0
    while True:
        indirizzo = int(nodo)
        if indirizzo == 0:
            return valori, contati, None
        if indirizzo in visti:
            return valori, contati, "cycle: node %d links back to node %d" % (
                contati - 1, visti[indirizzo])
        if contati >= MASSIMO_CONTATI:
            return valori, contati, "at least %d nodes" % contati
        if indirizzo % allineamento != 0:
            return valori, contati, "node %d at 0x%x is misaligned" % (contati, indirizzo)
        try:
            corrente = nodo.dereference()
            corrente.fetch_lazy()
        except gdb.MemoryError:
            return valori, contati, "cannot read node %d at 0x%x" % (contati, indirizzo)
        if limite is None or contati < limite:
            valori.append(corrente["valore"])
        visti[indirizzo] = contati
        contati += 1
        nodo = corrente["succ"]


def descrivi_lista(testa, valori, contati, fine):
    """The summary of a list: its head's address and its length, or why the
    walk stopped; and how many values are shown, when not all of them."""
    if fine is None:
        if contati == 0:
            fine = "empty"
        elif contati == 1:
            fine = "1 node"
        else:
            fine = "%d nodes" % contati
    if len(valori) < contati:
        fine += ", %d shown" % len(valori)
    return "NodoLista* 0x%x (%s)" % (int(testa), fine)


class StampaListaGdb:
    """Prints a NodoLista* as the list that it designates: a summary, and
    the values as the children of an array, as debugger front ends show
    them (gdb/MI's -var-list-children)."""

    def __init__(self, testa):
        self.testa = testa
        self.percorsa = None

    def _percorri(self):
        # gdb asks for the summary and then for the children: one walk
        # serves both.
        if self.percorsa is None:
            self.percorsa = percorri_lista(self.testa, _limite_elementi())
        return self.percorsa

    def to_string(self):
        try:
            return descrivi_lista(self.testa, *self._percorri())
        except gdb.error as errore:
            # The head itself is unreadable, as through a dangling reference,
            # or the node's type is incomplete here.
            return "NodoLista* (%s)" % errore

    def children(self):
        try:
            valori = self._percorri()[0]
        except gdb.error:
            return
        for indice, valore in enumerate(valori):
            yield "[%d]" % indice, valore

    def display_hint(self):
        return "array"


class CercaLista(gdb.printing.PrettyPrinter):
    """Finds the values of type NodoLista* and NodoLista*&."""

    def __init__(self):
        super().__init__("lista")

    def __call__(self, valore):
        tipo = valore.type.strip_typedefs()
        if tipo.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            valore = valore.referenced_value()
            tipo = valore.type.strip_typedefs()
        if tipo.code != gdb.TYPE_CODE_PTR:
            return None
        if tipo.target().unqualified().strip_typedefs().tag != "NodoLista":
            return None
        return StampaListaGdb(valore.cast(tipo))


gdb.printing.register_pretty_printer(gdb.current_objfile(), CercaLista(), replace=True)
