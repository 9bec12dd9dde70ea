# The gdb side of ListaTraccia: runs a program under gdb and writes, one JSON
# object a line, every step of it in the traced sources (the learner's files
# and the library's lista.cpp): the line about to run, the frames of the
# traced functions with their variables, every node the program allocated,
# and the program's output so far. See doc/traccia.md for the format.
#
# ListaTraccia runs it as
#   gdb -nx -batch -q -ex "python LISTA_TRACCIA_CONFIG = 'config.json'" -x lista_traccia.py
# where config.json, which the launcher writes, says what to run and trace.
#
# How it goes fast: every line-table address of a traced function, after its
# prologue, holds an internal breakpoint whose stop() records the step and
# returns False, so that gdb never stops for good. Variables are read from
# one block of memory a frame, at offsets from the frame pointer learnt at the
# first call of each function (the traced code is built at -O0). A call is
# seen at the function's first address after the prologue, where parameters
# are bound; its return at the address after the call instruction (found by
# disassembly), with the value in the return register, or through a
# FinishBreakpoint for a call from code that is not traced. Nodes are what
# operator new returned for sizeof(NodoLista) bytes to the traced code, until
# operator delete frees them; memory that is no node is never read as one.
#
# Every callback is guarded: an exception inside Breakpoint.stop() would stop
# the program, so it is kept and reported at the end instead.

import bisect
import codecs
import json
import os
import re
import signal
import struct
import sys
import threading
import traceback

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
RE_INDIRIZZO = re.compile(r"\b0x[0-9a-f]+\b")

ESTENSIONI_SORGENTI = (".c", ".cc", ".cpp", ".cxx", ".c++", ".C")


def nome_funzione(simbolo):
    """The function's name as the source writes it, without its parameters."""
    nome = simbolo.name
    inizio = nome.find("operator()")
    cerca_da = inizio + len("operator()") if inizio >= 0 else 0
    parentesi = nome.find("(", cerca_da)
    return nome if parentesi < 0 else nome[:parentesi]


def testo_righe(percorso):
    try:
        with open(percorso, "rb") as f:
            testo = f.read().decode("utf-8", errors="replace")
    except OSError:
        return []
    righe = testo.split("\n")
    if righe and righe[-1] == "":
        righe.pop()
    return [r[:-1] if r.endswith("\r") else r for r in righe]


class Variabile:
    """What is known of a variable's symbol, the same for every frame."""

    __slots__ = ("simbolo", "nome", "tipo", "riga", "argomento", "tipo_gdb", "genere",
                 "dimensione", "formato", "bersaglio", "chiave", "interni")

    def __init__(self, tracciatore, simbolo):
        self.simbolo = simbolo
        self.nome = simbolo.name
        self.tipo_gdb = simbolo.type
        self.tipo = str(simbolo.type)
        self.riga = simbolo.line
        self.argomento = simbolo.is_argument
        self.chiave = (simbolo.name, simbolo.line, self.tipo)
        self.genere, self.dimensione, self.formato = tracciatore.genere_di(simbolo.type)
        self.bersaglio = None
        if self.genere == "rif":
            bersaglio = simbolo.type.strip_typedefs().target()
            self.bersaglio = tracciatore.genere_di(bersaglio) + (bersaglio,)
        # The offsets of the node pointers inside a struct or an array (a
        # head kept in a struct of the learner's, say), or what a reference
        # refers to: the nodes they reach are reachable.
        self.interni = []
        if self.genere == "altro":
            self.interni = tracciatore.puntatori_interni(simbolo.type)
        elif self.bersaglio is not None and self.bersaglio[0] == "altro":
            self.interni = tracciatore.puntatori_interni(self.bersaglio[3])


class Funzione:
    """A traced function: where it is, and how its variables are found."""

    def __init__(self, simbolo, blocco, file, libreria):
        self.simbolo = simbolo
        self.nome = nome_funzione(simbolo)
        self.file = file
        self.riga = simbolo.line
        self.inizio = blocco.start
        self.fine = blocco.end
        self.libreria = libreria
        self.dopo_prologo = None
        self.scostamenti = None  # variable key -> offset from the frame pointer
        self.visibili = {}  # pc -> [Variabile] in scope there
        self.voci_riga = {}  # line -> its line-table addresses, in order


class Cornice:
    """A frame of a traced function, as the trace knows it."""

    __slots__ = ("funzione", "fp", "pc", "riga", "eseguite", "ultima_riga", "ultimo_pc",
                 "riferimenti", "righe_tracciate", "nascosta", "cache", "ritorno",
                 "per_riferimento")

    def __init__(self, funzione, fp, righe_tracciate):
        self.funzione = funzione
        self.fp = fp
        self.pc = funzione.dopo_prologo or funzione.inizio
        self.riga = funzione.riga
        self.eseguite = set()
        self.ultima_riga = None
        self.ultimo_pc = None
        self.riferimenti = {}  # variable key -> address it refers to
        self.righe_tracciate = righe_tracciate
        self.nascosta = False  # inside a call that is not recorded at all
        self.cache = None  # (what its variables depend on, their objects, nodes they reach)
        self.ritorno = None  # (return address, caller's frame pointer) at a known call site
        self.per_riferimento = set()  # keys of locals a returned call had by reference


class FineLimite(Exception):
    pass


class PuntoRiga(gdb.Breakpoint):
    def __init__(self, tracciatore, pc):
        super().__init__("*%d" % pc, internal=True)
        self.silent = True
        self.tracciatore = tracciatore
        self.indirizzo = pc

    def stop(self):
        if self.tracciatore.pavimento:
            return False
        return self.tracciatore.protetto(self.tracciatore.a_riga, self.indirizzo)


class PuntoRitorno(gdb.FinishBreakpoint):
    def __init__(self, tracciatore, cornice_gdb, cornice, pc_ritorno, fp_chiamante):
        super().__init__(cornice_gdb, internal=True)
        self.silent = True
        self.tracciatore = tracciatore
        self.cornice = cornice
        self.pc_ritorno = pc_ritorno
        self.fp_chiamante = fp_chiamante
        self.fatto = False

    def stop(self):
        return self.tracciatore.protetto(self.tracciatore.a_ritorno, self)

    def out_of_scope(self):
        self.tracciatore.protetto(self.tracciatore.fuori_portata, self)


class PuntoNew(gdb.Breakpoint):
    def __init__(self, tracciatore):
        super().__init__("operator new(unsigned long)", internal=True)
        self.silent = True
        self.tracciatore = tracciatore

    def stop(self):
        if self.tracciatore.pavimento:
            return False
        return self.tracciatore.protetto(self.tracciatore.a_new)


class PuntoDelete(gdb.Breakpoint):
    def __init__(self, tracciatore, specifica):
        super().__init__(specifica, internal=True)
        self.silent = True
        self.tracciatore = tracciatore

    def stop(self):
        if self.tracciatore.pavimento:
            return False
        return self.tracciatore.protetto(self.tracciatore.a_delete)


class Tracciatore:
    def __init__(self, config):
        self.config = config
        self.max_passi = int(config["max_passi"])
        # The floor of the speed benchmark: the same breakpoints, recording nothing.
        self.pavimento = bool(config.get("pavimento"))
        self.solo_libreria = bool(config.get("solo_libreria"))
        self.script = config.get("script")
        self.passi = 0
        self.fine = None  # "passi" when the limit stopped the program
        self.dove = (None, None)
        self.errori = []
        self.funzioni = []  # sorted by start
        self.inizi = []
        self.pc_righe = {}  # pc -> (Funzione, line) for every breakpoint address
        self.entrate = {}  # pc after the prologue -> Funzione
        self.sorgenti = {}  # file -> lines, in the header's order
        self.pila = []  # Cornice, outermost first
        self.differita = None  # pc of a line step that waits for a return's step
        self.nodi = []  # [id, address, value, succ address, state, frozen succ]
        self.vivi = {}  # address -> node, while allocated
        self.liberati = {}  # address -> freed node last at that address
        self.ritorni = []  # FinishBreakpoints of calls from code not traced
        self.globali = []  # addresses of the learner's node pointers at file scope
        self.versione_nodi = 0  # grows whenever a node is allocated or freed
        self.dimensione_new = None  # what the operator new running was asked for
        self.siti_ritorno = {}  # pc after a call of a traced function -> that function
        self.siti_new = set()  # pcs after a call of operator new in the traced code
        self.salti = set()  # line-table pcs that only jump along their own line
        self.uscita = ""
        self.decodificatore = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self.fd_programma = None
        self.fd_passa = config.get("fd_uscita")
        self.file_traccia = open(config["traccia"], "w", encoding="utf-8")
        self.contesto = None
        self.radice_sessione = None  # address of the shell session's head
        self.non_inizializzate = set()  # addresses of the locals with no value yet
        self.tipo_nodo = None
        self.inferiore = None

    # --- guarding -------------------------------------------------------

    def protetto(self, funzione, *argomenti):
        """Runs a callback; True stops the program (only at a limit)."""
        try:
            funzione(*argomenti)
            return False
        except FineLimite:
            return True
        except Exception:  # noqa: BLE001 - any fault must not stop the program
            if len(self.errori) < 5:
                self.errori.append(traceback.format_exc())
            return False

    # --- types ----------------------------------------------------------

    def e_nodo(self, tipo):
        tipo = tipo.strip_typedefs()
        if tipo.code != gdb.TYPE_CODE_PTR:
            return False
        return tipo.target().unqualified().strip_typedefs().tag == "NodoLista"

    def puntatori_interni(self, tipo, profondita=0):
        """The offsets of the node pointers that a struct or an array holds,
        its members' and elements' included (a few levels, a few hundred
        offsets at most)."""
        t = tipo.strip_typedefs()
        if t.code == gdb.TYPE_CODE_PTR:
            return [0] if self.e_nodo(t) else []
        if profondita >= 4:
            return []
        if t.code == gdb.TYPE_CODE_ARRAY:
            elemento = t.target().strip_typedefs()
            dentro = self.puntatori_interni(elemento, profondita + 1)
            if not dentro:
                return []
            basso, alto = t.range()
            return [i * elemento.sizeof + o for i in range(alto - basso + 1) for o in dentro][:256]
        if t.code == gdb.TYPE_CODE_STRUCT:
            offsets = []
            for campo in t.fields():
                bitpos = getattr(campo, "bitpos", None)  # none for a static member
                if bitpos is not None and campo.type is not None:
                    offsets += [bitpos // 8 + o
                                for o in self.puntatori_interni(campo.type, profondita + 1)]
            return offsets[:256]
        return []

    def puntatori_in(self, dati, interni, radici):
        """Adds the node pointers held at the offsets interni of dati."""
        for o in interni:
            parte = dati[o:o + self.dim_ptr]
            if len(parte) == self.dim_ptr:
                indirizzo = struct.unpack(self.fmt_ptr, parte)[0]
                if indirizzo:
                    radici.append(indirizzo)

    def genere_di(self, tipo):
        """(kind, size, struct format) of a type, for reading it from memory."""
        t = tipo.strip_typedefs()
        if t.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            return ("rif", 8, None)
        if t.code == gdb.TYPE_CODE_PTR:
            formato = {4: "<I", 8: "<Q"}.get(t.sizeof)
            return ("nodo" if self.e_nodo(t) else "ptr", t.sizeof, formato)
        if t.code == gdb.TYPE_CODE_BOOL and t.sizeof == 1:
            return ("bool", 1, "<B")
        if t.code == gdb.TYPE_CODE_INT and t.name not in ("char", "signed char", "unsigned char",
                                                          "char8_t", "char16_t", "char32_t",
                                                          "wchar_t"):
            firmato = t.is_signed
            formato = {1: "b", 2: "h", 4: "i", 8: "q"}.get(t.sizeof)
            if formato is not None:
                return ("int", t.sizeof, "<" + (formato if firmato else formato.upper()))
        return ("altro", t.sizeof, None)

    # --- setting up -----------------------------------------------------

    def aggiungi_file(self, symtab, nome, percorso_testo, libreria):
        if nome in self.sorgenti:
            return
        self.sorgenti[nome] = testo_righe(percorso_testo or symtab.fullname())
        voci = {}
        for voce in symtab.linetable():
            if voce.line > 0:
                voci[voce.pc] = voce.line
        funzioni = []
        for blocco in (symtab.global_block(), symtab.static_block()):
            for simbolo in blocco:
                if (not libreria and simbolo.is_variable and simbolo.symtab is not None
                        and simbolo.symtab.filename == symtab.filename
                        and self.e_nodo(simbolo.type)):
                    self.globale(simbolo)
                if not simbolo.is_function or simbolo.symtab is None:
                    continue
                if simbolo.symtab.filename != symtab.filename:
                    continue
                try:
                    indirizzo = int(simbolo.value().address)
                except (gdb.error, TypeError):
                    continue
                b = gdb.block_for_pc(indirizzo)
                if b is None or b.function is None:
                    continue
                funzioni.append(Funzione(simbolo, b, nome, libreria))
        funzioni.sort(key=lambda f: f.inizio)
        ordinati = sorted(voci)
        for f in funzioni:
            f.dopo_prologo = self.dopo_prologo(f, ordinati)
            self.aggiungi_funzione(f)
            da = bisect.bisect_left(ordinati, f.dopo_prologo)
            a = bisect.bisect_left(ordinati, f.fine)
            for pc in ordinati[da:a]:
                self.pc_righe[pc] = (f, voci[pc])
            for pc in ordinati[bisect.bisect_left(ordinati, f.inizio):a]:
                f.voci_riga.setdefault(voci[pc], []).append(pc)
            if f.dopo_prologo not in self.pc_righe:
                self.pc_righe[f.dopo_prologo] = (f, gdb.find_pc_line(f.dopo_prologo).line)
            self.entrate[f.dopo_prologo] = f
        self.righe_per_file[nome] = (ordinati, voci)

    def globale(self, simbolo):
        """A node pointer at file scope in the learner's code: what it points
        at is reachable too."""
        try:
            indirizzo = simbolo.value().address
        except (gdb.error, RuntimeError):
            return
        if indirizzo is not None:
            self.globali.append(int(indirizzo))

    def aggiungi_funzione(self, f):
        i = bisect.bisect_left(self.inizi, f.inizio)
        if i < len(self.inizi) and self.inizi[i] == f.inizio:
            return
        self.inizi.insert(i, f.inizio)
        self.funzioni.insert(i, f)

    def dopo_prologo(self, f, ordinati):
        try:
            b = gdb.Breakpoint(source=f.simbolo.symtab.filename, function=f.simbolo.name,
                               internal=True)
            indirizzi = [int(l.address) for l in b.locations
                         if f.inizio <= int(l.address) < f.fine]
            b.delete()
            if indirizzi:
                return min(indirizzi)
        except (gdb.error, RuntimeError, AttributeError):
            pass
        # The second line-table address of the function, as gdb itself
        # would skip the prologue.
        da = bisect.bisect_right(ordinati, f.inizio)
        if da < len(ordinati) and ordinati[da] < f.fine:
            return ordinati[da]
        return f.inizio

    def funzione_di(self, pc):
        i = bisect.bisect_right(self.inizi, pc) - 1
        if i >= 0 and pc < self.funzioni[i].fine:
            return self.funzioni[i]
        return None

    def riga_di(self, funzione, pc):
        """The line that holds pc in the function's file."""
        ordinati, voci = self.righe_per_file[funzione.file]
        i = bisect.bisect_right(ordinati, pc) - 1
        if i >= 0:
            return voci[ordinati[i]]
        return funzione.riga

    def trova_symtab(self, percorso):
        try:
            _, posizioni = gdb.decode_line("%s:1" % percorso)
        except gdb.error:
            return None
        for p in posizioni or ():
            if p.symtab is not None:
                return p.symtab
        return None

    def prepara(self):
        """Sets every breakpoint, with the program stopped at main."""
        self.righe_per_file = {}
        self.inferiore = gdb.selected_inferior()
        arch = gdb.newest_frame().architecture().name()
        if arch not in REGISTRI:
            raise gdb.GdbError("ListaTraccia does not know the registers of %s" % arch)
        self.reg_arg, self.reg_ret, self.reg_fp = ("$" + r for r in REGISTRI[arch])
        try:
            self.tipo_nodo = gdb.lookup_type("NodoLista")
        except gdb.error:
            raise gdb.GdbError("the program has no debug information for the list library "
                               "(link it with lista::traccia)") from None
        campi = {c.name: c for c in self.tipo_nodo.fields()}
        self.dim_nodo = self.tipo_nodo.sizeof
        self.off_valore = campi["valore"].bitpos // 8
        self.off_succ = campi["succ"].bitpos // 8
        self.dim_ptr = gdb.lookup_type("void").pointer().sizeof
        self.fmt_ptr = "<Q" if self.dim_ptr == 8 else "<I"
        self.fmt_int = "<i"

        simbolo = gdb.lookup_global_symbol("InsTesta")
        if simbolo is None or simbolo.symtab is None:
            raise gdb.GdbError("the program has no debug information for the list library "
                               "(link it with lista::traccia)")
        libreria = simbolo.symtab
        self.nome_libreria = libreria.filename
        if self.script:
            self.sorgenti[self.script["file"]] = testo_righe(self.script["percorso"])
        learner = []
        if not self.script:
            for s in self.config.get("sorgenti", []):
                st = self.trova_symtab(s["percorso"])
                if st is not None:
                    learner.append((st, s["file"], s["percorso"]))
            if self.config.get("scopri"):
                learner.extend(self.scopri_sorgenti(libreria))
        for st, nome, percorso in learner:
            self.aggiungi_file(st, nome, percorso, False)
        self.aggiungi_file(libreria, self.nome_libreria, self.config.get("libreria_testo"),
                           True)

        self.trova_chiamate(gdb.newest_frame().architecture())
        punti = set(self.siti_ritorno) | self.siti_new
        for pc, (f, _) in self.pc_righe.items():
            if pc in self.salti:
                continue
            if not self.solo_libreria or f.libreria or pc in self.entrate:
                punti.add(pc)
        for pc in sorted(punti):
            PuntoRiga(self, pc)
        PuntoNew(self)
        for specifica in ("operator delete(void*)", "operator delete(void*, unsigned long)"):
            try:
                PuntoDelete(self, specifica)
            except gdb.error:
                pass

    def trova_chiamate(self, architettura):
        """The addresses right after each call in the traced code: of a
        traced function (where its return is seen, with the value in the
        return register), and of operator new (where a node's address is)."""
        self.siti_ritorno = {}
        self.siti_new = set()
        self.salti = set()
        for f in self.funzioni:
            try:
                istruzioni = architettura.disassemble(f.inizio, f.fine - 1)
            except gdb.error:
                continue
            for ins in istruzioni:
                parti = ins["asm"].split()
                if parti and parti[0] in ("jmp", "jmpq", "b") and ins["addr"] in self.pc_righe:
                    self.salto(ins["addr"], parti)
                if parti and (parti[0].startswith("j") or parti[0].startswith("b.") or
                              parti[0] in ("b", "cbz", "cbnz", "tbz", "tbnz")):
                    self.indietro(f, ins["addr"], ins["asm"])
                if not parti or parti[0] not in ("call", "callq", "bl"):
                    continue
                dopo = ins["addr"] + ins["length"]
                if "<_Znwm" in ins["asm"]:
                    self.siti_new.add(dopo)
                    continue
                try:
                    bersaglio = int(parti[1], 16)
                except (IndexError, ValueError):
                    continue
                g = self.funzione_di(bersaglio)
                if g is not None and g.inizio == bersaglio and self.ritorno_semplice(g):
                    self.siti_ritorno[dopo] = g

    def salto(self, pc, parti):
        """A line-table address whose first instruction jumps to another
        address of the same line (clang puts a loop's jump back there) is no
        step of its own: the step is where it lands."""
        try:
            bersaglio = int(parti[1], 16)
        except (IndexError, ValueError):
            return
        qui = self.pc_righe.get(pc)
        la = self.pc_righe.get(bersaglio)
        if (qui is not None and la is not None and qui[0] is la[0] and qui[1] == la[1]
                and pc not in self.entrate):
            self.salti.add(pc)

    def indietro(self, f, pc, testo):
        """The target of a jump back, when gdb's line table has no address
        there: a loop that comes back to the start of a part of its line
        (gdb drops the line-table rows that only a discriminator tells
        apart), so that each turn is a step."""
        trovato = RE_INDIRIZZO.search(testo)
        if trovato is None:
            return
        bersaglio = int(trovato.group(0), 16)
        if (bersaglio < pc and f.dopo_prologo <= bersaglio < f.fine
                and bersaglio not in self.pc_righe):
            self.pc_righe[bersaglio] = (f, self.riga_di(f, bersaglio))

    def ritorno_semplice(self, funzione):
        """Whether the return register holds the whole value returned."""
        try:
            tipo = funzione.simbolo.type.target().strip_typedefs()
        except (gdb.error, RuntimeError):
            return False
        return tipo.code in (gdb.TYPE_CODE_VOID, gdb.TYPE_CODE_INT, gdb.TYPE_CODE_BOOL,
                             gdb.TYPE_CODE_CHAR, gdb.TYPE_CODE_ENUM, gdb.TYPE_CODE_PTR,
                             gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF) and tipo.sizeof <= 8

    def valore_ritornato(self, funzione):
        """The value a function of ritorno_semplice returned, as text."""
        tipo = funzione.simbolo.type.target()
        t = tipo.strip_typedefs()
        if t.code == gdb.TYPE_CODE_VOID:
            return None
        registro = self.registro(self.reg_ret)
        if t.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            bersaglio = t.target()
            genere, dim, formato = self.genere_di(bersaglio)
            try:
                dati = bytes(self.inferiore.read_memory(registro, dim))
            except gdb.MemoryError:
                return None
            return self.formatta(genere, formato, bersaglio, dati)[0]
        genere, dim, formato = self.genere_di(tipo)
        return self.formatta(genere, formato, tipo, registro.to_bytes(8, "little")[:dim])[0]

    def scopri_sorgenti(self, libreria):
        """The program's own source files, for a program built elsewhere."""
        trovati = []
        testo = gdb.execute("info sources", to_string=True)
        visti = set()
        for parte in testo.replace("\n", ", ").split(", "):
            percorso = parte.strip()
            if (not percorso.endswith(ESTENSIONI_SORGENTI) or percorso.startswith("/usr/")
                    or percorso in visti or not os.path.isfile(percorso)):
                continue
            visti.add(percorso)
            st = self.trova_symtab(percorso)
            if st is None or st.fullname() == libreria.fullname():
                continue
            trovati.append((st, st.filename, percorso))
        return trovati

    # --- the program's output --------------------------------------------

    def leggi_uscita(self):
        if self.fd_programma is None:
            return
        while True:
            try:
                pezzo = os.read(self.fd_programma, 65536)
            except OSError:
                return
            if not pezzo:
                return
            self.uscita += self.decodificatore.decode(pezzo)
            if self.fd_passa is not None:
                try:
                    os.write(self.fd_passa, pezzo)
                except OSError:
                    self.fd_passa = None

    # --- frames ---------------------------------------------------------

    def visibili(self, funzione, pc):
        """The variables in scope at pc, parameters first, then by line."""
        v = funzione.visibili.get(pc)
        if v is not None:
            return v
        simboli = []
        blocco = gdb.block_for_pc(pc)
        while blocco is not None:
            for s in blocco:
                if (s.is_argument or s.is_variable) and not s.name.startswith("__"):
                    simboli.append(s)
            if blocco.function is not None:
                break
            blocco = blocco.superblock
        argomenti = [s for s in simboli if s.is_argument]
        locali = sorted((s for s in simboli if not s.is_argument), key=lambda s: s.line)
        v = [Variabile(self, s) for s in argomenti + locali]
        funzione.visibili[pc] = v
        return v

    def impara_scostamenti(self, cornice, frame):
        """Offsets from the frame pointer of every variable of the function."""
        f = cornice.funzione
        if f.scostamenti is None:
            f.scostamenti = {}
        pcs = [pc for pc, (g, _) in self.pc_righe.items() if g is f]
        for pc in pcs + [f.dopo_prologo]:
            for var in self.visibili(f, pc):
                if var.chiave in f.scostamenti or var.genere == "rif":
                    continue
                try:
                    valore = frame.read_var(var.simbolo)
                    indirizzo = valore.address
                    f.scostamenti[var.chiave] = (None if indirizzo is None
                                                 else int(indirizzo) - cornice.fp)
                except (gdb.error, ValueError, RuntimeError):
                    f.scostamenti[var.chiave] = None

    def registro(self, nome):
        return int(gdb.parse_and_eval(nome)) & MASCHERA

    def nuova_cornice(self, funzione, fp):
        righe = not self.solo_libreria or funzione.libreria
        cornice = Cornice(funzione, fp, righe)
        if funzione.scostamenti is None:
            self.impara_scostamenti(cornice, gdb.newest_frame())
        return cornice

    def allinea(self, funzione, pc, fp=None):
        """Makes the innermost known frame the one running at pc."""
        if fp is None:
            fp = self.registro(self.reg_fp)
        while self.pila:
            cima = self.pila[-1]
            if cima.fp == fp and cima.funzione is funzione:
                cima.pc = pc
                return cima
            if cima.fp is not None and cima.fp <= fp:
                self.pila.pop()  # left without a return we saw
                continue
            break
        cornice = self.nuova_cornice(funzione, fp)
        cornice.pc = pc
        self.pila.append(cornice)
        return cornice

    # --- callbacks ------------------------------------------------------

    def a_riga(self, pc):
        self.svuota_differita()
        fp = self.registro(self.reg_fp)
        if pc in self.siti_new:
            self.dopo_new()
        if pc in self.siti_ritorno:
            self.ritorno_qui(pc, fp)
        elif self.ritorni and self.ritorno_atteso(pc, fp):
            # A return lands here too: its step comes first (see a_ritorno).
            self.differita = pc
            return
        if pc in self.pc_righe and pc not in self.salti:
            self.riga_qui(pc, fp)

    def ritorno_qui(self, pc, fp):
        """A return to a known call site: the innermost call made from this
        frame at this site has returned."""
        for i in range(len(self.pila) - 1, -1, -1):
            if self.pila[i].ritorno == (pc, fp):
                break
        else:
            return
        cornice = self.pila[i]
        del self.pila[i:]
        self.registra_ritorno(cornice, self.valore_ritornato(cornice.funzione), pc)

    def riga_qui(self, pc, fp=None):
        funzione, riga = self.pc_righe[pc]
        entrata = self.entrate.get(pc)
        if entrata is not None:
            self.a_chiamata(entrata, pc)
        cornice = self.allinea(funzione, pc, fp)
        if not cornice.righe_tracciate or cornice.nascosta:
            return
        if cornice.ultima_riga == riga and cornice.ultimo_pc is not None and pc > cornice.ultimo_pc:
            cornice.ultimo_pc = pc  # further on along the same line
            return
        if cornice.ultima_riga is not None:
            cornice.eseguite.add(cornice.ultima_riga)
        cornice.pc = pc
        cornice.riga = riga
        self.passo("riga", funzione.file, riga, funzione.nome, None, cornice)
        cornice.ultima_riga = riga
        cornice.ultimo_pc = pc

    def svuota_differita(self):
        if self.differita is not None:
            pc = self.differita
            self.differita = None
            self.riga_qui(pc)

    def ritorno_atteso(self, pc, fp):
        return any(r.pc_ritorno == pc and r.fp_chiamante == fp and not r.fatto
                   for r in self.ritorni)

    def a_chiamata(self, funzione, pc):
        fp = self.registro(self.reg_fp)
        while self.pila and self.pila[-1].fp is not None and self.pila[-1].fp <= fp:
            self.pila.pop()
        # Where the frame pointer points: the caller's, then the return address.
        fp_chiamante, pc_ritorno = struct.unpack(
            "<" + self.fmt_ptr[1] * 2, bytes(self.inferiore.read_memory(fp, 2 * self.dim_ptr)))
        if self.pila and pc_ritorno is not None:
            cima = self.pila[-1]
            if cima.funzione.inizio <= pc_ritorno - 1 < cima.funzione.fine:
                cima.pc = pc_ritorno - 1
                cima.riga = self.riga_di(cima.funzione, pc_ritorno - 1)
        esterna = not any(c.funzione.libreria for c in self.pila)
        cornice = self.nuova_cornice(funzione, fp)
        cornice.pc = pc
        if self.pila and self.pila[-1].nascosta:
            cornice.nascosta = True
        elif (self.script and esterna and
              not self.contesto_script(gdb.newest_frame().older())):
            cornice.nascosta = True  # the shell's own setting up or clearing
        self.pila.append(cornice)
        if pc_ritorno in self.siti_ritorno:
            cornice.ritorno = (pc_ritorno, fp_chiamante)
        else:
            # A call from code that is not traced (the shell, the C library).
            frame = gdb.newest_frame()
            if frame.older() is not None:
                r = PuntoRitorno(self, frame, cornice, pc_ritorno, fp_chiamante)
                self.ritorni.append(r)
        if (not self.solo_libreria or funzione.libreria) and not cornice.nascosta:
            self.passo("chiamata", funzione.file, funzione.riga, funzione.nome, None, cornice)

    def a_ritorno(self, punto):
        if punto in self.ritorni:
            self.ritorni.remove(punto)
        if punto.fatto:
            return
        punto.fatto = True
        cornice = punto.cornice
        if cornice in self.pila:
            while self.pila and self.pila[-1] is not cornice:
                self.pila.pop()
            self.pila.pop()
        else:
            return
        valore = None
        try:
            rv = punto.return_value
            if rv is not None:
                valore = self.formatta_valore(rv)
        except (gdb.error, RuntimeError):
            valore = None
        self.registra_ritorno(cornice, valore, punto.pc_ritorno)
        self.svuota_differita()

    def registra_ritorno(self, cornice, valore, pc):
        """The step of a return to pc, in the caller, once cornice is off the stack."""
        funzione = cornice.funzione
        registra = (not self.solo_libreria or funzione.libreria) and not cornice.nascosta
        if self.pila and self.pila[-1].funzione.inizio <= pc - 1 < self.pila[-1].funzione.fine:
            chiamante = self.pila[-1]
            # A local declared without a value, passed by reference (as to
            # InitLista), has one once the call is back.
            riferiti = set(cornice.riferimenti.values())
            for chiave, o in (chiamante.funzione.scostamenti or {}).items():
                if chiamante.fp + o in riferiti:
                    chiamante.per_riferimento.add(chiave)
            riga = self.riga_di(chiamante.funzione, pc - 1)
            chiamante.ultima_riga = riga
            chiamante.ultimo_pc = pc - 1  # the line goes on from the return
            chiamante.pc = pc - 1
            chiamante.riga = riga
            if registra:
                self.passo("ritorno", chiamante.funzione.file, riga, chiamante.funzione.nome,
                           valore, chiamante)
        elif self.script and not self.pila:
            if registra and self.contesto is not None:
                self.passo("ritorno", self.script["file"], self.contesto, "ListaShell", valore,
                           None)

    def fuori_portata(self, punto):
        if punto in self.ritorni:
            self.ritorni.remove(punto)

    def a_new(self):
        self.dimensione_new = self.registro(self.reg_arg)

    def dopo_new(self):
        """Back from operator new in the traced code: a node, when it was
        asked for sizeof(NodoLista) bytes."""
        dimensione, self.dimensione_new = self.dimensione_new, None
        if dimensione != self.dim_nodo:
            return
        indirizzo = self.registro(self.reg_ret)
        if indirizzo == 0:
            return
        self.liberati.pop(indirizzo, None)
        nodo = [len(self.nodi) + 1, indirizzo, None, None, "raggiungibile", None]
        self.nodi.append(nodo)
        self.vivi[indirizzo] = nodo
        self.versione_nodi += 1

    def a_delete(self):
        indirizzo = self.registro(self.reg_arg)
        nodo = self.vivi.pop(indirizzo, None)
        if nodo is None:
            return  # not a node, or the second stop of a sized delete
        self.leggi_nodi([nodo])
        nodo[4] = "liberato"
        self.versione_nodi += 1
        nodo[5] = self.id_di(nodo[3], vivi_soltanto=False)
        self.liberati[indirizzo] = nodo

    # --- reading the state ----------------------------------------------

    def leggi_nodi(self, nodi):
        """Reads the value and succ of every node given, a few reads in all:
        nodes close together in the heap are read as one block."""
        mem = self.inferiore.read_memory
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
                nodo[2] = struct.unpack_from(self.fmt_int, pezzo, o + self.off_valore)[0]
                nodo[3] = struct.unpack_from(self.fmt_ptr, pezzo, o + self.off_succ)[0]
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

    def formatta_valore(self, valore):
        tipo = valore.type.strip_typedefs()
        if tipo.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            valore = valore.referenced_value()
            tipo = valore.type.strip_typedefs()
        if tipo.code == gdb.TYPE_CODE_PTR:
            return "0x%x" % int(valore)
        return valore.format_string(raw=True)

    def formatta(self, genere, formato, tipo_gdb, dati):
        if genere in ("nodo", "ptr"):
            indirizzo = struct.unpack(formato, dati)[0]
            return "0x%x" % indirizzo, indirizzo
        if genere == "int":
            return str(struct.unpack(formato, dati)[0]), None
        if genere == "bool":
            b = dati[0]
            return ("true" if b == 1 else "false" if b == 0 else str(b)), None
        try:
            return gdb.Value(dati, tipo_gdb).format_string(), None
        except (gdb.error, RuntimeError, ValueError):
            return None, None

    def variabili(self, cornice, indirizzi_var, radici):
        """The frame's variables, as JSON objects. A frame whose memory, and
        whose references' targets, read the same as at the step before, and
        with the same nodes allocated, gives the same objects again."""
        f = cornice.funzione
        chiave = self.chiave_cornice(cornice)
        if chiave is not None and cornice.cache is not None and cornice.cache[0] == chiave:
            radici.extend(cornice.cache[2])
            return cornice.cache[1]
        mie = []
        risultato = self.leggi_variabili(cornice, indirizzi_var, mie)
        radici.extend(mie)
        cornice.cache = None if chiave is None else (chiave, risultato, mie)
        return risultato

    def chiave_cornice(self, cornice):
        """What an outer frame's variables depend on, or None to read them."""
        if cornice is self.pila[-1]:
            return None
        f = cornice.funzione
        scost = f.scostamenti or {}
        vars_ = self.visibili(f, cornice.pc)
        mem = self.inferiore.read_memory
        parti = [self.versione_nodi, cornice.pc, frozenset(cornice.eseguite),
                 frozenset(cornice.per_riferimento)]
        offs = [scost.get(v.chiave) for v in vars_ if v.genere != "rif"]
        dims = [v.dimensione for v in vars_ if v.genere != "rif"]
        valide = [(o, d) for o, d in zip(offs, dims) if o is not None]
        if valide:
            base = min(o for o, _ in valide)
            fine = max(o + d for o, d in valide)
            try:
                parti.append(bytes(mem(cornice.fp + base, fine - base)))
            except gdb.MemoryError:
                return None
        for v in vars_:
            if v.genere == "rif":
                rif = cornice.riferimenti.get(v.chiave)
                if rif is None:
                    return None
                try:
                    parti.append(bytes(mem(rif, v.bersaglio[1])))
                except gdb.MemoryError:
                    return None
        return tuple(parti)

    def leggi_variabili(self, cornice, indirizzi_var, radici):
        f = cornice.funzione
        pc = cornice.pc
        vars_ = self.visibili(f, pc)
        scost = f.scostamenti or {}
        mem = self.inferiore.read_memory
        risultato = []
        # One read of the frame's block of memory.
        estremi = [scost.get(v.chiave) for v in vars_ if v.genere != "rif"]
        estremi = [(o, v.dimensione) for o, v in zip(estremi, [v for v in vars_ if v.genere != "rif"])
                   if o is not None]
        blocco = b""
        base = 0
        if estremi:
            base = min(o for o, _ in estremi)
            fine = max(o + d for o, d in estremi)
            try:
                blocco = bytes(mem(cornice.fp + base, fine - base))
            except gdb.MemoryError:
                blocco = b""
        for v in vars_:
            inizializzata = self.inizializzata(v, cornice)
            oggetto = {"nome": v.nome, "tipo": v.tipo, "valore": None}
            if v.genere == "rif":
                rif = cornice.riferimenti.get(v.chiave)
                if rif is None and inizializzata and cornice is self.pila[-1]:
                    try:
                        rif = int(gdb.newest_frame().read_var(v.simbolo).referenced_value()
                                  .address)
                        cornice.riferimenti[v.chiave] = rif
                    except (gdb.error, RuntimeError, TypeError):
                        rif = None
                if rif is not None and inizializzata and rif in self.non_inizializzate:
                    # It refers to a local that has no value yet.
                    if v.bersaglio[0] == "nodo":
                        oggetto["punta"] = "?"
                    oggetto["rif"] = self.descrivi_rif(rif, indirizzi_var)
                elif rif is not None and inizializzata:
                    genere, dim, formato, tipo_b = v.bersaglio
                    try:
                        dati = bytes(mem(rif, dim))
                        testo, indirizzo = self.formatta(genere, formato, tipo_b, dati)
                    except gdb.MemoryError:
                        testo, indirizzo = None, None
                    oggetto["valore"] = testo
                    if genere == "nodo":
                        oggetto["punta"] = self.id_di(indirizzo, False)
                        if indirizzo:
                            radici.append(indirizzo)
                    oggetto["rif"] = self.descrivi_rif(rif, indirizzi_var)
                    if v.interni and testo is not None:
                        self.puntatori_in(dati, v.interni, radici)
                elif v.bersaglio[0] == "nodo":
                    oggetto["punta"] = "?"
            else:
                o = scost.get(v.chiave)
                if o is not None and inizializzata and blocco:
                    dati = blocco[o - base:o - base + v.dimensione]
                    testo, indirizzo = self.formatta(v.genere, v.formato, v.tipo_gdb, dati)
                    oggetto["valore"] = testo
                    if v.genere == "nodo":
                        oggetto["punta"] = self.id_di(indirizzo, False)
                        if indirizzo:
                            radici.append(indirizzo)
                    elif v.interni:
                        self.puntatori_in(dati, v.interni, radici)
                elif v.genere == "nodo":
                    oggetto["punta"] = "?"
            risultato.append(oggetto)
        return risultato

    def inizializzata(self, v, cornice):
        """Whether a variable has been given a value: a parameter always; a
        local once the frame has run its declaration's line to the end (or
        come back to it, as a loop does), or once a call that had it by
        reference is back."""
        if v.argomento or v.chiave in cornice.per_riferimento:
            return True
        if not cornice.righe_tracciate:
            return v.riga < cornice.riga
        if v.riga in cornice.eseguite:
            return True
        if v.riga in cornice.funzione.voci_riga:
            return False  # its line has code, which has not yet run to its end
        # A declaration without code gets its value from a later line.
        return any(r > v.riga for r in cornice.eseguite)

    def descrivi_rif(self, indirizzo, indirizzi_var):
        chi = indirizzi_var.get(indirizzo)
        if chi is not None:
            return {"funzione": chi[0], "nome": chi[1]}
        nodo_addr = indirizzo - self.off_succ
        nodo = self.vivi.get(nodo_addr) or self.liberati.get(nodo_addr)
        if nodo is not None:
            return {"succ": nodo[0]}
        return None

    def indirizzi_variabili(self):
        """address -> (function, name) of every pointer variable of the frames;
        and, in self.non_inizializzate, the addresses of the locals that have
        no value yet, for a reference to one to show none either."""
        mappa = {}
        self.non_inizializzate = set()
        for c in self.pila:
            scost = c.funzione.scostamenti or {}
            for v in self.visibili(c.funzione, c.pc):
                if v.genere == "rif":
                    continue
                o = scost.get(v.chiave)
                if o is None:
                    continue
                if v.genere == "nodo":
                    mappa[c.fp + o] = (c.funzione.nome, v.nome)
                if not self.inizializzata(v, c):
                    self.non_inizializzate.add(c.fp + o)
        if self.radice_sessione is not None:
            mappa[self.radice_sessione] = ("ListaShell", "lista")
        return mappa

    def passo(self, evento, file, riga, funzione, ritorna, cornice):
        if self.passi >= self.max_passi:
            self.fine = "passi"
            self.dove = (file, riga)
            raise FineLimite()
        self.leggi_uscita()
        vivi = list(self.vivi.values())
        self.leggi_nodi(vivi)
        radici = []
        indirizzi_var = self.indirizzi_variabili()
        pila = []
        for c in reversed(self.pila):
            pila.append({"funzione": c.funzione.nome, "file": c.funzione.file, "riga": c.riga,
                         "variabili": self.variabili(c, indirizzi_var, radici)})
        if self.script:
            testa = None
            if self.radice_sessione is not None:
                try:
                    testa = struct.unpack(self.fmt_ptr, bytes(
                        self.inferiore.read_memory(self.radice_sessione, self.dim_ptr)))[0]
                except gdb.MemoryError:
                    testa = None
            v = {"nome": "lista", "tipo": "NodoLista *",
                 "valore": None if testa is None else "0x%x" % testa,
                 "punta": self.id_di(testa, False)}
            if testa:
                radici.append(testa)
            pila.append({"funzione": "ListaShell", "file": self.script["file"],
                         "riga": self.contesto or 0, "variabili": [v]})
        for indirizzo in self.globali:
            try:
                radici.append(struct.unpack(self.fmt_ptr, bytes(
                    self.inferiore.read_memory(indirizzo, self.dim_ptr)))[0])
            except gdb.MemoryError:
                pass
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
        oggetto = {"passo": self.passi, "evento": evento}
        if ritorna is not None:
            oggetto["ritorna"] = ritorna
        oggetto["file"] = file
        oggetto["riga"] = riga
        oggetto["funzione"] = funzione
        if self.script and self.contesto is not None:
            oggetto["contesto"] = {"file": self.script["file"], "riga": self.contesto}
        oggetto["pila"] = pila
        oggetto["nodi"] = nodi
        oggetto["uscita"] = self.uscita
        self.scrivi(oggetto)
        self.passi += 1

    def scrivi(self, oggetto):
        self.file_traccia.write(json.dumps(oggetto, ensure_ascii=False, separators=(",", ":")))
        self.file_traccia.write("\n")

    def contesto_script(self, chiamante):
        """In a script run: the script line of a call from the shell, or
        False for the shell's own calls before and after the script."""
        frame = chiamante
        while frame is not None:
            nome = frame.name() or ""
            if nome in ("avviaSessione", "chiudiSessione"):
                return False
            if nome == "esegui":
                try:
                    sessione = frame.read_var("sessione")
                    self.radice_sessione = int(sessione["lista"].address)
                except (gdb.error, RuntimeError):
                    pass
            if nome == "eseguiShell":
                try:
                    self.contesto = int(frame.read_var("lettore")["numeroRiga"])
                except (gdb.error, RuntimeError):
                    pass
                return True
            frame = frame.older()
        return True


def leggi_configurazione():
    percorso = globals().get("LISTA_TRACCIA_CONFIG")
    if percorso is None:
        raise gdb.GdbError("LISTA_TRACCIA_CONFIG is not set")
    with open(percorso, encoding="utf-8") as f:
        return json.load(f)


def esegui():
    config = leggi_configurazione()
    esito = {"stato": None}
    for comando in ("set pagination off", "set confirm off", "set width 0", "set height 0",
                    "set print inferior-events off", "set print thread-events off",
                    "set breakpoint pending on", "set disable-randomization on",
                    "set debuginfod enabled off", "set startup-with-shell on",
                    "handle SIGINT stop print nopass", "handle SIGPIPE stop print pass",
                    "handle SIGSTOP stop print nopass"):
        try:
            gdb.execute(comando, to_string=True)
        except gdb.error:
            pass
    # The system libraries' separate debug information is not needed, and
    # reading it would slow gdb's start.
    gdb.execute("set debug-file-directory %s" % os.path.join(os.path.dirname(config["esito"]),
                                                             "nessuna"), to_string=True)
    for nome, valore in config.get("ambiente", {}).items():
        gdb.execute("set environment %s %s" % (nome, valore), to_string=True)
    gdb.execute("unset environment LINES", to_string=True)
    gdb.execute("unset environment COLUMNS", to_string=True)
    if config.get("stdbuf"):
        gdb.execute("set exec-wrapper %s -o0" % shlex_quote(config["stdbuf"]), to_string=True)

    t = Tracciatore(config)
    scrivi_esito = lambda: scrivi_json(config["esito"], esito)
    try:
        gdb.execute("file %s" % shlex_quote(config["programma"]), to_string=True)
    except gdb.error as e:
        esito["errore"] = str(e)
        scrivi_esito()
        return
    argomenti = " ".join(shlex_quote(a) for a in config.get("argomenti", []))
    uscita = config["uscita_programma"]
    open(uscita, "wb").close()
    t.fd_programma = os.open(uscita, os.O_RDONLY)
    try:
        gdb.execute("tbreak main", to_string=True)
        # Standard output into a file that every step reads; standard error
        # to the tracer's (descriptor fd_errori); the tracer's descriptors
        # closed in the program.
        redirezioni = "> %s" % shlex_quote(uscita)
        if config.get("fd_errori") is not None:
            redirezioni += " 2>&%d %d>&-" % (config["fd_errori"], config["fd_errori"])
        if config.get("fd_uscita") is not None:
            redirezioni += " %d>&-" % config["fd_uscita"]
        gdb.execute("run %s %s" % (argomenti, redirezioni), to_string=True)
    except gdb.error as e:
        esito["errore"] = str(e)
        scrivi_esito()
        return

    fine_evento = {}

    def a_uscita(evento):
        if hasattr(evento, "exit_code"):
            fine_evento["uscito"] = int(evento.exit_code)
        else:
            fine_evento["uscito"] = None

    def a_fermata(evento):
        if isinstance(evento, gdb.SignalEvent):
            fine_evento["segnale"] = evento.stop_signal

    gdb.events.exited.connect(a_uscita)
    gdb.events.stop.connect(a_fermata)

    try:
        inferiore = gdb.selected_inferior()
        pid = inferiore.pid
        if pid == 0:
            # It never stopped at main: no main with debugging information
            # (a program built without -g), or one that ended before it.
            esito["errore"] = ("it ended without stopping at main: build it with -g against "
                               "lista::traccia")
            scrivi_esito()
            return
        t.prepara()
        header = {"traccia": 1, "programma": config["nome"], "sorgenti": t.sorgenti}
        t.scrivi(header)
        # The stop at main: its call and its first line.
        frame = gdb.newest_frame()
        pc = int(frame.pc())
        f = t.funzione_di(pc)
        if f is not None and pc in t.pc_righe:
            t.protetto(t.a_riga, pc)
    except (gdb.error, gdb.GdbError) as e:  # GdbError: what prepara finds missing
        esito["errore"] = str(e)
        scrivi_esito()
        return

    orologio = Orologio(pid, float(config["timeout"]))
    fine = None
    segnale = None
    while True:
        if t.fine == "passi":  # already at main's first line, with --max-steps 1
            fine = "passi"
            break
        fine_evento.clear()
        try:
            gdb.execute("continue", to_string=True)
        except gdb.error as e:
            t.errori.append(str(e))
        if "uscito" in fine_evento:
            fine = "uscito"
            break
        if t.fine == "passi":
            fine = "passi"
            break
        if orologio.scaduto:
            # Whatever stopped it, the time was up before: the stop is the
            # limit's, or the limit's SIGSTOP is on its way.
            fine = "tempo"
            break
        if "segnale" in fine_evento:
            segnale = fine_evento["segnale"]
            fine = "segnale"
            break
        if not inferiore.is_valid() or inferiore.pid == 0:
            fine = "uscito"
            break
        # Some other stop (an error in the tracer): go on.
    orologio.ferma()

    dove_file, dove_riga = t.dove
    if fine in ("segnale", "tempo"):
        dove_file, dove_riga = dove_attuale(t)
    if fine != "uscito":
        t.leggi_uscita()
        try:
            gdb.execute("kill", to_string=True)
        except gdb.error:
            pass
    t.leggi_uscita()
    if fine == "uscito":
        codice = fine_evento.get("uscito")
        stato = codice if codice is not None else 0
    elif fine == "segnale":
        try:
            stato = 128 + int(signal.Signals[segnale])
        except (KeyError, ValueError):
            stato = 128
    else:
        stato = 124
    t.scrivi({"fine": fine, "stato": stato, "segnale": segnale if fine == "segnale" else None,
              "file": dove_file, "riga": dove_riga, "passi": t.passi, "uscita": t.uscita})
    t.file_traccia.close()
    esito["stato"] = stato
    esito["passi"] = t.passi
    if t.errori:
        esito["avvisi"] = t.errori
    scrivi_esito()


class Orologio:
    """The time limit: a thread of gdb's that, once the time is up, sets
    scaduto and then stops the program with SIGSTOP, which it can neither
    block nor ignore and which ptrace reports to gdb. Since scaduto is set
    before the signal is sent, every stop from then on is the limit's. The
    signal goes through a pidfd, so that it can never reach another process
    that took the program's pid once it ended."""

    def __init__(self, pid, secondi):
        self.scaduto = False
        self.chiuso = False
        self.blocco = threading.Lock()
        try:
            self.pidfd = os.pidfd_open(pid)
        except (AttributeError, OSError):
            self.pidfd = None
        self.pid = pid
        self.timer = threading.Timer(secondi, self.scadi)
        self.timer.daemon = True
        self.timer.start()

    def scadi(self):
        with self.blocco:
            if self.chiuso:
                return
            self.scaduto = True
            try:
                if self.pidfd is not None:
                    signal.pidfd_send_signal(self.pidfd, signal.SIGSTOP)
                else:
                    os.kill(self.pid, signal.SIGSTOP)
            except OSError:
                pass

    def ferma(self):
        """Once the run is over: the timer will send nothing from now on."""
        with self.blocco:
            self.chiuso = True
        self.timer.cancel()
        self.timer.join()
        if self.pidfd is not None:
            os.close(self.pidfd)
            self.pidfd = None


def dove_attuale(t):
    """The innermost traced line the program is at."""
    try:
        frame = gdb.newest_frame()
    except gdb.error:
        return None, None
    while frame is not None:
        try:
            pc = int(frame.pc())
        except gdb.error:
            return None, None
        f = t.funzione_di(pc if frame.level() == 0 else pc - 1)
        if f is not None:
            return f.file, t.riga_di(f, pc if frame.level() == 0 else pc - 1)
        frame = frame.older()
    if t.script and t.contesto is not None:
        return t.script["file"], t.contesto
    return None, None


def shlex_quote(testo):
    import shlex
    return shlex.quote(testo)


def scrivi_json(percorso, oggetto):
    with open(percorso, "w", encoding="utf-8") as f:
        json.dump(oggetto, f)


try:
    if os.environ.get("LISTA_TRACCIA_PROFILO"):
        import cProfile
        cProfile.run("esegui()", os.environ["LISTA_TRACCIA_PROFILO"])
    else:
        esegui()
except Exception:  # noqa: BLE001 - report any fault, then let gdb end
    sys.stderr.write("ListaTraccia: internal error in the gdb side:\n" + traceback.format_exc())
    try:
        scrivi_json(leggi_configurazione()["esito"], {"errore": "internal error in the gdb side"})
    except Exception:  # noqa: BLE001
        pass
