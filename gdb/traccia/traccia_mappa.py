# The map of the traced program, for the gdb side of ListaTraccia: which
# files and functions are traced, the line of every line-table address, where
# each function's body starts after its prologue, and the addresses right
# after each call (of a traced function, of operator new). Built once, with
# the program stopped at main; read, never changed, while it runs.

import bisect
import os
import re

import gdb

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


class Mappa:
    """The traced files, functions, lines and call sites of the program."""

    def __init__(self):
        self.funzioni = []  # sorted by start
        self.inizi = []
        self.pc_righe = {}  # pc -> (Funzione, line) for every breakpoint address
        self.entrate = {}  # pc after the prologue -> Funzione
        self.sorgenti = {}  # file -> lines, in the header's order
        self.righe_per_file = {}  # file -> (sorted line-table pcs, pc -> line)
        self.siti_ritorno = {}  # pc after a call of a traced function -> that function
        self.siti_new = set()  # pcs after a call of operator new in the traced code
        self.salti = set()  # line-table pcs that only jump along their own line
        self.variabili_globali = []  # symbols at file scope in the learner's files
        self.nome_libreria = None
        self.libreria = []  # the names of the library's files among sorgenti
        self.symtab_visti = set()

    def carica(self, config, script):
        """Finds the traced files (the learner's, or a script, and the
        library) and their functions, and the call sites in them."""
        # The library's source is where its functions are defined; a learner
        # may define some of them (the library's are weak), so the first that
        # the learner's sources do not define tells it. The launcher gives
        # their names, from its table of the operations.
        propri = {os.path.realpath(s["percorso"]) for s in config.get("sorgenti", [])}
        libreria = None
        for nome in config["funzioni_libreria"]:
            simbolo = gdb.lookup_global_symbol(nome)
            if simbolo is None or simbolo.symtab is None:
                continue
            if libreria is None or os.path.realpath(libreria.fullname()) in propri:
                libreria = simbolo.symtab
        if libreria is None:
            raise gdb.GdbError("the program has no debug information for the list library "
                               "(link it with lista::traccia)")
        self.nome_libreria = libreria.filename
        if script:
            self.sorgenti[script["file"]] = testo_righe(script["percorso"])
        learner = []
        if not script:
            for s in config.get("sorgenti", []):
                st = self.trova_symtab(s["percorso"], libreria)
                if st is not None:
                    learner.append((st, s["file"], s["percorso"]))
            if config.get("scopri"):
                learner.extend(self.scopri_sorgenti(libreria))
        cartelle = [os.path.dirname(os.path.abspath(percorso)) for _, _, percorso in learner]
        for st, nome, percorso in learner:
            self.aggiungi_file(st, nome, percorso, False)
        for st, _, _ in learner:
            for intestazione, nome in self.intestazioni(st, cartelle):
                self.aggiungi_file(intestazione, nome, None, False)
        if self.nome_libreria in self.sorgenti:
            # A learner's file of the same name: the library's goes by the
            # path of its own source (gdb's full name for it may be found
            # relative to here, as the learner's).
            self.nome_libreria = config.get("libreria_testo") or libreria.fullname()
        self.aggiungi_file(libreria, self.nome_libreria, config.get("libreria_testo"), True)
        self.trova_chiamate(gdb.newest_frame().architecture())

    def aggiungi_file(self, symtab, nome, percorso_testo, libreria):
        """Traces, under the name nome, every function whose code is in
        symtab's file: its functions, member functions, lambdas and template
        instances, found through the file's line table. A file that several
        compilation units hold (a header) is added once for each."""
        chiave = (symtab.fullname(), symtab.global_block().start)
        if chiave in self.symtab_visti:
            return
        self.symtab_visti.add(chiave)
        if nome not in self.sorgenti:
            self.sorgenti[nome] = testo_righe(percorso_testo or symtab.fullname())
        if libreria and nome not in self.libreria:
            self.libreria.append(nome)
        voci = {}
        for voce in symtab.linetable():
            if voce.line > 0 and voce.pc:
                voci[voce.pc] = voce.line
        if not libreria:
            for blocco in (symtab.global_block(), symtab.static_block()):
                for simbolo in blocco:
                    if (simbolo.is_variable and simbolo.symtab is not None
                            and simbolo.symtab.filename == symtab.filename):
                        self.variabili_globali.append(simbolo)
        ordinati = sorted(voci)
        funzioni = []
        fine = 0
        for pc in ordinati:
            if pc < fine:
                continue  # inside the function found last
            b = gdb.block_for_pc(pc)
            while b is not None and b.function is None:
                b = b.superblock
            if b is None or b.function is None:
                continue
            fine = b.end
            funzioni.append(Funzione(b.function, b, nome, libreria))
        if nome in self.righe_per_file:
            voci = {**self.righe_per_file[nome][1], **voci}
            ordinati_file = sorted(voci)
        else:
            ordinati_file = ordinati
        for f in funzioni:
            if self.funzione_di(f.inizio) is not None:
                continue  # already traced, from another file's line table
            f.dopo_prologo = self.dopo_prologo(f, ordinati)
            self.aggiungi_funzione(f)
            da = bisect.bisect_left(ordinati, f.dopo_prologo)
            a = bisect.bisect_left(ordinati, f.fine)
            apertura = voci.get(f.inizio) if f.nome == "operator()" else None  # a lambda
            corpo = False
            for pc in ordinati[da:a]:
                # A lambda's captures are read at its opening line: once its
                # body has begun, a row back at that line is no step of its
                # own (a loop that jumps back there is one, see indietro).
                corpo = corpo or voci[pc] != apertura
                if corpo and voci[pc] == apertura:
                    continue
                self.pc_righe[pc] = (f, voci[pc])
            for pc in ordinati[bisect.bisect_left(ordinati, f.inizio):a]:
                f.voci_riga.setdefault(voci[pc], []).append(pc)
            if not f.riga and f.voci_riga:
                f.riga = min(f.voci_riga)  # a lambda's symbol has no line
            if f.dopo_prologo not in self.pc_righe:
                self.pc_righe[f.dopo_prologo] = (f, gdb.find_pc_line(f.dopo_prologo).line)
            self.entrate[f.dopo_prologo] = f
        self.righe_per_file[nome] = (ordinati_file, voci)

    def intestazioni(self, symtab, cartelle):
        """The learner's headers that symtab's compilation unit has code
        from: (symtab, name) of each file, in one of the folders cartelle
        (the learner's sources' folders), that holds a function of the unit.
        System headers and the library's lista.h are none of them."""
        trovate = []
        for blocco in (symtab.global_block(), symtab.static_block()):
            for simbolo in blocco:
                st = simbolo.symtab if simbolo.is_function else None
                if st is None or st.filename == symtab.filename:
                    continue
                percorso = os.path.normpath(st.fullname())
                if percorso.startswith("/usr/") or not any(
                        os.path.commonpath([percorso, c]) == c for c in cartelle):
                    continue
                nome = os.path.relpath(percorso)
                if nome.startswith(".." + os.sep):
                    nome = percorso
                if all(t[0] is not st for t in trovate):
                    trovate.append((st, nome))
        return trovate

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
            indirizzi = [int(posto.address) for posto in b.locations
                         if f.inizio <= int(posto.address) < f.fine]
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

    def trova_symtab(self, percorso, libreria=None):
        """The symbol table of the source file at percorso, by its whole
        path (quoted, for a name with ':' or spaces), never another file
        of the same name, nor the library's symtab libreria: a library
        built with relative paths (its folder recorded as build/release)
        is looked for by gdb in the current folder too, where a learner's
        own lista.cpp then passes for it."""
        assoluto = os.path.abspath(percorso)
        virgolette = '"' if "'" in assoluto else "'"
        try:
            _, posizioni = gdb.decode_line("%s%s%s:1" % (virgolette, assoluto, virgolette))
        except gdb.error:
            return None
        for p in posizioni or ():
            if p.symtab is not None and not (
                    libreria is not None and p.symtab.objfile == libreria.objfile
                    and p.symtab.global_block().start == libreria.global_block().start):
                return p.symtab
        return None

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
