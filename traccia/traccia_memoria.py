# The program's memory, for the gdb side of ListaTraccia: the machine it
# runs on (registers, pointer size), and the nodes the traced code allocated,
# from operator new's return to operator delete, with their last value when
# freed, and the traced lines that allocated and freed them. A node is what
# a `new NodoLista` of a traced line made (see siti_nodo): a node by its
# type, never by its size; memory that is no node is never read as one.

import json
import re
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

# The type a new expression names: `new T`, `new (args) T`, `new struct T`,
# `::new ns::T{...}`; a template's arguments are left out (no node is one).
RE_NEW = re.compile(r"\bnew\b\s*(?:\([^()]*\)\s*)?(?:(?:struct|class|const|volatile|typename)\s+)*"
                    r"((?:::\s*)?[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)")
# An alias that the debug information may leave out (an alias only a new
# expression uses is not emitted): `using A = T;`, `typedef T A;`.
RE_USING = re.compile(r"\busing\s+(\w+)\s*=\s*(?:struct\s+)?((?:::)?[\w:]+)\s*;")
RE_TYPEDEF = re.compile(r"\btypedef\s+(?:struct\s+)?((?:::)?[\w:]+)\s+(\w+)\s*;")
RE_COMMENTO = re.compile(r"//.*|/\*.*?\*/|\"(?:[^\"\\\\]|\\\\.)*\"")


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
    """The nodes of the program: which allocations are nodes, and where each
    was allocated and freed."""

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
        # [id, address, value, succ address, state, frozen succ, allocated, freed,
        #  (what its JSON text shows, the text)]
        self.nodi = []
        self.vivi = {}  # address -> node, while allocated
        self.liberati = {}  # address -> freed node last at that address
        self.versione_nodi = 0  # grows whenever a node is allocated or freed
        self.dimensione_new = None  # what the operator new running was asked for
        self.siti = {}  # pc after a call of operator new -> ({file, riga}, makes a node)
        self.testo_nodi = None  # the JSON text of the nodes' array at the last step
        self.versione_testo = None  # versione_nodi when it was made
        self.mappa = None

    def prepara(self, mappa):
        """Decides, once, which calls of operator new in the traced code make
        a node, and at which line each is."""
        self.mappa = mappa
        self.alias = {}
        for righe in mappa.sorgenti.values():
            for riga in righe:
                for nome, tipo in RE_USING.findall(riga):
                    self.alias[nome] = tipo
                for tipo, nome in RE_TYPEDEF.findall(riga):
                    self.alias[nome] = tipo
        per_riga = {}
        for pc in sorted(mappa.siti_new):
            f = mappa.funzione_di(pc - 1)
            if f is None:
                continue
            riga = mappa.riga_di(f, pc - 1)
            per_riga.setdefault((f, riga), []).append(pc)
        for (f, riga), pcs in per_riga.items():
            dove = {"file": f.file, "riga": riga}
            for pc, nodo in zip(pcs, self.siti_nodo(f, riga, pcs)):
                self.siti[pc] = (dove, nodo)

    def siti_nodo(self, f, riga, pcs):
        """For each call of operator new on a traced line (in address order),
        whether it makes a NodoLista: the line's new expressions name their
        types (a typedef or alias of NodoLista is resolved in the function's
        scope). When the line holds as many new expressions as calls, each
        call is its expression's, in order; otherwise a call is a node's when
        any expression of the line is (its size still has to be a node's). A
        new expression that spans lines is found on the lines above, up to
        the function's first; one that no text shows (a macro's) falls back
        to the size of the allocation alone."""
        righe = self.mappa.sorgenti.get(f.file) or []
        nomi = []
        for r in range(riga, max(f.riga, riga - 5) - 1, -1):
            testo = RE_COMMENTO.sub(" ", righe[r - 1]) if 0 < r <= len(righe) else ""
            if r < riga:
                # A line above counts from its last statement's end on.
                testo = testo.rsplit(";", 1)[-1]
            nomi = RE_NEW.findall(testo)
            if nomi or (r < riga and ";" in righe[r - 1]):
                break
        if not nomi:
            return [True] * len(pcs)
        blocco = gdb.block_for_pc(pcs[0] - 1)
        nodi = [self.nomina_nodo(n, blocco) for n in nomi]
        if len(nodi) == len(pcs):
            return nodi
        return [any(nodi)] * len(pcs)

    def nomina_nodo(self, nome, blocco):
        """Whether a type's name, as the source writes it, is NodoLista:
        itself, an alias of it in the traced sources, or one that gdb
        resolves to it in the scope of the new expression."""
        nome = re.sub(r"\s+", "", nome).lstrip(":")
        for _ in range(8):
            if nome == "NodoLista":
                return True
            if nome not in self.alias:
                break
            nome = self.alias[nome].lstrip(":")
        try:
            tipo = gdb.lookup_type(nome, blocco) if blocco is not None else gdb.lookup_type(nome)
            return tipo.strip_typedefs().tag == "NodoLista"
        except (gdb.error, RuntimeError):
            return False

    def raggiungi(self, radici, raggiunti):
        for indirizzo in radici:
            while indirizzo and indirizzo not in raggiunti:
                nodo = self.vivi.get(indirizzo)
                if nodo is None:
                    break
                raggiunti.add(indirizzo)
                indirizzo = nodo[3]

    def a_new(self):
        self.dimensione_new = self.macchina.registro(self.macchina.reg_arg)

    def dopo_new(self, pc, pila):
        """Back from operator new in the traced code at pc: a node, when the
        call makes a NodoLista (and was asked for its size). It was
        allocated at the line of the innermost traced frame, its step's, or
        the call's when that frame records no lines (--library-only)."""
        dimensione, self.dimensione_new = self.dimensione_new, None
        sito = self.siti.get(pc)
        if dimensione != self.dim_nodo or sito is None or not sito[1]:
            return
        indirizzo = self.macchina.registro(self.macchina.reg_ret)
        if indirizzo == 0:
            return
        dove = sito[0]
        cima = pila[-1] if pila else None
        if (cima is not None and cima.righe_tracciate and not cima.nascosta
                and cima.funzione.inizio <= pc - 1 < cima.funzione.fine
                and cima.riga != dove["riga"]):
            dove = {"file": dove["file"], "riga": cima.riga}
        self.liberati.pop(indirizzo, None)
        nodo = [len(self.nodi) + 1, indirizzo, None, None, "raggiungibile", None, dove, None,
                None]
        self.nodi.append(nodo)
        self.vivi[indirizzo] = nodo
        self.versione_nodi += 1

    def a_delete(self, pila):
        indirizzo = self.macchina.registro(self.macchina.reg_arg)
        nodo = self.vivi.pop(indirizzo, None)
        if nodo is None:
            return  # not a node, or the second stop of a sized delete
        self.leggi_nodi([nodo])
        nodo[4] = "liberato"
        self.versione_nodi += 1
        nodo[5] = self.id_di(nodo[3], vivi_soltanto=False)
        nodo[7] = self.dove_chiamata(pila)
        self.liberati[indirizzo] = nodo

    def dove_chiamata(self, pila):
        """The innermost traced line the program is at, from operator delete:
        gdb's unwinding finds the caller (deletes are few); the innermost
        traced frame's line when it cannot."""
        try:
            frame = gdb.newest_frame().older()
            while frame is not None:
                pc = int(frame.pc()) - 1
                f = self.mappa.funzione_di(pc)
                if f is not None:
                    return {"file": f.file, "riga": self.mappa.riga_di(f, pc)}
                frame = frame.older()
        except (gdb.error, RuntimeError):
            pass
        if pila:
            return {"file": pila[-1].funzione.file, "riga": pila[-1].riga}
        return None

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

    def stati(self, radici, altre=None):
        """The nodes as the step shows them, as the JSON text of their array:
        each reachable from one of the addresses radici (along the links) or
        lost, or freed. altre(), when given, gives more addresses, asked for
        only when some node is not reached from radici. Since the nodes are
        most of a step's JSON, a node's text is made again only when it
        changes (a freed one never does), and the array's only when a node's
        did: a step looks at the live nodes alone."""
        raggiunti = set()
        self.raggiungi(radici, raggiunti)
        if altre is not None and len(raggiunti) < len(self.vivi):
            self.raggiungi(altre(), raggiunti)
        cambiato = self.testo_nodi is None or self.versione_testo != self.versione_nodi
        for nodo in self.vivi.values():
            nodo[4] = "raggiungibile" if nodo[1] in raggiunti else "perso"
            cambiato = self.testo_nodo(nodo, self.id_di(nodo[3], vivi_soltanto=False)) or cambiato
        if cambiato:
            for nodo in self.nodi:
                if nodo[4] == "liberato":
                    self.testo_nodo(nodo, nodo[5])
            self.testo_nodi = "[" + ",".join(nodo[8][1] for nodo in self.nodi) + "]"
            self.versione_testo = self.versione_nodi
        return self.testo_nodi

    @staticmethod
    def testo_nodo(nodo, succ):
        """Makes a node's JSON text again if what it shows changed; whether it did."""
        chiave = (nodo[2], succ, nodo[4])
        if nodo[8] is not None and nodo[8][0] == chiave:
            return False
        oggetto = {"id": nodo[0], "valore": nodo[2], "succ": succ, "stato": nodo[4],
                   "allocato": nodo[6]}
        if nodo[7] is not None:
            oggetto["liberato"] = nodo[7]
        nodo[8] = (chiave, json.dumps(oggetto, ensure_ascii=False, separators=(",", ":")))
        return True
