# The program's memory errors, for the gdb side of ListaTraccia: a read or
# write through a freed node, a read of a member never set (that still holds
# the fill of fresh memory, see traccia_memoria.VERGINE), and a node freed
# twice, each caught at the
# instruction that makes it and kept for the next step written. Nothing of
# the program changes: every instruction of the traced code that reaches
# memory through a pointer (not a local or a global, which are at fixed
# places from the frame or the code) holds an internal breakpoint, whose
# stop reads the address from the registers, looks it up among the freed
# nodes and goes on; a double free is seen at operator delete. So the run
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
MASSIMO_ERRORI = 1000  # in a whole run; each step's share is written with it


def accessi_di(istruzioni):
    """{pc: (base, index, scale, disp, written)} of the instructions that
    reach memory through a pointer register (x86-64 only)."""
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
        if base in FISSI or (base is None and indice is None):
            continue
        scritto = parti[1].rstrip().endswith(")") and not parti[0].startswith(SOLO_LETTURA)
        accessi[ins["addr"]] = (base, indice, int(scala or 1), int(disp or "0", 0), scritto)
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

    def __init__(self, macchina, memoria, mappa):
        self.macchina = macchina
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

    def a_accesso(self, pc):
        """At an access through a pointer, before it runs: an error when the
        address is inside a freed node, or when it reads a member of a live
        node that still holds the fill of fresh memory (never set)."""
        liberati = self.memoria.liberati
        vergini = self.memoria.vergini
        if not liberati and not vergini:
            return
        base, indice, scala, disp, scritto = self.accessi[pc]
        m = self.macchina
        indirizzo = disp
        if base is not None:
            indirizzo += m.registro("$" + base[1:])
        if indice is not None:
            indirizzo += m.registro("$" + indice[1:]) * scala
        indirizzo &= 0xFFFFFFFFFFFFFFFF
        if vergini and not scritto and self.mai_impostato(indirizzo, pc):
            return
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
            return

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
