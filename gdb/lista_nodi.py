# What a node type is, told once for the gdb printer (lista_gdb.py) and for
# ListaTraccia's gdb side: a struct or class with at least one data member
# that points to its own type (a link); its other members are its values.
# NodoLista is one, and so is a learner's `struct Nodo { int val; Nodo* next; }`.
#
# It imports no gdb: each side describes a type's members in plain terms
# (name, type as gdb prints it, and the struct a pointer member points to),
# and gets back the node type, or None.


class Membro:
    """A data member of a node type, in declaration order."""

    __slots__ = ("nome", "tipo", "collegamento")

    def __init__(self, nome, tipo, collegamento):
        self.nome = nome
        self.tipo = tipo
        self.collegamento = collegamento


class TipoNodo:
    """A node type: its name and its members, its links marked."""

    __slots__ = ("nome", "membri")

    def __init__(self, nome, membri):
        self.nome = nome
        self.membri = membri

    def collegamenti(self):
        """The links' names, in declaration order."""
        return [m.nome for m in self.membri if m.collegamento]

    def valori(self):
        """The value members' names, in declaration order."""
        return [m.nome for m in self.membri if not m.collegamento]

    def descrizione(self):
        """The type as the trace's header lists it."""
        campi = []
        for m in self.membri:
            campo = {"nome": m.nome, "tipo": m.tipo}
            if m.collegamento:
                campo["collegamento"] = True
            campi.append(campo)
        return {"nome": self.nome, "campi": campi}


def tipo_nodo(nome, membri):
    """The node type of the struct named nome, or None when it is none.
    membri: its data members in declaration order, as (name, type text, the
    struct name a pointer member points to or None). A link is a member that
    points to nome itself."""
    if not nome:
        return None
    descritti = [Membro(n, t, bersaglio == nome) for n, t, bersaglio in membri]
    if not any(m.collegamento for m in descritti):
        return None
    return TipoNodo(nome, descritti)
