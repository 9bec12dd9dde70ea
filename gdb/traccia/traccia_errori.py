# The program's memory errors, for the gdb side of ListaTraccia: a read or
# write through a freed node, a read of a member never set (that still holds
# the fill of fresh memory, see traccia_memoria.VERGINE), a read or write
# in the heap outside any object (inside no live block, see
# traccia_blocchi), and a node freed twice, each caught at the
# instruction that makes it and kept for the next step written. Nothing of
# the program changes: every instruction of the traced code that reaches
# memory through a pointer (not a local or a global, which are at fixed
# places from the frame or the code) holds an internal breakpoint, whose
# stop reads the address from the registers, looks it up among the freed
# nodes and the heap's blocks and goes on; a double free is seen at
# operator delete. An access at an index from the frame register (a local
# array indexed, `nodi[n]`) holds one too: when the address without the
# index is the start of a local array of the running frame, the whole access
# must lie inside that array. So the run
# goes on as it would without the tracer: a read of freed memory gets what
# the allocator left there, and a double free that the C library stops
# still stops the program, on the same line.

import re

import gdb

from traccia_memoria import TIPI, VERGINE

# A memory operand as gdb writes it in AT&T syntax: disp(base,index,scale).
RE_MEMORIA = re.compile(r"(?<![\w%])(-?0x[0-9a-f]+|-?\d+)?\((%\w+)?(?:,(%\w+)(?:,(\d))?)?\)")
# Instructions whose memory operand is no access of the program's data.
SENZA_ACCESSO = ("lea", "nop", "call", "jmp", "push", "pop", "prefetch", "endbr", "bnd", "clflush")
# Those that only read their memory operand, wherever it is.
SOLO_LETTURA = ("cmp", "test", "ucomis", "comis", "bt")
# The registers of locals and globals: what they reach is never a node's.
FISSI = ("%rbp", "%rsp", "%rip", "%ebp", "%esp")
# The frame register at -O0: an access from it at an index is to a local
# array (checked against the frame's arrays, see ErroriMemoria.in_pila).
CORNICE = "%rbp"
MASSIMO_ERRORI = 1000  # in a whole run; each step's share is written with it
# An operand's size by its mnemonic's suffix, for the instructions that
# take one, and by a register's name.
SUFFISSO = {"b": 1, "w": 2, "l": 4, "q": 8}
CON_SUFFISSO = ("mov", "add", "sub", "cmp", "and", "or", "xor", "test", "inc", "dec", "neg",
                "not", "imul", "adc", "sbb", "shl", "shr", "sar", "sal", "xchg")
SSE = {"movss": 4, "movsd": 8, "movd": 4, "movq": 8, "cvtss2sd": 4, "cvtsd2ss": 8,
       "addss": 4, "addsd": 8, "subss": 4, "subsd": 8, "mulss": 4, "mulsd": 8, "divss": 4,
       "divsd": 8, "ucomiss": 4, "ucomisd": 8, "comiss": 4, "comisd": 8, "movaps": 16,
       "movups": 16, "movapd": 16, "movupd": 16, "movdqa": 16, "movdqu": 16}


def larghezza(mnemonico, operandi):
    """The bytes an instruction reaches in memory, or None when its text
    does not tell."""
    if mnemonico in SSE:
        return SSE[mnemonico]
    if mnemonico[:4] in ("movz", "movs") and len(mnemonico) == 6:
        return SUFFISSO.get(mnemonico[4])  # movzbl: a byte into a long
    if mnemonico[:-1] in CON_SUFFISSO and mnemonico[-1] in SUFFISSO:
        return SUFFISSO[mnemonico[-1]]
    if mnemonico not in CON_SUFFISSO:
        return None
    for registro in re.findall(r"%(\w+)", RE_MEMORIA.sub("", operandi)):
        if re.fullmatch(r"r(?:[a-ds]x|[sd]i|[sb]p|\d+)", registro):
            return 8
        if re.fullmatch(r"e(?:[a-ds]x|[sd]i|[sb]p)|r\d+d", registro):
            return 4
        if re.fullmatch(r"[a-d]x|[sd]i|[sb]p|r\d+w", registro):
            return 2
        if re.fullmatch(r"[a-d][lh]|[sd]il|[sb]pl|r\d+b", registro):
            return 1
    return None


def accessi_di(istruzioni):
    """{pc: (base, index, scale, disp, written, bytes or None)} of the
    instructions that reach memory through a pointer register, or from the
    frame register at an index (x86-64 only)."""
    accessi = {}
    for ins in istruzioni:
        testo = ins["asm"].strip()
        parti = testo.split(None, 1)
        if len(parti) < 2 or parti[0].startswith(SENZA_ACCESSO) or "%fs:" in testo \
                or "%gs:" in testo:
            continue
        trovato = RE_MEMORIA.search(parti[1])
        if trovato is None:
            continue
        disp, base, indice, scala = trovato.groups()
        if (base in FISSI and not (base == CORNICE and indice is not None)) or \
                (base is None and indice is None):
            continue
        scritto = parti[1].rstrip().endswith(")") and not parti[0].startswith(SOLO_LETTURA)
        accessi[ins["addr"]] = (base, indice, int(scala or 1), int(disp or "0", 0), scritto,
                                larghezza(parti[0], parti[1]))
    return accessi


def membro_a(nodo, scostamento):
    """(index, name, offset, size) of the member of a node at that offset
    in it, or None."""
    tipo = TIPI.get(nodo.tipo)
    for i, (nome, _, o, d, _, _) in enumerate(tipo.membri if tipo is not None else ()):
        if o <= scostamento < o + d:
            return i, nome, o, d
    return None


def campo_a(nodo, scostamento):
    """The name of the member of a node at that offset in it, or None."""
    membro = membro_a(nodo, scostamento)
    return membro[1] if membro is not None else None


class ErroriMemoria:
    """The memory errors of the run, as records for the trace."""

    def __init__(self, macchina, memoria, mappa, blocchi=None):
        self.macchina = macchina
        self.blocchi = blocchi  # the heap's blocks (traccia_blocchi.Blocchi), or None
        self.memoria = memoria
        self.mappa = mappa
        self.accessi = {}
        self.nuovi = []  # records since the last step written
        self.contati = 0
        self.dimensione = 0  # of the largest node type
        self.sized = None  # the node a sized operator delete is freeing
        # address -> the freed node whose memory a new object that is no node
        # took: what is there now is that object's.
        self.riusati = {}
        # pc of an access from the frame register -> (name, offset from the
        # frame register, size, element's size) of the local array its
        # address without the index starts, or None: the same at every run
        # of the instruction, locals being at fixed places from the frame.
        self.locali = {}

    def prepara(self, architettura):
        """Finds the traced code's accesses through pointers (x86-64 only)."""
        self.dimensione = max((t.dimensione for t in self.memoria.tipi), default=0)
        if architettura.name() != "i386:x86-64":
            return
        for f in self.mappa.funzioni:
            try:
                self.accessi.update(accessi_di(architettura.disassemble(f.inizio, f.fine - 1)))
            except gdb.error:
                continue

    def registra(self, record):
        if self.contati < MASSIMO_ERRORI:
            self.contati += 1
            self.nuovi.append(record)

    def dove(self, pc):
        f = self.mappa.funzione_di(pc)
        if f is None:
            return None
        return {"file": f.file, "riga": self.mappa.riga_di(f, pc)}

    def indirizzo(self, pc):
        """The address that the access at pc reaches, before it runs."""
        base, indice, scala, disp = self.accessi[pc][:4]
        m = self.macchina
        indirizzo = disp
        if base is not None:
            indirizzo += m.registro("$" + base[1:])
        if indice is not None:
            indirizzo += m.registro("$" + indice[1:]) * scala
        return indirizzo & 0xFFFFFFFFFFFFFFFF

    def a_accesso(self, pc, indirizzo=None):
        """At an access through a pointer, before it runs (indirizzo: the
        address it reaches, when known already): an error when the
        address is inside a freed node, when it reads a member of a live
        node that still holds the fill of fresh memory (never set), or when
        it is in the heap but inside no live block (see traccia_blocchi)."""
        blocchi = self.blocchi
        if blocchi is not None and blocchi.attese:
            blocchi.forse_ritorno(pc)  # an allocator's call may come back here
        if self.accessi[pc][0] == CORNICE:
            self.in_pila(pc)
            return
        liberati = self.memoria.liberati
        vergini = self.memoria.vergini
        controlla = blocchi is not None and blocchi.attivo
        if not liberati and not vergini and not controlla:
            return
        scritto, byte = self.accessi[pc][4:]
        if indirizzo is None:
            indirizzo = self.indirizzo(pc)
        if vergini and not scritto and self.mai_impostato(indirizzo, pc):
            return
        # A live block there is what the program reaches: a freed node's
        # memory that another object took since is that object's.
        if liberati and not (controlla and blocchi.in_vivo(indirizzo)) and \
                self.nodo_liberato(indirizzo, scritto, pc):
            return
        fuori = blocchi.fuori(indirizzo) if controlla else None
        if fuori is not None:
            record = {"errore": "fuori", "accesso": "scrittura" if scritto else "lettura",
                      "indirizzo": "0x%x" % indirizzo}
            if byte is not None:
                record["byte"] = byte
            record.update(fuori)
            record.update(self.dove(pc) or {})
            self.registra(record)

    def in_pila(self, pc):
        """At an access from the frame register at an index: an error when
        the address without the index is the start of a local array of the
        running frame and the access does not lie wholly inside it."""
        _, indice, scala, disp, scritto, byte = self.accessi[pc]
        if pc not in self.locali:
            self.locali[pc] = self.array_a(disp)
        array = self.locali[pc]
        if array is None or not re.fullmatch(r"%r(?:[a-ds]x|[sd]i|\d+)", indice):
            return
        nome, scostamento, dimensione, elemento = array
        m = self.macchina
        inizio = (m.registro("$" + CORNICE[1:]) + scostamento) & 0xFFFFFFFFFFFFFFFF
        spostamento = m.registro("$" + indice[1:])
        if spostamento >= 1 << 63:
            spostamento -= 1 << 64  # a negative index
        spostamento *= scala
        if 0 <= spostamento and spostamento + (byte or 1) <= dimensione:
            return
        record = {"errore": "fuori", "accesso": "scrittura" if scritto else "lettura",
                  "indirizzo": "0x%x" % ((inizio + spostamento) & 0xFFFFFFFFFFFFFFFF)}
        if byte is not None:
            record["byte"] = byte
        record["variabile"] = {"nome": nome, "inizio": "0x%x" % inizio,
                               "dimensione": dimensione, "elemento": elemento}
        record.update(self.dove(pc) or {})
        self.registra(record)

    def array_a(self, disp):
        """(name, offset from the frame register, size, element's size) of
        the local array of the running frame, in its block or one around
        it, that starts disp bytes from the frame register; None when none
        does, or anything is not known."""
        try:
            frame = gdb.selected_frame()
            blocco = frame.block()
        except (gdb.error, RuntimeError):
            return None
        while blocco is not None:
            for simbolo in blocco:
                if not simbolo.is_variable or simbolo.addr_class == gdb.SYMBOL_LOC_STATIC:
                    continue
                try:
                    valore = simbolo.value(frame)
                    tipo = valore.type.strip_typedefs()
                    if tipo.code != gdb.TYPE_CODE_ARRAY or tipo.sizeof == 0 or \
                            valore.address is None:
                        continue
                    scostamento = int(valore.address) - int(frame.read_register(CORNICE[1:]))
                    if scostamento == disp:
                        return (simbolo.print_name, scostamento, tipo.sizeof,
                                tipo.target().strip_typedefs().sizeof)
                except (gdb.error, gdb.MemoryError):
                    continue
            if blocco.function is not None:
                return None
            blocco = blocco.superblock
        return None

    def nodo_liberato(self, indirizzo, scritto, pc):
        """Whether indirizzo is inside a freed node: then it is recorded."""
        liberati = self.memoria.liberati
        for k in range(self.dimensione):
            nodo = liberati.get(indirizzo - k)
            if nodo is None or nodo.dove != "heap":
                continue
            campo = campo_a(nodo, k)
            if campo is None or self.riusati.get(nodo.indirizzo) is nodo:
                continue
            record = {"errore": "liberato", "accesso": "scrittura" if scritto else "lettura",
                      "nodo": nodo.id, "campo": campo}
            record.update(self.dove(pc) or {})
            self.registra(record)
            return True
        return False

    def mai_impostato(self, indirizzo, pc):
        """Whether the read at indirizzo is of a live node's member never set
        (its bytes all the fill still): then it is recorded."""
        vivi = self.memoria.vivi
        for k in range(self.dimensione):
            nodo = vivi.get(indirizzo - k)
            if nodo is None:
                continue
            membro = membro_a(nodo, k)
            if membro is None or membro[0] not in self.memoria.vergini.get(nodo.id, ()):
                return False
            _, nome, o, d = membro
            try:
                dati = bytes(self.macchina.inferiore.read_memory(nodo.indirizzo + o, d))
            except gdb.MemoryError:
                return False
            if dati != bytes([VERGINE]) * d:
                return False
            record = {"errore": "non_impostato", "accesso": "lettura", "nodo": nodo.id,
                      "campo": nome}
            record.update(self.dove(pc) or {})
            self.registra(record)
            return True
        return False

    def a_delete(self, indirizzo, sized, dove):
        """dove() gives where the program is, {"file", "riga"}."""
        """At operator delete of indirizzo: an error when it is a node freed
        already (not the plain delete that a sized one goes on to)."""
        if sized:
            self.sized = indirizzo
            return self.controlla_doppio(indirizzo, dove)
        if self.sized == indirizzo and indirizzo not in self.memoria.vivi:
            self.sized = None
            return None
        self.sized = None
        return self.controlla_doppio(indirizzo, dove)

    def controlla_doppio(self, indirizzo, dove):
        if indirizzo in self.memoria.vivi:
            return None
        blocchi = self.blocchi
        if blocchi is not None and blocchi.attivo and indirizzo in blocchi.vivi.per_inizio:
            return None  # another object's block now, freed once
        nodo = self.memoria.liberati.get(indirizzo)
        if nodo is None or nodo.dove != "heap":
            return None
        record = {"errore": "doppio", "nodo": nodo.id}
        record.update(dove() or {})
        self.registra(record)
        return record

    def dopo_new(self):
        """Back from operator new in the traced code: memory that a freed
        node had, now another object's."""
        indirizzo = self.macchina.registro(self.macchina.reg_ret)
        nodo = self.memoria.liberati.get(indirizzo)
        if nodo is not None and indirizzo not in self.memoria.vivi:
            self.riusati[indirizzo] = nodo

    def del_passo(self):
        """The errors since the step before."""
        nuovi, self.nuovi = self.nuovi, []
        return nuovi
