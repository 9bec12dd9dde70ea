# The program's memory, for the gdb side of ListaTraccia: the machine it
# runs on (registers, pointer size); the node types (any struct with a
# member that points to its own type, see gdb/lista_nodi.py); the nodes: what
# a new expression of the traced code makes of a node type, from operator
# new's return to operator delete, and the locals and globals of a node
# type, while they live; and how a node's members are read and shown. A heap
# node is a node by its new expression's type, never by its size alone;
# memory that is no node is never read as one. The books of the nodes (ids,
# reachability, what a step writes) are traccia_nodi's, which needs no gdb.

import bisect
import re
import struct

import gdb

from lista_nodi import tipo_nodo
from traccia_nodi import Nodi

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
# A call site whose node type is told by the size asked for.
DIMENSIONE = "dimensione"
# The byte a node's fresh memory is filled with, as debug heaps do, before
# anything initialises it: a member that still holds it throughout has not
# been set (a pointer of it, non-canonical, faults if followed).
VERGINE = 0xCD


# The node types of the program, by their struct's name: found once, before
# the run (see Memoria.prepara), never while it runs.
TIPI = {}

CARATTERI = ("char", "signed char", "unsigned char", "char8_t", "char16_t", "char32_t",
             "wchar_t")
ESCAPE = {0: "\\0", 7: "\\a", 8: "\\b", 9: "\\t", 10: "\\n", 11: "\\v", 12: "\\f", 13: "\\r",
          39: "\\'", 92: "\\\\"}
RE_ENUMERATORE = re.compile(r"^(?:\w+::)+(\w+)$")


def tipo_di_oggetto(tipo):
    """The node type (a TipoGdb) of a gdb type that is a node type's struct, or None."""
    t = tipo.strip_typedefs().unqualified()
    if t.code != gdb.TYPE_CODE_STRUCT:
        return None
    return TIPI.get(t.tag)


def tipo_puntato(tipo):
    """The node type a gdb pointer type points to, or None."""
    t = tipo.strip_typedefs()
    if t.code != gdb.TYPE_CODE_PTR:
        return None
    return tipo_di_oggetto(t.target())


def e_nodo(tipo):
    """Whether a gdb type is a pointer to a node type."""
    return tipo_puntato(tipo) is not None


def membri_di(tipo):
    """The data members of a struct type, in declaration order, as
    (gdb field, the struct name a pointer member points to or None)."""
    membri = []
    for campo in tipo.strip_typedefs().fields():
        if getattr(campo, "bitpos", None) is None or campo.is_base_class or not campo.name \
                or campo.type is None or campo.bitsize:
            continue
        ft = campo.type.strip_typedefs()
        bersaglio = None
        if ft.code == gdb.TYPE_CODE_PTR:
            bersaglio = ft.target().strip_typedefs().unqualified().tag
        membri.append((campo, bersaglio))
    return membri


def carattere(codice):
    """A char as a C++ literal: 'a', '\\n', '\\x7f'."""
    if codice in ESCAPE:
        return "'%s'" % ESCAPE[codice]
    if 32 <= codice < 127:
        return "'%s'" % chr(codice)
    return "'\\x%02x'" % codice


def testo_valore(tipo, dati, profondita=0):
    """(text, members) of a value's bytes, as the source would print it:
    integers and doubles as std::cout does, a char as a literal, bool as
    true or false, an enum by its enumerator, a std::string (or any value
    gdb has a printer for) as gdb prints it, whole; a struct of values as
    (None, its members' records {"nome", "tipo", "valore", "campi"?})."""
    t = tipo.strip_typedefs()
    codice = t.code
    if codice == gdb.TYPE_CODE_PTR and len(dati) in (4, 8):
        return "0x%x" % int.from_bytes(dati, "little"), None
    if codice == gdb.TYPE_CODE_BOOL and len(dati) == 1:
        return ("true" if dati[0] == 1 else "false" if dati[0] == 0 else str(dati[0])), None
    if (codice == gdb.TYPE_CODE_CHAR or (codice == gdb.TYPE_CODE_INT and t.name in CARATTERI)) \
            and len(dati) == 1:
        return carattere(dati[0]), None
    if codice == gdb.TYPE_CODE_INT and t.name not in CARATTERI and len(dati) in (1, 2, 4, 8):
        return str(int.from_bytes(dati, "little", signed=t.is_signed)), None
    if codice == gdb.TYPE_CODE_FLT and len(dati) in (4, 8):
        numero = struct.unpack("<f" if len(dati) == 4 else "<d", dati)[0]
        return "%g" % numero, None
    valore = gdb.Value(dati, tipo)
    if codice == gdb.TYPE_CODE_ENUM:
        testo = valore.format_string(raw=True)
        m = RE_ENUMERATORE.match(testo)
        return (m.group(1) if m else testo), None
    if codice == gdb.TYPE_CODE_STRUCT and profondita < 4 and gdb.default_visualizer(valore) is None:
        campi = []
        for campo, _ in membri_di(t):
            o = campo.bitpos // 8
            testo, dentro = testo_valore(campo.type, dati[o:o + campo.type.sizeof],
                                         profondita + 1)
            record = {"nome": campo.name, "tipo": str(campo.type), "valore": testo}
            if dentro is not None:
                record["campi"] = dentro
            campi.append(record)
        return None, campi
    return testo_gdb(valore), None


def e_testo(tipo):
    """Whether a gdb type's values are text: an array of chars, or a value
    whose printer shows a string (std::string)."""
    t = tipo.strip_typedefs()
    if t.code == gdb.TYPE_CODE_ARRAY:
        e = t.target().strip_typedefs()
        return e.code == gdb.TYPE_CODE_CHAR or (e.code == gdb.TYPE_CODE_INT and e.name in CARATTERI)
    return False


def testo_gdb(valore):
    """A value as gdb prints it; text whole, where gdb would cut it at
    `print elements`: a std::string as a string literal, a char array with
    its runs of one char as gdb writes them (`'\\000' <repeats 65534
    times>`, exact, and short for a large buffer)."""
    visore = gdb.default_visualizer(valore)
    suggerimento = getattr(visore, "display_hint", None)
    if suggerimento is not None and suggerimento() == "string":
        return valore.format_string(max_elements=0, repeat_threshold=0)
    if e_testo(valore.type):
        return valore.format_string(max_elements=0)
    return valore.format_string()


def testo_semplice(tipo):
    """Whether a gdb type is a char, a floating point number, or an enum,
    which testo_valore shows as the source would print them."""
    t = tipo.strip_typedefs()
    return t.code in (gdb.TYPE_CODE_FLT, gdb.TYPE_CODE_CHAR, gdb.TYPE_CODE_ENUM) or (
        t.code == gdb.TYPE_CODE_INT and t.name in CARATTERI and t.sizeof == 1)


def e_puro(tipo, profondita=0):
    """Whether a type holds no pointer or reference, at any depth: its
    bytes alone make its text."""
    t = tipo.strip_typedefs()
    if t.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_FLT, gdb.TYPE_CODE_BOOL,
                  gdb.TYPE_CODE_CHAR, gdb.TYPE_CODE_ENUM):
        return True
    if profondita >= 8:
        return False
    if t.code == gdb.TYPE_CODE_ARRAY:
        return e_puro(t.target(), profondita + 1)
    if t.code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION):
        return all(campo.type is not None and e_puro(campo.type, profondita + 1)
                   for campo in t.fields() if getattr(campo, "bitpos", None) is not None)
    return False


class TipoGdb:
    """A node type as gdb knows it: its description (lista_nodi.TipoNodo),
    size, and how each member is read."""

    def __init__(self, tipo, descritto):
        self.gdb = tipo
        self.descritto = descritto
        self.nome = descritto.nome
        self.dimensione = tipo.sizeof
        # (name, type text, offset, size, gdb type, whether it points to a node)
        self.membri = []
        for (campo, _), membro in zip(membri_di(tipo), descritto.membri):
            self.membri.append((membro.nome, membro.tipo, campo.bitpos // 8, campo.type.sizeof,
                                campo.type, None))
        self.puro = None  # whether the bytes alone make its members' text

    def completa(self):
        """Once every node type is known: which members point to nodes."""
        self.membri = [(n, t, o, d, g, e_nodo(g)) for n, t, o, d, g, _ in self.membri]
        self.puro = all(p or e_puro(g) for _, _, _, _, g, p in self.membri)

    def campi(self, dati, vergini=None):
        """(members' records, [(index, address)] of the node pointers) of a
        node's bytes; a member that cannot be formatted has no value, nor
        has one of vergini (the indices of the members not set yet, of a
        node whose memory was filled with VERGINE) that still holds the
        fill; one that does not is set from then on (taken out of vergini)."""
        campi = []
        collegamenti = []
        for i, (nome, testo_tipo, o, d, g, punta) in enumerate(self.membri):
            pezzo = dati[o:o + d]
            if vergini and i in vergini:
                if pezzo == bytes([VERGINE]) * d:
                    if punta:
                        collegamenti.append((len(campi), None))
                    campi.append({"nome": nome, "tipo": testo_tipo, "valore": None})
                    continue
                vergini.discard(i)
            if punta:
                indirizzo = int.from_bytes(pezzo, "little")
                collegamenti.append((len(campi), indirizzo))
                campi.append({"nome": nome, "tipo": testo_tipo, "valore": "0x%x" % indirizzo})
                continue
            try:
                testo, dentro = testo_valore(g, pezzo)
            except (gdb.error, RuntimeError, ValueError):
                testo, dentro = None, None
            record = {"nome": nome, "tipo": testo_tipo, "valore": testo}
            if dentro is not None:
                record["campi"] = dentro
            campi.append(record)
        return campi, collegamenti

    def non_impostati(self):
        """The members' records of a node that has no value yet."""
        campi = []
        collegamenti = []
        for nome, testo_tipo, _, _, _, punta in self.membri:
            if punta:
                collegamenti.append((len(campi), None))
            campi.append({"nome": nome, "tipo": testo_tipo, "valore": None})
        return campi, collegamenti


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


# The span of addresses that one block of nodes starts in.
PAGINA = 1 << 16


def indirizzo_di(nodo):
    return nodo.indirizzo


class Blocco:
    """The nodes that start in one PAGINA of memory, read as one: from the
    first's address to the furthest end. prima holds the bytes read at the
    last step, from inizio_prima (None: to look at every node); sparsi the
    nodes to look at whatever their bytes, as they came or were read since
    then; puri whether every node's bytes alone make its text; lunga the
    size of its largest node yet."""

    __slots__ = ("inizio", "fine", "nodi", "prima", "inizio_prima", "sparsi", "puri", "lunga")

    def __init__(self):
        self.inizio = None
        self.fine = None
        self.nodi = []  # by address
        self.prima = None
        self.inizio_prima = None
        self.sparsi = set()
        self.puri = True
        self.lunga = 0

    def posto(self, nodo):
        """Its index in nodi, or None when it is not in."""
        i = bisect.bisect_left(self.nodi, nodo.indirizzo, key=indirizzo_di)
        while i < len(self.nodi) and self.nodi[i].indirizzo == nodo.indirizzo:
            if self.nodi[i] is nodo:
                return i
            i += 1
        return None

    def aggiungi(self, nodo):
        if self.posto(nodo) is not None:
            return
        tipo = TIPI[nodo.tipo]
        bisect.insort(self.nodi, nodo, key=indirizzo_di)
        fine = nodo.indirizzo + tipo.dimensione
        self.inizio = nodo.indirizzo if self.inizio is None else min(self.inizio, nodo.indirizzo)
        self.fine = fine if self.fine is None else max(self.fine, fine)
        self.puri = self.puri and tipo.puro
        self.lunga = max(self.lunga, tipo.dimensione)
        self.sparsi.add(nodo)

    def togli(self, nodo):
        """Takes a node out (its memory is still read, until the block has
        none left); whether it was in."""
        i = self.posto(nodo)
        if i is None:
            return False
        del self.nodi[i]
        self.sparsi.discard(nodo)
        if not self.puri:
            self.puri = all(TIPI[n.tipo].puro for n in self.nodi)
        return True

    def cambiati(self, dati):
        """The nodes to look at, by address, dati being read from inizio:
        those whose bytes differ from prima's, or that prima did not cover,
        and the sparsi."""
        prima, da_prima = self.prima, self.inizio_prima
        da = max(self.inizio, da_prima)
        a = min(self.inizio + len(dati), da_prima + len(prima))
        pezzi = []  # [start, end) addresses that changed
        if da >= a:
            pezzi.append((self.inizio, self.inizio + len(dati)))
        else:
            if self.inizio < da:
                pezzi.append((self.inizio, da))
            if a < self.inizio + len(dati):
                pezzi.append((a, self.inizio + len(dati)))
            differenze(prima, da - da_prima, dati, da - self.inizio, a - da, da, pezzi)
        scelti = set(self.sparsi)
        lunga = self.lunga
        for inizio, fine in pezzi:
            i = bisect.bisect_right(self.nodi, inizio - lunga, key=indirizzo_di)
            while i < len(self.nodi) and self.nodi[i].indirizzo < fine:
                n = self.nodi[i]
                if n.indirizzo + TIPI[n.tipo].dimensione > inizio:
                    scelti.add(n)
                i += 1
        return sorted(scelti, key=indirizzo_di)


def differenze(x, ox, y, oy, quanti, base, pezzi):
    """Appends to pezzi the [start, end) addresses, from base, of the runs
    of the quanti bytes of x from ox and of y from oy that may differ:
    halves that are equal are left out."""
    if x[ox:ox + quanti] == y[oy:oy + quanti]:
        return
    if quanti <= 64:
        pezzi.append((base, base + quanti))
        return
    meta = quanti // 2
    differenze(x, ox, y, oy, meta, base, pezzi)
    differenze(x, ox + meta, y, oy + meta, quanti - meta, base + meta, pezzi)


class Memoria:
    """The nodes of the program: the node types, which allocations are
    nodes, the locals and globals that are nodes, and reading them."""

    def __init__(self, macchina):
        self.macchina = macchina
        try:
            gdb.lookup_type("NodoLista")
        except gdb.error:
            raise gdb.GdbError("the program has no debug information for the list library "
                               "(link it with lista::traccia)") from None
        self.nodi = Nodi()
        self.vivi = self.nodi.vivi  # address -> Nodo, while it exists
        self.liberati = self.nodi.liberati  # address -> freed node last at that address
        self.tipi = []  # TipoGdb, in order of first appearance
        self.visti = set()  # the structs looked at
        self.celle_nodo = []  # (offset, node type's name, member) of every link
        self.non_impostati = set()  # ids of the nodes that have no value yet
        self.vergini = {}  # id -> indices of the members not set yet, of a node filled
        self.distrutti = set()  # ids of the heap nodes a destructor was called for
        self.dimensione_new = None  # what the operator new running was asked for
        self.siti = {}  # pc after a call of operator new -> ({file, riga}, node type or None)
        self.mappa = None
        self.alias = {}
        # The blocks of memory the nodes are in, one for each PAGINA of the
        # address space that nodes start in (see Blocco).
        self.blocchi = {}

    @property
    def versione_nodi(self):
        return self.nodi.versione

    # --- node types -------------------------------------------------------

    def esplora(self, tipo, profondita=0):
        """Finds the node types a type is or leads to (through pointers,
        references, arrays and members), and registers them."""
        t = tipo.strip_typedefs()
        if t.code == gdb.TYPE_CODE_FUNC:
            for campo in t.fields():
                if campo.type is not None:
                    self.esplora(campo.type, profondita)
            t = t.target().strip_typedefs() if t.target() is not None else t
        while t.code in (gdb.TYPE_CODE_PTR, gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF,
                         gdb.TYPE_CODE_ARRAY):
            t = t.target().strip_typedefs()
        t = t.unqualified()
        if t.code != gdb.TYPE_CODE_STRUCT or not t.tag or t.tag in self.visti or profondita > 4:
            return None
        self.visti.add(t.tag)
        try:
            membri = membri_di(t)
        except (gdb.error, RuntimeError):
            return None
        descritto = tipo_nodo(t.tag, [(c.name, str(c.type), b) for c, b in membri])
        trovato = None
        if descritto is not None:
            trovato = TipoGdb(t, descritto)
            TIPI[t.tag] = trovato
            self.tipi.append(trovato)
        for campo, _ in membri:
            self.esplora(campo.type, profondita + 1)
        return trovato

    def prepara(self, mappa, simboli):
        """Finds the node types, once, from the types of the traced code's
        variables and what its new expressions make (simboli: the learner's
        symbols and the library's, each in the sources' order; the learner's
        types first); and decides which calls of operator new in the traced
        code make a node, and at which line each is."""
        propri, della_libreria = simboli
        self.esplora_simboli(propri)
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
        ordine = {file: i for i, file in enumerate(mappa.sorgenti)}
        for (f, riga), pcs in sorted(per_riga.items(),
                                     key=lambda v: (ordine.get(v[0][0].file, 0), v[0][1])):
            dove = {"file": f.file, "riga": riga}
            for pc, tipo in zip(pcs, self.siti_nodo(f, riga, pcs)):
                self.siti[pc] = (dove, tipo)
        self.esplora_simboli(della_libreria)
        for tipo in self.tipi:
            tipo.completa()
            for nome, _, o, _, _, punta in tipo.membri:
                if punta:
                    self.celle_nodo.append((o, tipo.nome, nome))

    def esplora_simboli(self, simboli):
        for simbolo in simboli:
            try:
                self.esplora(simbolo.type)
            except (gdb.error, RuntimeError):
                continue

    def descrizioni(self):
        """The node types as the trace's header lists them."""
        return [tipo.descritto.descrizione() for tipo in self.tipi]

    def siti_nodo(self, f, riga, pcs):
        """For each call of operator new on a traced line (in address order),
        the node type it makes, or None: the line's new expressions name
        their types (a typedef or alias is resolved in the function's scope).
        When the line holds as many new expressions as calls, each call is
        its expression's, in order; otherwise a call makes the first node
        type among the line's expressions of its size. A new expression that
        spans lines is found on the lines above, up to the function's first;
        one that no text shows (a macro's) makes a NodoLista when its size
        is one's (DIMENSIONE)."""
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
            tipo = self.nomina_nodo("NodoLista", None)
            return [(tipo, DIMENSIONE)] * len(pcs)
        blocco = gdb.block_for_pc(pcs[0] - 1)
        tipi = [self.nomina_nodo(n, blocco) for n in nomi]
        if len(tipi) == len(pcs):
            return [(t, None) for t in tipi]
        scelti = [t for t in tipi if t is not None]
        return [(scelti, DIMENSIONE) if scelti else (None, None)] * len(pcs)

    def nomina_nodo(self, nome, blocco):
        """The node type a type's name, as the source writes it, names (an
        alias of the traced sources, or one that gdb resolves in the scope
        of the new expression), or None."""
        nome = re.sub(r"\s+", "", nome).lstrip(":")
        for _ in range(8):
            if nome not in self.alias:
                break
            nome = self.alias[nome].lstrip(":")
        try:
            tipo = gdb.lookup_type(nome, blocco) if blocco is not None else gdb.lookup_type(nome)
        except (gdb.error, RuntimeError):
            return None
        tag = tipo.strip_typedefs().unqualified().tag
        return TIPI.get(tag) or self.esplora(tipo)

    # --- heap nodes -----------------------------------------------------

    def a_new(self):
        self.dimensione_new = self.macchina.registro(self.macchina.reg_arg)

    def dopo_new(self, pc, pila):
        """Back from operator new in the traced code at pc: a node, when the
        call makes one (of its type's size). It was allocated at the line of
        the innermost traced frame, its step's, or the call's when that frame
        records no lines (--library-only). Its address, or None when no node."""
        dimensione, self.dimensione_new = self.dimensione_new, None
        sito = self.siti.get(pc)
        if sito is None or sito[1][0] is None:
            return None
        tipo, per_dimensione = sito[1]
        if per_dimensione is not None:
            candidati = tipo if isinstance(tipo, list) else [tipo]
            tipo = next((t for t in candidati if t.dimensione == dimensione), None)
        if tipo is None or dimensione != tipo.dimensione:
            return None
        indirizzo = self.macchina.registro(self.macchina.reg_ret)
        if indirizzo == 0:
            return None
        dove = sito[0]
        cima = pila[-1] if pila else None
        if (cima is not None and cima.righe_tracciate and not cima.nascosta
                and cima.funzione.inizio <= pc - 1 < cima.funzione.fine
                and cima.riga != dove["riga"]):
            dove = {"file": dove["file"], "riga": cima.riga}
        vecchio = self.vivi.get(indirizzo)
        if vecchio is not None:
            self.nodi.rimuovi(vecchio)
        nodo = self.nodi.nuovo(indirizzo, tipo.nome, "heap", dove)
        self.riempi(nodo, indirizzo, tipo.dimensione)
        self.leggi_nodi([nodo])
        return indirizzo

    def riempi(self, nodo, indirizzo, dimensione):
        """Fills the fresh memory of a node, before anything initialises it,
        with VERGINE: its members are not set until the program writes them
        (`new Nodo` leaves them so; `new Nodo{}`, `new Nodo()` and a
        constructor's writes set them at once). Reading them would be
        undefined behaviour: a correct program runs as it would untraced."""
        try:
            self.macchina.inferiore.write_memory(indirizzo, bytes([VERGINE]) * dimensione)
        except gdb.MemoryError:
            return False
        self.vergini[nodo.id] = set(range(len(TIPI[nodo.tipo].membri)))
        return True

    def in_distruzione(self, indirizzo):
        """A destructor is called for the object at indirizzo: a heap node
        there keeps the members it has now, which its ghost will show, not
        what the destructor leaves in its memory (a std::string's freed
        buffer)."""
        nodo = self.vivi.get(indirizzo)
        if nodo is not None and nodo.dove == "heap":
            self.distrutti.add(nodo.id)

    def a_delete(self, pila):
        indirizzo = self.macchina.registro(self.macchina.reg_arg)
        nodo = self.vivi.get(indirizzo)
        if nodo is None or nodo.dove != "heap":
            return  # not a node, or the second stop of a sized delete
        self.leggi_nodi([nodo])
        self.nodi.libera(indirizzo, self.dove_chiamata(pila))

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

    # --- locals and globals that are nodes ----------------------------------

    def nodo_variabile(self, proprietario, indirizzo, tipo, dove, nome, allocato, impostato,
                       riempito=False):
        """The node that a local or global of a node type is (proprietario:
        the dict of its frame's, or the globals', nodes by (address, name)),
        made at its first sight; impostato says whether it has a value yet,
        riempito that its memory was just filled with VERGINE (see riempi),
        whose members then tell it one by one instead."""
        chiave = (indirizzo, nome)
        nodo = proprietario.get(chiave)
        if nodo is None or self.vivi.get(indirizzo) is not nodo:
            vecchio = self.vivi.get(indirizzo)
            if vecchio is not None:
                self.nodi.rimuovi(vecchio)
            nodo = self.nodi.nuovo(indirizzo, tipo.nome, dove, allocato, nome)
            proprietario[chiave] = nodo
            if riempito:
                self.vergini[nodo.id] = set(range(len(tipo.membri)))
            elif not impostato:
                self.non_impostati.add(nodo.id)
            self.leggi_nodi([nodo])
        elif nodo.id in self.vergini:
            pass  # its members tell, each, whether it is set
        elif not impostato and nodo.id not in self.non_impostati:
            self.non_impostati.add(nodo.id)
            nodo.dati = None
            self.leggi_nodi([nodo])
        elif impostato and nodo.id in self.non_impostati:
            self.non_impostati.discard(nodo.id)
            nodo.dati = None
            self.leggi_nodi([nodo])
        return nodo

    def togli_locali(self, vivi):
        """Removes the local nodes that are not among vivi (the nodes of the
        frames still on the stack, their variables in scope)."""
        for nodo in [n for n in self.nodi.variabili.values()
                     if n.dove == "pila" and n.id not in vivi]:
            self.nodi.rimuovi(nodo)

    # --- reading --------------------------------------------------------

    def leggi_vivi(self):
        """Reads every node that exists, at a step: a block of memory that
        reads as at the step before is not looked into, and in one that does
        not, only the nodes whose bytes changed, or that came, or were read
        since, are."""
        for nodo in self.nodi.movimenti:
            self.sposta(nodo)
        self.nodi.movimenti = []
        mem = self.macchina.inferiore.read_memory
        for blocco in self.blocchi.values():
            try:
                dati = bytes(mem(blocco.inizio, blocco.fine - blocco.inizio))
            except gdb.MemoryError:
                dati = None
            if dati is None or blocco.prima is None or not blocco.puri:
                nodi = blocco.nodi
            elif dati == blocco.prima and blocco.inizio == blocco.inizio_prima \
                    and not blocco.sparsi:
                continue
            else:
                nodi = blocco.cambiati(dati)
            blocco.prima, blocco.inizio_prima, blocco.sparsi = dati, blocco.inizio, set()
            self.leggi_blocco(blocco.inizio, dati, nodi)

    def sposta(self, nodo):
        """Brings the blocks up to a node that came or went."""
        pagina = nodo.indirizzo // PAGINA
        blocco = self.blocchi.get(pagina)
        vivo = self.vivi.get(nodo.indirizzo) is nodo
        if vivo:
            if blocco is None:
                blocco = self.blocchi[pagina] = Blocco()
            blocco.aggiungi(nodo)
        elif blocco is not None and blocco.togli(nodo) and not blocco.nodi:
            del self.blocchi[pagina]

    @staticmethod
    def raggruppa(nodi):
        """[(start, end, nodes)] of nodes close together in memory."""
        ordinati = sorted(nodi, key=lambda n: n.indirizzo)
        gruppi = []
        i = 0
        while i < len(ordinati):
            j = i + 1
            fine = ordinati[i].indirizzo + TIPI[ordinati[i].tipo].dimensione
            while j < len(ordinati) and ordinati[j].indirizzo - fine <= 4096:
                fine = max(fine, ordinati[j].indirizzo + TIPI[ordinati[j].tipo].dimensione)
                j += 1
            gruppi.append((ordinati[i].indirizzo, fine, ordinati[i:j]))
            i = j
        return gruppi

    def leggi_nodi(self, nodi):
        """Reads the members of every node given, a few reads in all: nodes
        close together in memory are read as one block. Their blocks look at
        them again at the next step."""
        mem = self.macchina.inferiore.read_memory
        for nodo in nodi:
            blocco = self.blocchi.get(nodo.indirizzo // PAGINA)
            if blocco is not None and blocco.posto(nodo) is not None:
                blocco.sparsi.add(nodo)
        for inizio, fine, gruppo in self.raggruppa(nodi):
            try:
                dati = bytes(mem(inizio, fine - inizio))
            except gdb.MemoryError:
                dati = None
            self.leggi_blocco(inizio, dati, gruppo)

    def leggi_blocco(self, inizio, dati, nodi):
        """Reads the nodes given from dati, read at inizio (None: each on its
        own). A node's members are made again only when its bytes changed
        (or, for a type whose bytes alone do not make its text, a
        std::string's, always)."""
        mem = self.macchina.inferiore.read_memory
        for nodo in nodi:
            tipo = TIPI[nodo.tipo]
            if nodo.id in self.distrutti:
                continue
            if dati is None:
                try:
                    pezzo = bytes(mem(nodo.indirizzo, tipo.dimensione))
                except gdb.MemoryError:
                    continue
            else:
                o = nodo.indirizzo - inizio
                pezzo = dati[o:o + tipo.dimensione]
            if pezzo == nodo.dati and tipo.puro:
                continue
            nodo.dati = pezzo
            if nodo.id in self.non_impostati:
                campi, collegamenti = tipo.non_impostati()
            else:
                campi, collegamenti = tipo.campi(pezzo, self.vergini.get(nodo.id))
            if campi != nodo.campi or collegamenti != nodo.collegamenti:
                self.nodi.imposta(nodo, campi, collegamenti)

    def id_di(self, indirizzo, vivi_soltanto=True):
        return self.nodi.id_di(indirizzo, vivi_soltanto)

    def cella_di(self, indirizzo):
        """{"nodo", "campo"} of the link of a node (live or freed) at an
        address, or None."""
        for o, tipo, campo in self.celle_nodo:
            nodo = self.vivi.get(indirizzo - o) or self.liberati.get(indirizzo - o)
            if nodo is not None and nodo.tipo == tipo:
                return {"nodo": nodo.id, "campo": campo}
        return None

    def stati(self, radici, altre=None):
        """(the JSON text of the nodes whose record changed, or None; the
        ids of the nodes removed): see Nodi.passo."""
        return self.nodi.passo(radici, altre)
