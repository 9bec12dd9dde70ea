# gdb pretty-printer for lists of the lista library.
#
# A list is a NodoLista* to its first node, so this printer shows any
# NodoLista* (or a reference to one) as the list that it designates:
#
#   (gdb) print lista
#   $1 = NodoLista* 0x5555555592b0 → [3, 2, 1] (3 nodes)
#
# It shows at most `set print elements` values (200 by default, `unlimited`
# for all), stops at a node that links back to an earlier one, and at a node
# that cannot be read or is misaligned, and says which. `print/r lista` shows
# the bare pointer.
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


def _freccia():
    """The arrow, where gdb's host character set can show it."""
    try:
        "→".encode(gdb.host_charset())
        return "→"
    except (AttributeError, LookupError, UnicodeError):
        return "->"


def descrivi_lista(testa):
    """The text for the list whose head is the NodoLista* value testa."""
    intestazione = "NodoLista* 0x%x %s " % (int(testa), _freccia())
    limite = _limite_elementi()
    allineamento = max(1, testa.type.target().alignof)
    valori = []
    visti = {}
    nodo = testa
    contati = 0
    fine = None
    while True:
        indirizzo = int(nodo)
        if indirizzo == 0:
            break
        if indirizzo in visti:
            fine = "cycle: node %d links back to node %d" % (contati - 1, visti[indirizzo])
            break
        if contati >= MASSIMO_CONTATI:
            fine = "at least %d nodes" % contati
            break
        if indirizzo % allineamento != 0:
            fine = "node %d at 0x%x is misaligned" % (contati, indirizzo)
            break
        try:
            corrente = nodo.dereference()
            corrente.fetch_lazy()
        except gdb.MemoryError:
            fine = "cannot read node %d at 0x%x" % (contati, indirizzo)
            break
        if limite is None or contati < limite:
            valori.append(str(int(corrente["valore"])))
        visti[indirizzo] = contati
        contati += 1
        nodo = corrente["succ"]

    testo = ", ".join(valori)
    if len(valori) < contati:
        testo += "..."
    if fine is None:
        if contati == 0:
            fine = "empty"
        elif contati == 1:
            fine = "1 node"
        else:
            fine = "%d nodes" % contati
    return intestazione + "[" + testo + "] (" + fine + ")"


class StampaListaGdb:
    """Prints a NodoLista* as the list that it designates."""

    def __init__(self, testa):
        self.testa = testa

    def to_string(self):
        try:
            return descrivi_lista(self.testa)
        except gdb.error as errore:
            # The head itself is unreadable, as through a dangling reference,
            # or the node's type is incomplete here.
            return "NodoLista* (%s)" % errore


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
