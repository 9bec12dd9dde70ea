# The program's memory, for the gdb side of ListaTraccia: the machine it
# runs on (registers, pointer size), and the nodes the traced code allocated,
# from operator new's return to operator delete, with their last value when
# freed. A node is what operator new returned for sizeof(NodoLista) bytes to
# the traced code; memory that is no node is never read as one.

import struct

import gdb

# Registers of the first argument and of the return value, by architecture,
# for operator new and operator delete (which have no debug information).
# The frame pointer too: the traced code is built at -O0, where the frame
# pointer is kept, and where it points the caller's is saved, followed by the
# return address. Registers are read as $NAME, which needs no frame object:
# making gdb.newest_frame() after each stop costs ten times as much.
REGISTRI = {
    "i386:x86-64": ("rdi", "rax", "rbp"),
    "aarch64": ("x0", "x0", "x29"),
}
MASCHERA = 0xFFFFFFFFFFFFFFFF


def e_nodo(tipo):
    """Whether a gdb type is a pointer to NodoLista."""
    tipo = tipo.strip_typedefs()
    if tipo.code != gdb.TYPE_CODE_PTR:
        return False
    return tipo.target().unqualified().strip_typedefs().tag == "NodoLista"


class Macchina:
    """The program's process: its memory, registers and pointer format."""

    def __init__(self):
        self.inferiore = gdb.selected_inferior()
        arch = gdb.newest_frame().architecture().name()
        if arch not in REGISTRI:
            raise gdb.GdbError("ListaTraccia does not know the registers of %s" % arch)
        self.reg_arg, self.reg_ret, self.reg_fp = ("$" + r for r in REGISTRI[arch])
        self.dim_ptr = gdb.lookup_type("void").pointer().sizeof
        self.fmt_ptr = "<Q" if self.dim_ptr == 8 else "<I"
        self.fmt_int = "<i"

    def registro(self, nome):
        return int(gdb.parse_and_eval(nome)) & MASCHERA

    def puntatore(self, indirizzo):
        """The pointer stored at indirizzo, or None when it cannot be read."""
        try:
            return struct.unpack(self.fmt_ptr, bytes(
                self.inferiore.read_memory(indirizzo, self.dim_ptr)))[0]
        except gdb.MemoryError:
            return None


class Memoria:
    """The nodes of the program, and the node pointers at file scope."""

    def __init__(self, macchina):
        self.macchina = macchina
        try:
            tipo_nodo = gdb.lookup_type("NodoLista")
        except gdb.error:
            raise gdb.GdbError("the program has no debug information for the list library "
                               "(link it with lista::traccia)") from None
        campi = {c.name: c for c in tipo_nodo.fields()}
        self.dim_nodo = tipo_nodo.sizeof
        self.off_valore = campi["valore"].bitpos // 8
        self.off_succ = campi["succ"].bitpos // 8
        self.nodi = []  # [id, address, value, succ address, state, frozen succ]
        self.vivi = {}  # address -> node, while allocated
        self.liberati = {}  # address -> freed node last at that address
        self.globali = []  # addresses of the learner's node pointers at file scope
        self.versione_nodi = 0  # grows whenever a node is allocated or freed
        self.dimensione_new = None  # what the operator new running was asked for

    def globale(self, simbolo):
        """A node pointer at file scope in the learner's code: what it points
        at is reachable too."""
        if not e_nodo(simbolo.type):
            return
        try:
            indirizzo = simbolo.value().address
        except (gdb.error, RuntimeError):
            return
        if indirizzo is not None:
            self.globali.append(int(indirizzo))

    def a_new(self):
        self.dimensione_new = self.macchina.registro(self.macchina.reg_arg)

    def dopo_new(self):
        """Back from operator new in the traced code: a node, when it was
        asked for sizeof(NodoLista) bytes."""
        dimensione, self.dimensione_new = self.dimensione_new, None
        if dimensione != self.dim_nodo:
            return
        indirizzo = self.macchina.registro(self.macchina.reg_ret)
        if indirizzo == 0:
            return
        self.liberati.pop(indirizzo, None)
        nodo = [len(self.nodi) + 1, indirizzo, None, None, "raggiungibile", None]
        self.nodi.append(nodo)
        self.vivi[indirizzo] = nodo
        self.versione_nodi += 1

    def a_delete(self):
        indirizzo = self.macchina.registro(self.macchina.reg_arg)
        nodo = self.vivi.pop(indirizzo, None)
        if nodo is None:
            return  # not a node, or the second stop of a sized delete
        self.leggi_nodi([nodo])
        nodo[4] = "liberato"
        self.versione_nodi += 1
        nodo[5] = self.id_di(nodo[3], vivi_soltanto=False)
        self.liberati[indirizzo] = nodo

    def leggi_nodi(self, nodi):
        """Reads the value and succ of every node given, a few reads in all:
        nodes close together in the heap are read as one block."""
        mem = self.macchina.inferiore.read_memory
        dim = self.dim_nodo
        ordinati = sorted(nodi, key=lambda n: n[1])
        i = 0
        while i < len(ordinati):
            j = i + 1
            while j < len(ordinati) and ordinati[j][1] - ordinati[j - 1][1] <= 4096:
                j += 1
            inizio = ordinati[i][1]
            try:
                dati = bytes(mem(inizio, ordinati[j - 1][1] + dim - inizio))
            except gdb.MemoryError:
                dati = None
            for nodo in ordinati[i:j]:
                if dati is None:
                    try:
                        pezzo, base = bytes(mem(nodo[1], dim)), nodo[1]
                    except gdb.MemoryError:
                        continue
                else:
                    pezzo, base = dati, inizio
                o = nodo[1] - base
                nodo[2] = struct.unpack_from(self.macchina.fmt_int, pezzo, o + self.off_valore)[0]
                nodo[3] = struct.unpack_from(self.macchina.fmt_ptr, pezzo, o + self.off_succ)[0]
            i = j

    def id_di(self, indirizzo, vivi_soltanto=True):
        if indirizzo is None:
            return "?"
        if indirizzo == 0:
            return None
        nodo = self.vivi.get(indirizzo)
        if nodo is not None:
            return nodo[0]
        if not vivi_soltanto:
            nodo = self.liberati.get(indirizzo)
            if nodo is not None:
                return nodo[0]
        return "?"

    def stati(self, radici):
        """The nodes as the step shows them, each reachable from one of the
        addresses radici (along the links) or lost, or freed."""
        raggiunti = set()
        for indirizzo in radici:
            while indirizzo and indirizzo not in raggiunti:
                nodo = self.vivi.get(indirizzo)
                if nodo is None:
                    break
                raggiunti.add(indirizzo)
                indirizzo = nodo[3]
        nodi = []
        for nodo in self.nodi:
            if nodo[4] != "liberato":
                nodo[4] = "raggiungibile" if nodo[1] in raggiunti else "perso"
                succ = self.id_di(nodo[3], vivi_soltanto=False)
            else:
                succ = nodo[5]
            nodi.append({"id": nodo[0], "valore": nodo[2], "succ": succ, "stato": nodo[4]})
        return nodi
