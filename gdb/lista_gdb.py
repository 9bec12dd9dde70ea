# gdb pretty-printer for lists of the lista library, and for the lists of
# any node type: a struct or class with a member that points to its own type
# (see lista_nodi.py, the same test ListaTraccia makes), NodoLista or a
# learner's own `struct Nodo { int val; Nodo* next; }`.
#
# A list is a pointer to its first node, so this printer shows any pointer to
# a node type (or a reference to one) as the list that it designates: a
# summary, and the values as the children of an array, as gdb's printers of
# the standard containers do, so that a debugger front end over gdb/MI (an
# IDE) can open it:
#
#   (gdb) print lista
#   $1 = NodoLista* 0x5555555592b0 (3 nodes) = {3, 2, 1}
#   (gdb) print testa
#   $2 = DNodo* 0x5555555593a0 (3 nodes along next) = {1, 2, 3}
#
# A node with one value member shows that value; with several, each node is
# {member = value, ...}. A node type with several links is walked along the
# one that goes furthest from the node printed, which the summary names.
# It gives at most `set print elements` values (200 by default, `unlimited`
# for all) and says how many it shows when not all of them, stops at a node
# that links back to an earlier one, and at a node that cannot be read or is
# misaligned, and says which. `print/r lista` shows the bare pointer.
#
# Load it in gdb, or from ~/.gdbinit, with
#   source <prefix>/share/lista/gdb/lista_gdb.py
# (lista_nodi.py, beside it, is imported from its folder).

import os
import sys

import gdb
import gdb.printing

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lista_nodi import tipo_nodo  # noqa: E402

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


def tipo_di(tipo):
    """The node type (lista_nodi.TipoNodo) of a struct gdb type, or None."""
    t = tipo.strip_typedefs().unqualified()
    if t.code != gdb.TYPE_CODE_STRUCT or not t.tag:
        return None
    membri = []
    for campo in t.fields():
        if getattr(campo, "bitpos", None) is None or campo.is_base_class or not campo.name \
                or campo.type is None:
            continue
        ft = campo.type.strip_typedefs()
        bersaglio = None
        if ft.code == gdb.TYPE_CODE_PTR:
            bersaglio = ft.target().strip_typedefs().unqualified().tag
        membri.append((campo.name, str(campo.type), bersaglio))
    return tipo_nodo(t.tag, membri)


def valori_di(nodo, tipo):
    """What a node shows of itself: its one value (a gdb.Value), or its
    value members as the text {member = value, ...}."""
    nomi = tipo.valori()
    if len(nomi) == 1:
        return nodo[nomi[0]]
    return "{%s}" % ", ".join("%s = %s" % (nome, nodo[nome].format_string()) for nome in nomi)


def percorri_lista(testa, limite, tipo=None, collegamento=None):
    """Walks the list whose head is testa, a pointer to a node type tipo
    (its TipoNodo; NodoLista's when None), along the link named collegamento
    (its first when None).

    Returns (valori, contati, fine): the first `limite` nodes' values, as
    gdb.Value or text (all of them when limite is None), the number
    of nodes counted, and why the walk stopped early (a cycle, too many
    nodes, a node that cannot be read), or None at the end of the list.
    """
    if tipo is None:
        tipo = tipo_di(testa.type.target())
    if collegamento is None:
        collegamento = tipo.collegamenti()[0]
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
            valori.append(valori_di(corrente, tipo))
        visti[indirizzo] = contati
        contati += 1
        nodo = corrente[collegamento]


def lungo_il_piu_lungo(testa, tipo, limite):
    """(link, walk) of the link along which the list at testa goes
    furthest (the first of them at a tie): see percorri_lista."""
    migliore = None
    for collegamento in tipo.collegamenti():
        percorsa = percorri_lista(testa, limite, tipo, collegamento)
        if migliore is None or percorsa[1] > migliore[1][1]:
            migliore = (collegamento, percorsa)
    return migliore


def descrivi_lista(testa, valori, contati, fine, nome="NodoLista", lungo=None):
    """The summary of a list: its head's address (unless gdb's print address
    is off) and its length, or why the walk stopped; the link walked along,
    when the type has several; and how many values are shown, when not all
    of them."""
    if fine is None:
        if contati == 0:
            fine = "empty"
        elif contati == 1:
            fine = "1 node"
        else:
            fine = "%d nodes" % contati
    if lungo is not None:
        fine += " along %s" % lungo
    if len(valori) < contati:
        fine += ", %d shown" % len(valori)
    # With gdb's "set print address off" the head's address is left out, as
    # gdb leaves out those of the pointers it prints itself.
    if not gdb.parameter("print address"):
        return "%s* (%s)" % (nome, fine)
    return "%s* 0x%x (%s)" % (nome, int(testa), fine)


class StampaListaGdb:
    """Prints a pointer to a node type as the list that it designates: a
    summary, and the values as the children of an array, as debugger front
    ends show them (gdb/MI's -var-list-children)."""

    def __init__(self, testa, tipo):
        self.testa = testa
        self.tipo = tipo
        self.percorsa = None
        self.lungo = None

    def _percorri(self):
        # gdb asks for the summary and then for the children: one walk
        # serves both.
        if self.percorsa is None:
            limite = _limite_elementi()
            if len(self.tipo.collegamenti()) == 1:
                self.percorsa = percorri_lista(self.testa, limite, self.tipo)
            else:
                self.lungo, self.percorsa = lungo_il_piu_lungo(self.testa, self.tipo, limite)
        return self.percorsa

    def to_string(self):
        try:
            return descrivi_lista(self.testa, *self._percorri(), nome=self.tipo.nome,
                                  lungo=self.lungo)
        except gdb.error as errore:
            # The head itself is unreadable, as through a dangling reference,
            # or the node's type is incomplete here.
            return "%s* (%s)" % (self.tipo.nome, errore)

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
    """Finds the pointers to a node type, and references to them (NodoLista*,
    NodoLista*&, a learner's Nodo*)."""

    def __init__(self):
        super().__init__("lista")

    def __call__(self, valore):
        tipo = valore.type.strip_typedefs()
        if tipo.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            valore = valore.referenced_value()
            tipo = valore.type.strip_typedefs()
        if tipo.code != gdb.TYPE_CODE_PTR:
            return None
        bersaglio = tipo.target().strip_typedefs().unqualified()
        if bersaglio.code != gdb.TYPE_CODE_STRUCT or not bersaglio.tag:
            return None
        try:
            descritto = tipo_di(bersaglio)
        except gdb.error:  # an incomplete type here
            return None
        if descritto is None:
            return None
        return StampaListaGdb(valore.cast(tipo), descritto)


gdb.printing.register_pretty_printer(gdb.current_objfile(), CercaLista(), replace=True)
