# The program's heap blocks, for the gdb side of ListaTraccia: every block
# the C library's allocator holds for the program, with its size and the
# traced line that made it, so that an access through a pointer that lands
# in the heap but inside no live block (past the end of a block, in the gap
# between two, in a block freed) is known to be outside any object.
#
# "The heap" is the main arena's memory that brk gives (the [heap] mapping):
# every byte there is a block of the allocator's, live or free, or its top.
# Blocks are followed at the allocator's own entry points (malloc, calloc,
# realloc, the aligned ones, free), whatever calls them (a new expression,
# a std::vector or std::string, the C library), so every block made after
# main starts is known exactly: at an entry the arguments and the return
# address are read, and at that address (a breakpoint kept for the rest of
# the run) the result. The blocks made before main are found once, by
# walking the arena's chunks from its start to its top, and each is taken
# as live over all of its chunk (a chunk the allocator keeps in its caches
# looks live, so this can only leave an error out, never make one up). A
# large block the allocator maps on its own (mmap) is outside the heap and
# is not checked, nor is memory outside the heap. Should the program move
# the heap's end itself (brk or sbrk called by its own code), or start a
# thread, nothing is checked from then on.

import bisect
import struct

import gdb

# The allocator's entry points (malloc_usable_size lets the program use
# the whole of its block's chunk).
ENTRATE = ("malloc", "calloc", "realloc", "memalign", "aligned_alloc", "posix_memalign",
           "valloc", "pvalloc", "free", "malloc_usable_size")
PAGINA = 4096
TESTATA = 16  # a chunk's header, before the block (x86-64)
MINIMO = 32  # the smallest chunk


class Blocco:
    __slots__ = ("inizio", "dimensione", "allocato", "liberato", "spostato", "prima")

    def __init__(self, inizio, dimensione, allocato, prima=False):
        self.inizio = inizio
        self.dimensione = dimensione
        self.allocato = allocato  # {"file", "riga"} of the traced line, or None
        self.liberato = None  # the same, once freed
        self.spostato = None  # the address realloc moved it to
        self.prima = prima  # found before main: its whole chunk, its size not known

    def record(self):
        r = {"inizio": "0x%x" % self.inizio, "dimensione": self.dimensione}
        if self.allocato is not None:
            r["allocato"] = self.allocato
        if self.liberato is not None:
            r["liberato"] = self.liberato
        if self.spostato is not None:
            r["spostato"] = "0x%x" % self.spostato
        return r


class Elenco:
    """Blocks by their start, kept in order."""

    def __init__(self):
        self.per_inizio = {}
        self.inizi = []

    def metti(self, blocco):
        if blocco.inizio not in self.per_inizio:
            bisect.insort(self.inizi, blocco.inizio)
        self.per_inizio[blocco.inizio] = blocco

    def togli(self, inizio):
        blocco = self.per_inizio.pop(inizio, None)
        if blocco is not None:
            del self.inizi[bisect.bisect_left(self.inizi, inizio)]
        return blocco

    def sotto(self, indirizzo):
        """The block that starts at or below indirizzo and is nearest it, or None."""
        i = bisect.bisect_right(self.inizi, indirizzo) - 1
        return self.per_inizio[self.inizi[i]] if i >= 0 else None

    def sopra(self, indirizzo):
        """The block that starts above indirizzo and is nearest it, or None."""
        i = bisect.bisect_right(self.inizi, indirizzo)
        return self.per_inizio[self.inizi[i]] if i < len(self.inizi) else None

    def tra(self, da, a):
        """The blocks that start in [da, a)."""
        i = bisect.bisect_left(self.inizi, da)
        j = bisect.bisect_left(self.inizi, a)
        return [self.per_inizio[k] for k in self.inizi[i:j]]


class Blocchi:
    """The heap's live blocks, and those freed whose memory no block took
    since."""

    def __init__(self, macchina, dove):
        self.macchina = macchina
        self.dove = dove  # () -> {"file", "riga"} of the innermost traced line, or None
        self.vivi = Elenco()
        self.liberati = Elenco()
        self.attese = []  # calls not yet back: (stack pointer, name, arguments, where)
        self.ritorni = {}  # return address -> its breakpoint
        self.regione = None  # (start, end) of the heap, or None when there is none
        self.da_leggere = True  # the heap's end may have moved
        self.attivo = False  # whether accesses are checked at all
        self.libc = None  # the C library's file, whose code calls brk for the allocator
        self.pid = None

    # --- before the run -----------------------------------------------------

    def prepara(self, tracciatore):
        """With the program stopped at main: the blocks made so far, and a
        breakpoint at each of the allocator's entry points."""
        if self.macchina.reg_arg != "$rdi":
            return  # x86-64 only, as the accesses' breakpoints
        self.pid = self.macchina.inferiore.pid
        visti = set()
        presi = set()
        for nome in ENTRATE:
            try:
                punto = PuntoAllocatore(tracciatore, self, nome)
            except gdb.error:
                continue
            indirizzi = {int(luogo.address) for luogo in punto.locations if luogo.address}
            if not indirizzi or indirizzi & visti:
                punto.delete()  # an alias (aligned_alloc is memalign), or not there
                continue
            visti |= indirizzi
            presi.add(nome)
            if nome == "malloc":
                self.libc = gdb.solib_name(min(indirizzi))
        try:
            PuntoBrk(tracciatore, self)
        except gdb.error:
            return
        if {"malloc", "free", "realloc", "calloc"} <= presi and self.libc is not None:
            self.attivo = self.leggi_prima()
            # The calls are matched to their returns by the stack pointer,
            # one stack's: a second thread ends the checks.
            gdb.events.new_thread.connect(self.a_thread)

    def a_thread(self, _evento):
        self.attivo = False

    def leggi_regione(self):
        """The [heap] mapping, from /proc: (start, end), or None."""
        self.da_leggere = False
        self.regione = None
        try:
            with open("/proc/%d/maps" % self.pid, encoding="ascii") as f:
                for riga in f:
                    if riga.rstrip().endswith("[heap]"):
                        inizio, fine = riga.split(None, 1)[0].split("-")
                        self.regione = (int(inizio, 16), int(fine, 16))
                        break
        except OSError:
            self.attivo = False
        return self.regione

    def leggi_prima(self):
        """The chunks of the heap before main, each a live block over its
        whole chunk: True when the walk from the heap's start reached its
        end, chunk by chunk, as the allocator lays them out."""
        regione = self.leggi_regione()
        if regione is None:
            return True  # nothing allocated yet
        inizio, fine = regione
        leggi = self.macchina.inferiore.read_memory
        p = inizio
        while True:
            try:
                testata = struct.unpack("<Q", bytes(leggi(p + 8, 8)))[0]
            except gdb.MemoryError:
                return False
            dimensione = testata & ~7
            if dimensione < MINIMO or dimensione % 16 or p + dimensione > fine:
                return False
            if p + dimensione == fine:
                return True  # the top
            # Its whole chunk, and the next one's first word, which a live
            # block may use.
            self.vivi.metti(Blocco(p + TESTATA, dimensione - 8, None, prima=True))
            p += dimensione

    # --- while it runs -------------------------------------------------------

    def a_entrata(self, nome):
        """At an entry of the allocator: free gives its block up at once; the
        others wait for their result at their return address."""
        m = self.macchina
        if nome == "free":
            indirizzo = m.registro("$rdi")
            if indirizzo:
                self.libera(indirizzo, self.dove(), None)
            return
        if nome == "malloc_usable_size":
            blocco = self.vivi.per_inizio.get(m.registro("$rdi"))
            testata = m.puntatore(blocco.inizio - 8) if blocco is not None else None
            if testata is not None and not testata & 2:  # not mapped on its own
                blocco.dimensione = max(blocco.dimensione, (testata & ~7) - 8)
            return
        sp = m.registro("$rsp")
        ritorno = m.puntatore(sp)
        if ritorno is None:
            return
        argomenti = (m.registro("$rdi"), m.registro("$rsi"), m.registro("$rdx"))
        self.attese.append((sp, nome, argomenti, self.dove()))
        if ritorno not in self.ritorni:
            self.ritorni[ritorno] = PuntoRitornoAllocatore(self, ritorno)

    def forse_ritorno(self, pc):
        """At pc, where a call of the allocator may come back: its result.
        Should anything go wrong, a block may be missing: nothing is checked
        from then on."""
        if not self.attese or pc not in self.ritorni:
            return
        try:
            self.ritorno_qui()
        except Exception:  # noqa: BLE001 - any fault must not stop the program
            self.attivo = False

    def ritorno_qui(self):
        sp = self.macchina.registro("$rsp")
        while self.attese and self.attese[-1][0] < sp:
            voce = self.attese.pop()
            if voce[0] + 8 == sp:
                self.risultato(*voce[1:])
            # An older one below sp never returned here (a longjmp out of it).

    def risultato(self, nome, argomenti, dove):
        m = self.macchina
        r = m.registro("$rax")
        a, b, c = argomenti
        if nome == "posix_memalign":
            indirizzo = m.puntatore(a) if r == 0 else None
            if indirizzo:
                self.nuovo(indirizzo, c, dove)
            return
        if nome == "realloc":
            if r and a and r != a:
                self.libera(a, dove, r)
            elif not r and a and b == 0:
                self.libera(a, dove, None)
            if r:
                self.nuovo(r, b, dove)
            return
        if not r:
            return
        dimensione = {"malloc": a, "calloc": a * b, "memalign": b, "aligned_alloc": b,
                      "valloc": a, "pvalloc": -(-a // PAGINA) * PAGINA}.get(nome, a)
        self.nuovo(r, dimensione, dove)

    def nuovo(self, indirizzo, dimensione, dove):
        # The allocator gave this memory out: any block known there before
        # (one found before main, which it reused; one freed) is gone.
        a = indirizzo + max(dimensione, 1)
        for elenco in (self.vivi, self.liberati):
            for vecchio in [elenco.sotto(indirizzo)] + elenco.tra(indirizzo + 1, a):
                if vecchio is not None and vecchio.inizio < a and \
                        indirizzo < vecchio.inizio + vecchio.dimensione:
                    elenco.togli(vecchio.inizio)
        self.vivi.metti(Blocco(indirizzo, dimensione, dove))

    def libera(self, indirizzo, dove, spostato):
        blocco = self.vivi.togli(indirizzo)
        if blocco is None:
            return  # not a block of the heap's (a double free, or a bad pointer)
        if blocco.prima:
            return
        blocco.liberato = dove
        blocco.spostato = spostato
        self.liberati.metti(blocco)

    def a_brk(self):
        """brk moves the heap's end: the allocator's, or the program's own
        (then the heap is no longer the allocator's alone)."""
        self.da_leggere = True
        try:
            frame = gdb.newest_frame()
            for _ in range(2):
                frame = frame.older()
                if frame is None or gdb.solib_name(int(frame.pc())) != self.libc:
                    self.attivo = False
                    return
        except (gdb.error, RuntimeError):
            self.attivo = False

    # --- the check ------------------------------------------------------------

    def in_vivo(self, indirizzo):
        """Whether indirizzo is inside a live block."""
        blocco = self.vivi.sotto(indirizzo)
        return blocco is not None and indirizzo < blocco.inizio + blocco.dimensione

    def fuori(self, indirizzo):
        """None when indirizzo is inside a live block, outside the heap, or
        not checked; else what it reached, {"blocco"?, "seguente"?}: the
        freed block it is in, else the live block it is past the end of (the
        nearest below), and the live block it is before the start of (the
        nearest above, when it is in that block's chunk header); none for a
        block found before main, whose size is not known."""
        if not self.attivo:
            return None
        regione = self.leggi_regione() if self.da_leggere else self.regione
        if regione is None or not regione[0] <= indirizzo < regione[1] or not self.attivo:
            return None
        blocco = self.vivi.sotto(indirizzo)
        if blocco is not None and indirizzo < blocco.inizio + blocco.dimensione:
            return None
        esito = {}
        liberato = self.liberati.sotto(indirizzo)
        if liberato is not None and indirizzo < liberato.inizio + liberato.dimensione:
            esito["blocco"] = liberato.record()
            return esito
        if blocco is not None and not blocco.prima:
            esito["blocco"] = blocco.record()
        dopo = self.vivi.sopra(indirizzo)
        if dopo is not None and not dopo.prima and dopo.inizio - indirizzo <= TESTATA:
            esito["seguente"] = dopo.record()
        return esito


class PuntoAllocatore(gdb.Breakpoint):
    def __init__(self, tracciatore, blocchi, nome):
        super().__init__(nome, internal=True)
        self.silent = True
        self.tracciatore = tracciatore
        self.blocchi = blocchi
        self.nome = nome

    def stop(self):
        if self.tracciatore.pavimento:
            return False
        try:
            self.blocchi.a_entrata(self.nome)
        except Exception:  # noqa: BLE001 - a block not known: check nothing more
            self.blocchi.attivo = False
        return False


class PuntoRitornoAllocatore(gdb.Breakpoint):
    def __init__(self, blocchi, pc):
        super().__init__("*%d" % pc, internal=True)
        self.silent = True
        self.blocchi = blocchi
        self.pc = pc

    def stop(self):
        self.blocchi.forse_ritorno(self.pc)
        return False


class PuntoBrk(gdb.Breakpoint):
    def __init__(self, tracciatore, blocchi):
        super().__init__("brk", internal=True)
        self.silent = True
        self.tracciatore = tracciatore
        self.blocchi = blocchi

    def stop(self):
        if self.tracciatore.pavimento:
            return False
        return self.tracciatore.protetto(self.blocchi.a_brk)
