# The values of the traced program, for the gdb side of ListaTraccia: the
# frames of the traced functions as the trace knows them, the variables in
# scope at each address, and how each is read and shown. Variables are read
# from one block of memory a frame, at offsets from the frame pointer learnt
# at the first call of each function (the traced code is built at -O0); an
# outer frame whose memory has not changed gives its variables again.

import struct

import gdb

from traccia_memoria import e_nodo


class Variabile:
    """What is known of a variable's symbol, the same for every frame."""

    __slots__ = ("simbolo", "nome", "tipo", "riga", "argomento", "tipo_gdb", "genere",
                 "dimensione", "formato", "bersaglio", "chiave", "interni")

    def __init__(self, valori, simbolo):
        self.simbolo = simbolo
        self.nome = simbolo.name
        self.tipo_gdb = simbolo.type
        self.tipo = str(simbolo.type)
        self.riga = simbolo.line
        self.argomento = simbolo.is_argument
        self.chiave = (simbolo.name, simbolo.line, self.tipo)
        self.genere, self.dimensione, self.formato = valori.genere_di(simbolo.type)
        self.bersaglio = None
        if self.genere == "rif":
            bersaglio = simbolo.type.strip_typedefs().target()
            self.bersaglio = valori.genere_di(bersaglio) + (bersaglio,)
        # The offsets of the node pointers inside a struct or an array (a
        # head kept in a struct of the learner's, say), or what a reference
        # refers to: the nodes they reach are reachable.
        self.interni = []
        if self.genere == "altro":
            self.interni = valori.puntatori_interni(simbolo.type)
        elif self.bersaglio is not None and self.bersaglio[0] == "altro":
            self.interni = valori.puntatori_interni(self.bersaglio[3])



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



class Valori:
    """Reads and formats the variables of the traced frames."""

    def __init__(self, macchina, memoria, mappa):
        self.macchina = macchina
        self.memoria = memoria
        self.mappa = mappa
        self.non_inizializzate = set()  # addresses of the locals with no value yet

    def genere_di(self, tipo):
        """(kind, size, struct format) of a type, for reading it from memory."""
        t = tipo.strip_typedefs()
        if t.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            return ("rif", 8, None)
        if t.code == gdb.TYPE_CODE_PTR:
            formato = {4: "<I", 8: "<Q"}.get(t.sizeof)
            return ("nodo" if e_nodo(t) else "ptr", t.sizeof, formato)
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

    def puntatori_interni(self, tipo, profondita=0):
        """The offsets of the node pointers that a struct or an array holds,
        its members' and elements' included (a few levels, a few hundred
        offsets at most)."""
        t = tipo.strip_typedefs()
        if t.code == gdb.TYPE_CODE_PTR:
            return [0] if e_nodo(t) else []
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
            parte = dati[o:o + self.macchina.dim_ptr]
            if len(parte) == self.macchina.dim_ptr:
                indirizzo = struct.unpack(self.macchina.fmt_ptr, parte)[0]
                if indirizzo:
                    radici.append(indirizzo)

    def valore_ritornato(self, funzione):
        """The value a function of ritorno_semplice returned, as text."""
        tipo = funzione.simbolo.type.target()
        t = tipo.strip_typedefs()
        if t.code == gdb.TYPE_CODE_VOID:
            return None
        registro = self.macchina.registro(self.macchina.reg_ret)
        if t.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            bersaglio = t.target()
            genere, dim, formato = self.genere_di(bersaglio)
            try:
                dati = bytes(self.macchina.inferiore.read_memory(registro, dim))
            except gdb.MemoryError:
                return None
            return self.formatta(genere, formato, bersaglio, dati)[0]
        genere, dim, formato = self.genere_di(tipo)
        return self.formatta(genere, formato, tipo, registro.to_bytes(8, "little")[:dim])[0]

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
        pcs = [pc for pc, (g, _) in self.mappa.pc_righe.items() if g is f]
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

    def variabili(self, cornice, cima, indirizzi_var, radici):
        """The frame's variables, as JSON objects. A frame whose memory, and
        whose references' targets, read the same as at the step before, and
        with the same nodes allocated, gives the same objects again."""
        f = cornice.funzione
        chiave = None if cima else self.chiave_cornice(cornice)
        if chiave is not None and cornice.cache is not None and cornice.cache[0] == chiave:
            radici.extend(cornice.cache[2])
            return cornice.cache[1]
        mie = []
        risultato = self.leggi_variabili(cornice, cima, indirizzi_var, mie)
        radici.extend(mie)
        cornice.cache = None if chiave is None else (chiave, risultato, mie)
        return risultato

    def chiave_cornice(self, cornice):
        """What an outer frame's variables depend on, or None to read them."""
        f = cornice.funzione
        scost = f.scostamenti or {}
        vars_ = self.visibili(f, cornice.pc)
        mem = self.macchina.inferiore.read_memory
        parti = [self.memoria.versione_nodi, cornice.pc, frozenset(cornice.eseguite),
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

    def leggi_variabili(self, cornice, cima, indirizzi_var, radici):
        f = cornice.funzione
        pc = cornice.pc
        vars_ = self.visibili(f, pc)
        scost = f.scostamenti or {}
        mem = self.macchina.inferiore.read_memory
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
                if rif is None and inizializzata and cima:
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
                        oggetto["punta"] = self.memoria.id_di(indirizzo, False)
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
                        oggetto["punta"] = self.memoria.id_di(indirizzo, False)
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
        nodo_addr = indirizzo - self.memoria.off_succ
        nodo = self.memoria.vivi.get(nodo_addr) or self.memoria.liberati.get(nodo_addr)
        if nodo is not None:
            return {"succ": nodo[0]}
        return None

    def indirizzi_variabili(self, pila, radice_sessione):
        """address -> (function, name) of every pointer variable of the frames;
        and, in self.non_inizializzate, the addresses of the locals that have
        no value yet, for a reference to one to show none either."""
        mappa = {}
        self.non_inizializzate = set()
        for c in pila:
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
        if radice_sessione is not None:
            mappa[radice_sessione] = ("ListaShell", "lista")
        return mappa
