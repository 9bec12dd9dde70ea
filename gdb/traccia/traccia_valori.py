# The values of the traced program, for the gdb side of ListaTraccia: the
# frames of the traced functions as the trace knows them, the variables in
# scope at each address, the "::" frame of the learner's globals and static
# locals that hold node pointers, and how each variable is read and shown.
# Locals are read from a frame's memory, a few blocks of nearby variables at
# a time, at offsets from the frame pointer learnt at the first call of each
# function (the traced code is built at -O0); static locals and globals at
# their own address. An outer frame whose memory has not changed gives its
# variables again.
#
# No error while reading a value ends the run: a variable that cannot be
# read (too large, memory that cannot be read, any gdb error) is shown with
# "illeggibile" saying why, and the step goes on.

import struct

import gdb

from traccia_memoria import (VERGINE, e_nodo, e_puro, membri_di, testo_gdb, testo_semplice,
                             testo_valore, tipo_di_oggetto)

# Nearby variables of a frame closer than this are read as one block.
VICINE = 256


def e_cella(tipo):
    """Whether a gdb type is a pointer to a node pointer (NodoLista**)."""
    t = tipo.strip_typedefs()
    return t.code == gdb.TYPE_CODE_PTR and e_nodo(t.target())


class Variabile:
    """What is known of a variable's symbol, the same for every frame."""

    __slots__ = ("simbolo", "nome", "tipo", "riga", "argomento", "tipo_gdb", "genere",
                 "dimensione", "formato", "bersaglio", "chiave", "interni", "statico",
                 "grande", "senza_codice", "file", "lunghezza_variabile", "oggetti",
                 "altrove")

    def __init__(self, valori, simbolo, nome=None, globale=False):
        self.simbolo = simbolo
        self.nome = nome or simbolo.name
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
        # The node pointers inside a struct or an array, (offset, how the
        # source names it from the variable: ".testa", "[1]"), or inside what
        # a reference refers to: the nodes they reach are reachable.
        self.interni = []
        if self.genere == "altro":
            self.interni = valori.puntatori_interni(simbolo.type)
        elif self.bersaglio is not None and self.bersaglio[0] == "altro":
            self.interni = valori.puntatori_interni(self.bersaglio[3])
        # The nodes it is or holds: a local or global of a node type, an
        # array of them; (offset, the name's suffix, node type).
        self.oggetti = [] if self.genere == "rif" else valori.oggetti_interni(simbolo.type)
        # A static local, or a variable at file scope, has one address for
        # the whole run.
        self.statico = None
        # A global's address may be computed (a thread_local's, of the main
        # thread).
        if simbolo.addr_class == gdb.SYMBOL_LOC_STATIC or (globale and not simbolo.needs_frame):
            try:
                self.statico = int(simbolo.value().address)
            except (gdb.error, RuntimeError, TypeError):
                self.statico = None
        dimensione = self.bersaglio[1] if self.bersaglio is not None else self.dimensione
        self.grande = dimensione > valori.massimo
        t = simbolo.type.strip_typedefs()
        self.lunghezza_variabile = t.code == gdb.TYPE_CODE_ARRAY and t.sizeof == 0
        self.senza_codice = False  # a local declared without code: see Valori.visibili
        self.file = None
        # A parameter of a class type may live in the caller's frame, where
        # the caller built it (a std::string, any class with a destructor
        # or a copy constructor of its own, is passed through a hidden
        # pointer): its value is read at each call's own address, read when
        # the call begins, not at the offset from the frame pointer learnt
        # at the first call.
        self.altrove = (self.argomento and not self.oggetti and self.genere == "altro"
                        and t.code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION))


class Cornice:
    """A frame of a traced function, as the trace knows it."""

    __slots__ = ("funzione", "fp", "pc", "riga", "eseguite", "ultima_riga", "ultimo_pc",
                 "riferimenti", "righe_tracciate", "nascosta", "cache", "ritorno",
                 "per_riferimento", "ingresso", "scritte", "byte_scritti", "radici", "testi_vla",
                 "vuote", "nodi_pila", "nodi_nuovi", "rientrati", "testo", "indirizzi")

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
        self.ingresso = None  # key -> bytes at the frame's entry, of its locals (see tenuta)
        self.scritte = set()  # keys of those whose bytes a line has changed since
        # key -> bit mask of the bytes a line has written (bit i: byte i), of
        # a struct or array declared without a value (see Valori.per_membro)
        self.byte_scritti = {}
        self.testi_vla = {}  # key -> text of a variable-length array, read when innermost
        self.vuote = None  # (what they depend on, addresses of the locals with no value)
        self.radici = None  # left out of a step: see Valori.radici_nascoste
        # (address, name) -> the node a local of a node type is, while in scope
        self.nodi_pila = {}
        self.nodi_nuovi = None  # the same, being made anew as the frame is read
        # Keys of the locals of a block entered again (a loop's body) whose
        # declaration's line has not run to its end since.
        self.rientrati = set()
        self.testo = None  # (its variables' objects, line, the JSON text of the frame)
        self.indirizzi = {}  # key -> address of a parameter that lives elsewhere (altrove)


def blocchi_di(f):
    """The blocks of a traced function f, each once: those of its lines'
    addresses and their enclosing blocks, up to the function's own."""
    visti = set()
    for pcs in f.voci_riga.values():
        for pc in pcs:
            blocco = gdb.block_for_pc(pc)
            while blocco is not None and (blocco.start, blocco.end) not in visti:
                visti.add((blocco.start, blocco.end))
                yield blocco
                if blocco.function is not None:
                    break
                blocco = blocco.superblock


class Valori:
    """Reads and formats the variables of the traced frames and globals."""

    def __init__(self, macchina, memoria, mappa):
        self.macchina = macchina
        self.memoria = memoria
        self.mappa = mappa
        self.non_inizializzate = set()  # addresses of the locals with no value yet
        self.foglie_tipi = {}  # type's name -> Valori.foglie of it
        # The frames left out of the step before (see radici_nascoste): (how
        # many, the outermost, the innermost, the stack they span from, to,
        # its bytes, the nodes they reach).
        self.finestra = None
        # A value larger than gdb's max-value-size cannot be made into a
        # gdb.Value (and one of 1 MB brings gdb down): it is shown by type and
        # size, never read.
        massimo = gdb.parameter("max-value-size")
        self.massimo = massimo if isinstance(massimo, int) and 0 < massimo <= 65536 else 65536
        self.globali = []  # Variabile of the "::" frame, in the sources' order
        self.file_globali = None
        self.celle_globali = {}  # address -> ("::", name) of the node pointers in globals
        self.cache_globali = None  # (their bytes, the frame's object, nodes they reach)
        self.intervalli_pc = {}  # pc -> the frame's blocks to read there
        self.celle_pc = {}  # pc -> [(offset, name)] of the node pointers of the frame
        self.tenute_f = {}  # function start -> its locals whose bytes are kept (see tenuta)
        self.errori_scostamenti = {}  # (function start, key) -> why gdb has no address
        self.parametri = set()  # (function start, key) of the functions' parameters
        self.puri = {}  # a type's name -> whether its bytes alone make its text
        self.testi = {}  # (a pure type's name, its bytes) -> its text, for large values
        self.nodi_globali = {}  # (address, name) -> the node a global of a node type is
        self.strutture_globali = {}  # address -> ("::", name) of globals holding node pointers
        self.interni_tipi = {}  # a type's name -> whether it holds node pointers or nodes
        self.blocchi_pc = {}  # pc -> keys of the locals of the block that starts there

    # --- types ----------------------------------------------------------

    def genere_di(self, tipo):
        """(kind, size, struct format) of a type, for reading it from memory."""
        t = tipo.strip_typedefs()
        if t.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            return ("rif", 8, None)
        if t.code == gdb.TYPE_CODE_PTR:
            formato = {4: "<I", 8: "<Q"}.get(t.sizeof)
            genere = "nodo" if e_nodo(t) else "cella" if e_cella(t) else "ptr"
            return (genere, t.sizeof, formato)
        if tipo_di_oggetto(t) is not None:
            return ("oggetto", t.sizeof, None)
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

    def puntatori_interni(self, tipo):
        """The node pointers that a struct or an array holds, its members'
        and elements' included, as (offset, the name's suffix: ".testa",
        "[1]", "[0].succ")."""
        return [(o, nome) for o, nome, _ in self.interni_di(tipo, lambda t: e_nodo(t) or None)]

    def oggetti_interni(self, tipo):
        """The nodes that an object of a type is or holds (itself, when of a
        node type; the elements of an array of them; a struct's members), as
        (offset, the name's suffix, node type)."""
        return self.interni_di(tipo, tipo_di_oggetto)

    def interni_di(self, tipo, foglia, profondita=0):
        """What a value of a type is or holds where foglia, asked of each type
        met, answers other than None: the value itself, the elements of an
        array, a struct's members and bases (a few levels, a few hundred at
        most), as (offset, the name's suffix, foglia's answer). A pointer is
        never walked through."""
        t = tipo.strip_typedefs()
        risposta = foglia(t)
        if risposta is not None:
            return [(0, "", risposta)]
        if profondita >= 4:
            return []
        if t.code == gdb.TYPE_CODE_ARRAY:
            elemento = t.target().strip_typedefs()
            dentro = self.interni_di(elemento, foglia, profondita + 1)
            if not dentro:
                return []
            basso, alto = t.range()
            return [(i * elemento.sizeof + o, "[%d]%s" % (i, nome), r)
                    for i in range(min(alto - basso + 1, 256)) for o, nome, r in dentro][:256]
        if t.code == gdb.TYPE_CODE_STRUCT:
            interni = []
            for campo in t.fields():
                bitpos = getattr(campo, "bitpos", None)  # none for a static member
                if bitpos is None or campo.type is None:
                    continue
                prefisso = "" if campo.is_base_class or not campo.name else "." + campo.name
                interni += [(bitpos // 8 + o, prefisso + nome, r)
                            for o, nome, r in self.interni_di(campo.type, foglia, profondita + 1)]
            return interni[:256]
        return []

    def tiene_nodi(self, v):
        """Whether a variable holds node pointers or nodes: a node pointer, a
        pointer to one, an object of a node type, or a struct or array
        holding them."""
        return v.genere in ("nodo", "cella") or bool(v.interni) or bool(v.oggetti)

    def ha_campi(self, tipo):
        """Whether a value of a type is shown by its members: a struct or an
        array (not itself a node) that holds node pointers or nodes."""
        nome = str(tipo)
        risposta = self.interni_tipi.get(nome)
        if risposta is None:
            t = tipo.strip_typedefs()
            risposta = (t.code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_ARRAY)
                        and tipo_di_oggetto(t) is None
                        and bool(self.puntatori_interni(t) or self.oggetti_interni(t)))
            self.interni_tipi[nome] = risposta
        return risposta

    @staticmethod
    def voci_di(tipo):
        """[(name, type, offset)] of the members (or elements) of a struct
        or array that campi_di shows."""
        t = tipo.strip_typedefs()
        if t.code == gdb.TYPE_CODE_ARRAY:
            elemento = t.target()
            basso, alto = t.range()
            return [("[%d]" % i, elemento, i * elemento.sizeof)
                    for i in range(min(alto - basso + 1, 256))]
        return [(c.name, c.type, c.bitpos // 8) for c, _ in membri_di(t)]

    def foglie(self, tipo, profondita=0):
        """[(path, offset, size, kind)] of the members that campi_di shows
        by a value, at any depth (path: their indices in the nested campi);
        a node inside is left out: its members are its own."""
        risultato = []
        for i, (_, ft, o) in enumerate(self.voci_di(tipo)):
            genere = self.genere_di(ft)[0]
            if genere == "oggetto":
                continue
            if genere not in ("nodo", "cella", "ptr", "int", "bool") and profondita < 4 \
                    and self.ha_campi(ft):
                risultato.extend(((i,) + percorso, o + dentro, dim, g)
                                 for percorso, dentro, dim, g in self.foglie(ft, profondita + 1))
            else:
                risultato.append(((i,), o, ft.sizeof, genere))
        return risultato

    def per_membro(self, v):
        """[(path, offset, size, kind)] of a local's members whose set-ness
        is their own (see foglie), or None: a struct or array shown by its
        members, declared without a value, has a member set once a line
        has written all its bytes."""
        if not v.senza_codice or v.genere != "altro" or not self.ha_campi(v.tipo_gdb):
            return None
        nome = str(v.tipo_gdb)
        r = self.foglie_tipi.get(nome)
        if r is None:
            r = self.foglie_tipi[nome] = self.foglie(v.tipo_gdb)
        return r

    def segna_non_scritti(self, v, oggetto, cornice):
        """Makes the members of a local's object that no line has written
        (see per_membro) not set, as a node's members are."""
        foglie = self.per_membro(v)
        if not foglie or "campi" not in oggetto:
            return
        scritti = cornice.byte_scritti.get(v.chiave, 0)
        for percorso, o, dim, genere in foglie:
            tutti = ((1 << dim) - 1) << o
            if (scritti & tutti) == tutti:
                continue
            record = {"campi": oggetto["campi"]}
            for i in percorso:
                campi = record.get("campi")
                if campi is None or i >= len(campi):
                    break
                record = campi[i]
            else:
                if "illeggibile" not in record:
                    for chiave in ("punta", "cella", "campi"):
                        record.pop(chiave, None)
                    record["valore"] = None
                    self.non_impostata(record, genere)

    def campi_di(self, tipo, dati, base, indirizzi_var, radici, profondita=0):
        """The records of the members (or elements, "[0]", "[1]", ...) of a
        struct or array holding node pointers, in the form of variables: a
        node pointer with punta, a node with its id, a struct of them with
        its own campi; base is its address, None when it has none."""
        campi = []
        for nome, ft, o in self.voci_di(tipo):
            pezzo = dati[o:o + ft.sizeof]
            record = {"nome": nome, "tipo": str(ft), "valore": None}
            genere, _, formato = self.genere_di(ft)
            try:
                if genere in ("nodo", "cella", "ptr", "int", "bool"):
                    self.mostra(record, genere, formato, ft, pezzo, (), indirizzi_var, radici)
                elif genere == "oggetto":
                    record["nodo"] = "?" if base is None else self.memoria.id_di(base + o)
                elif profondita < 4 and self.ha_campi(ft):
                    record["campi"] = self.campi_di(ft, pezzo, None if base is None else base + o,
                                                    indirizzi_var, radici, profondita + 1)
                else:
                    testo, dentro = testo_valore(ft, pezzo)
                    record["valore"] = testo
                    if dentro is not None:
                        record["campi"] = dentro
            except Exception as e:  # noqa: BLE001 - no error of one value ends the run
                self.illeggibile(record, genere, "gdb: %s" % e)
            campi.append(record)
        return campi

    def registra_oggetti(self, v, base, vecchi, nuovi, dove, prefisso, allocato, impostato,
                         cornice=None):
        """The nodes a variable at base is or holds (a local or global of a
        node type, an array of them), made at their first sight. A local's,
        seen first at its frame's entry (nothing of the frame has run), has
        its memory filled with VERGINE, so that its members are not set
        until the program writes them."""
        riempito = False
        if (cornice is not None and cornice.ultima_riga is None and not impostato
                and any((base + o, prefisso + v.nome + nome) not in vecchi
                        for o, nome, _ in v.oggetti)):
            try:
                self.macchina.inferiore.write_memory(base, bytes([VERGINE]) * v.dimensione)
                riempito = True
            except gdb.MemoryError:
                riempito = False
            if riempito and cornice.ingresso is not None and v.chiave in cornice.ingresso:
                cornice.ingresso[v.chiave] = bytes([VERGINE]) * v.dimensione
        for o, nome, tipo in v.oggetti:
            nodo = self.memoria.nodo_variabile(vecchi, base + o, tipo, dove,
                                               prefisso + v.nome + nome, allocato, impostato,
                                               riempito)
            nuovi[(base + o, prefisso + v.nome + nome)] = nodo

    def puntatori_in(self, dati, interni, radici):
        """Adds the node pointers held at the offsets interni of dati."""
        for o, _ in interni:
            parte = dati[o:o + self.macchina.dim_ptr]
            if len(parte) == self.macchina.dim_ptr:
                indirizzo = struct.unpack(self.macchina.fmt_ptr, parte)[0]
                if indirizzo:
                    radici.append(indirizzo)

    # --- formatting -------------------------------------------------------

    def valore_ritornato(self, funzione):
        """The value a function of ritorno_semplice returned, as text."""
        tipo = funzione.simbolo.type.target()
        t = tipo.strip_typedefs()
        if t.code == gdb.TYPE_CODE_VOID:
            return None
        registro = self.macchina.registro(self.macchina.reg_ret)
        try:
            if t.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
                bersaglio = t.target()
                genere, dim, formato = self.genere_di(bersaglio)
                if dim > self.massimo:
                    return None
                dati = bytes(self.macchina.inferiore.read_memory(registro, dim))
                return self.formatta(genere, formato, bersaglio, dati)[0]
            genere, dim, formato = self.genere_di(tipo)
            return self.formatta(genere, formato, tipo, registro.to_bytes(8, "little")[:dim])[0]
        except (gdb.error, RuntimeError, ValueError):
            return None

    def formatta_valore(self, valore):
        tipo = valore.type.strip_typedefs()
        if tipo.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            valore = valore.referenced_value()
            tipo = valore.type.strip_typedefs()
        if tipo.code == gdb.TYPE_CODE_PTR:
            return "0x%x" % int(valore)
        return valore.format_string(raw=True)

    def formatta(self, genere, formato, tipo_gdb, dati):
        """(text, address for a pointer) of a value's bytes; a gdb error
        (a pretty-printer's, say) goes to the caller."""
        if genere in ("nodo", "cella", "ptr"):
            indirizzo = struct.unpack(formato, dati)[0]
            return "0x%x" % indirizzo, indirizzo
        if genere == "int":
            return str(struct.unpack(formato, dati)[0]), None
        if genere == "bool":
            b = dati[0]
            return ("true" if b == 1 else "false" if b == 0 else str(b)), None
        if testo_semplice(tipo_gdb):
            return testo_valore(tipo_gdb, dati)[0], None
        if len(dati) <= 64:
            return testo_gdb(gdb.Value(dati, tipo_gdb)), None
        # A large value (formatting 64 KiB takes gdb a tenth of a second)
        # is formatted again only when its bytes change, if they alone make
        # its text (no pointer inside, whose target could change instead).
        nome = str(tipo_gdb)
        puro = self.puri.get(nome)
        if puro is None:
            puro = self.puri[nome] = e_puro(tipo_gdb)
        if not puro:
            return testo_gdb(gdb.Value(dati, tipo_gdb)), None
        chiave = (nome, dati)
        testo = self.testi.get(chiave)
        if testo is None:
            if len(self.testi) >= 64:
                self.testi.clear()
            testo = self.testi[chiave] = testo_gdb(gdb.Value(dati, tipo_gdb))
        return testo, None

    def mostra(self, oggetto, genere, formato, tipo, dati, interni, indirizzi_var, radici,
               rif=False, base=None, campi=True):
        """Fills a variable's object from its bytes: its value, the node it
        points at, what it refers to (rif, for a reference), the cell it
        points at; the node it is, at base (a variable of a node type); its
        members (a struct or array holding node pointers, but for a
        reference whose target is named, campi False); and adds the nodes it
        holds to radici."""
        if genere == "oggetto" or (genere == "altro" and self.ha_campi(tipo)):
            oggetto["valore"] = None
            if rif is not False:
                oggetto["rif"] = rif
            if genere == "oggetto":
                oggetto["nodo"] = "?" if base is None else self.memoria.id_di(base)
            elif campi:
                oggetto["campi"] = self.campi_di(tipo, dati, base, indirizzi_var, radici)
            if interni:
                self.puntatori_in(dati, interni, radici)
            return
        testo, indirizzo = self.formatta(genere, formato, tipo, dati)
        oggetto["valore"] = testo
        if genere == "nodo":
            oggetto["punta"] = self.memoria.id_di(indirizzo, False)
            if indirizzo:
                radici.append(indirizzo)
        if rif is not False:
            oggetto["rif"] = rif
        if genere == "cella":
            oggetto["cella"] = self.descrivi_cella(indirizzo, indirizzi_var)
        if interni:
            self.puntatori_in(dati, interni, radici)

    @staticmethod
    def non_impostata(oggetto, genere, rif=False):
        """A variable with no value (yet): a node pointer points at "?",
        a pointer to a cell at the cell "?"."""
        if genere == "nodo":
            oggetto["punta"] = "?"
        if rif is not False:
            oggetto["rif"] = rif
        if genere == "cella":
            oggetto["cella"] = "?"

    def illeggibile(self, oggetto, genere, perche, rif=False):
        oggetto["valore"] = None
        for chiave in ("punta", "rif", "cella", "nodo", "campi"):
            oggetto.pop(chiave, None)
        self.non_impostata(oggetto, genere, rif)
        oggetto["illeggibile"] = perche

    @staticmethod
    def troppo_grande(dimensione):
        return "%d bytes, too large to show" % dimensione

    # --- frames ---------------------------------------------------------

    def visibili(self, funzione, pc):
        """The variables in scope at pc, parameters first, then by line; a
        static local of the learner's that holds node pointers is in the
        "::" frame instead."""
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
        v = []
        for s in argomenti + locali:
            try:
                var = Variabile(self, s)
            except (gdb.error, RuntimeError, ValueError):
                continue  # a type gdb cannot size (a variable-length array's)
            if var.statico is not None and not funzione.libreria and self.tiene_nodi(var):
                continue
            # A local whose declaration's line has no code (NodoLista* lista;
            # int x;) has no value until a line writes it.
            if var.argomento:
                self.parametri.add((funzione.inizio, var.chiave))
            var.senza_codice = (not var.argomento and var.statico is None and not var.grande
                                and var.genere != "rif" and var.riga not in funzione.voci_riga)
            v.append(var)
        funzione.visibili[pc] = v
        return v

    def impara_scostamenti(self, cornice, frame):
        """Offsets from the frame pointer of every local of the function."""
        f = cornice.funzione
        if f.scostamenti is None:
            f.scostamenti = {}
        pcs = [pc for pc, (g, _) in self.mappa.pc_righe.items() if g is f]
        for pc in pcs + [f.dopo_prologo]:
            for var in self.visibili(f, pc):
                if (var.chiave in f.scostamenti or var.genere == "rif"
                        or var.statico is not None):
                    continue
                try:
                    valore = frame.read_var(var.simbolo)
                    indirizzo = valore.address
                    f.scostamenti[var.chiave] = (None if indirizzo is None
                                                 else int(indirizzo) - cornice.fp)
                    if indirizzo is None:
                        self.errori_scostamenti[(f.inizio, var.chiave)] = "gdb: no address"
                except (gdb.error, ValueError, RuntimeError) as e:
                    f.scostamenti[var.chiave] = None
                    self.errori_scostamenti[(f.inizio, var.chiave)] = "gdb: %s" % e

    def intervalli(self, f, pc, vars_):
        """The blocks of the frame's memory that hold its locals at pc, as
        (start, end) offsets: nearby variables in one block, a large one
        (shown by its size) in none."""
        r = self.intervalli_pc.get(pc)
        if r is not None:
            return r
        scost = f.scostamenti or {}
        pezzi = sorted((scost[v.chiave], scost[v.chiave] + v.dimensione) for v in vars_
                       if v.genere != "rif" and v.statico is None and not v.grande
                       and scost.get(v.chiave) is not None)
        uniti = []
        for a, b in pezzi:
            if uniti and a <= uniti[-1][1] + VICINE:
                uniti[-1][1] = max(uniti[-1][1], b)
            else:
                uniti.append([a, b])
        r = [(a, b) for a, b in uniti]
        self.intervalli_pc[pc] = r
        return r

    def leggi_blocchi(self, fp, intervalli):
        """[(start, end, bytes or None where memory cannot be read)]."""
        mem = self.macchina.inferiore.read_memory
        blocchi = []
        for a, b in intervalli:
            try:
                blocchi.append((a, b, bytes(mem(fp + a, b - a))))
            except gdb.MemoryError:
                blocchi.append((a, b, None))
        return blocchi

    @staticmethod
    def da_blocchi(blocchi, o, dimensione):
        for a, b, dati in blocchi:
            if a <= o and o + dimensione <= b:
                return None if dati is None else dati[o - a:o - a + dimensione]
        return None

    @staticmethod
    def tenuta(v):
        """Whether a local's bytes are kept at its frame's entry: one that
        has memory of its own in the frame, and may have none at a step."""
        return (not v.argomento and v.statico is None and not v.grande
                and v.genere != "rif")

    def ingresso(self, cornice):
        """Keeps, at a frame's entry, the bytes of its locals: a line has
        written one once they differ."""
        f = cornice.funzione
        vars_ = self.tenute_f.get(f.inizio)
        if vars_ is None:
            visti = {}
            for lista in f.visibili.values():
                for v in lista:
                    if self.tenuta(v) and (f.scostamenti or {}).get(v.chiave) is not None:
                        visti.setdefault(v.chiave, v)
            vars_ = list(visti.values())
            self.tenute_f[f.inizio] = vars_
        if not vars_:
            return
        cornice.ingresso = self.leggi_locali(cornice, vars_)

    def leggi_locali(self, cornice, vars_):
        """key -> bytes of some locals of a frame (one read when they are
        close together); a local whose memory cannot be read is left out."""
        scost = cornice.funzione.scostamenti
        posti = [(scost[v.chiave], v) for v in vars_]
        basso = min(o for o, _ in posti)
        alto = max(o + v.dimensione for o, v in posti)
        mem = self.macchina.inferiore.read_memory
        letti = {}
        if alto - basso <= 4096:
            try:
                dati = bytes(mem(cornice.fp + basso, alto - basso))
            except gdb.MemoryError:
                return letti
            for o, v in posti:
                letti[v.chiave] = dati[o - basso:o - basso + v.dimensione]
            return letti
        for o, v in posti:
            try:
                letti[v.chiave] = bytes(mem(cornice.fp + o, v.dimensione))
            except gdb.MemoryError:
                pass
        return letti

    def aggiorna_scritte(self, cornice, vars_):
        """Marks the locals that a line has written since the frame's entry
        (their bytes changed), and the members of a struct's or array's
        that changed (see per_membro), until all of them are written."""
        ingresso = cornice.ingresso
        pendenti = [v for v in vars_ if v.chiave in ingresso
                    and (v.chiave not in cornice.scritte or self.membri_pendenti(v, cornice))]
        if not pendenti:
            return
        per_chiave = {v.chiave: v for v in pendenti}
        for chiave, dati in self.leggi_locali(cornice, pendenti).items():
            prima = ingresso[chiave]
            if dati != prima:
                cornice.scritte.add(chiave)
                # A member is written once any of its bytes changed.
                maschera = cornice.byte_scritti.get(chiave, 0)
                for _, o, d, _ in self.per_membro(per_chiave[chiave]) or ():
                    if dati[o:o + d] != prima[o:o + d]:
                        maschera |= ((1 << d) - 1) << o
                cornice.byte_scritti[chiave] = maschera

    def membri_pendenti(self, v, cornice):
        """Whether a local has members no line has written yet (see
        per_membro)."""
        foglie = self.per_membro(v)
        if not foglie:
            return False
        scritti = cornice.byte_scritti.get(v.chiave, 0)
        return any((scritti >> o) & ((1 << d) - 1) != (1 << d) - 1 for _, o, d, _ in foglie)

    def scrittura_in_pila(self, pila, indirizzo, larghezza):
        """A write of larghezza bytes through a pointer at indirizzo, about to
        run: a local of a frame of pila in scope there that it reaches is
        written by a line, even when its bytes stay as they were (a null
        written over a stack that held zeros)."""
        for c in reversed(pila):  # innermost first: the lowest frame pointer
            if c.fp is not None and indirizzo < c.fp:
                break
        else:
            return  # above every frame's locals: no local of theirs
        if not c.ingresso:
            return
        scost = c.funzione.scostamenti or {}
        for v in self.visibili(c.funzione, c.pc):
            if v.chiave not in c.ingresso or (v.chiave in c.scritte
                                              and not self.membri_pendenti(v, c)):
                continue
            inizio = c.fp + scost[v.chiave]
            if inizio < indirizzo + larghezza and indirizzo < inizio + v.dimensione:
                c.scritte.add(v.chiave)
                if self.per_membro(v):
                    da = max(indirizzo, inizio) - inizio
                    a = min(indirizzo + larghezza, inizio + v.dimensione) - inizio
                    c.byte_scritti[v.chiave] = (c.byte_scritti.get(v.chiave, 0)
                                                | ((1 << (a - da)) - 1) << da)

    def rientra(self, cornice, pc):
        """A frame is at pc, where a block starts (a loop's body, entered
        again at each turn): its locals have no value until their
        declarations run again, and are no longer "left pointing" anywhere."""
        chiavi = self.blocchi_pc.get(pc)
        if chiavi is None:
            chiavi = frozenset()
            blocco = gdb.block_for_pc(pc)
            if blocco is not None and blocco.function is None and blocco.start == pc:
                chiavi = frozenset((s.name, s.line, str(s.type)) for s in blocco
                                   if s.is_variable and s.addr_class != gdb.SYMBOL_LOC_STATIC)
            self.blocchi_pc[pc] = chiavi
        if not chiavi or cornice.ultima_riga is None:
            return
        cornice.rientrati |= chiavi
        cornice.per_riferimento -= chiavi
        cornice.scritte -= chiavi
        for chiave in chiavi:
            cornice.byte_scritti.pop(chiave, None)
        if cornice.ingresso:
            # One declared without code is set again once its bytes change.
            vars_ = [v for v in self.visibili(cornice.funzione, pc)
                     if v.chiave in chiavi and v.chiave in cornice.ingresso]
            if vars_:
                cornice.ingresso.update(self.leggi_locali(cornice, vars_))

    def riga_finita(self, cornice, riga):
        """A frame has run a line to its end: a reference declared on it (not
        a parameter) is bound again (a loop's body runs its declaration at
        every turn), and is read anew."""
        if cornice.rientrati:
            cornice.rientrati = {k for k in cornice.rientrati if k[1] != riga}
        if cornice.riferimenti:
            inizio = cornice.funzione.inizio
            for chiave in [k for k in cornice.riferimenti
                           if k[1] == riga and (inizio, k) not in self.parametri]:
                del cornice.riferimenti[chiave]

    def variabili(self, cornice, cima, indirizzi_var, radici):
        """The frame's variables, as JSON objects. A frame whose memory, and
        whose references' targets, read the same as at the step before, and
        with the same nodes allocated, gives the same objects again."""
        f = cornice.funzione
        vars_ = self.visibili(f, cornice.pc)
        blocchi = self.leggi_blocchi(cornice.fp, self.intervalli(f, cornice.pc, vars_))
        chiave = None if cima else self.chiave_cornice(cornice, vars_, blocchi)
        if chiave is not None and cornice.cache is not None and cornice.cache[0] == chiave:
            radici.extend(cornice.cache[2])
            return cornice.cache[1]
        mie = []
        cornice.nodi_nuovi = {}
        risultato = self.leggi_variabili(cornice, cima, vars_, blocchi, indirizzi_var, mie)
        cornice.nodi_pila, cornice.nodi_nuovi = cornice.nodi_nuovi, None
        radici.extend(mie)
        cornice.cache = None if chiave is None else (chiave, risultato, mie)
        return risultato

    def chiave_cornice(self, cornice, vars_, blocchi):
        """What an outer frame's variables depend on, or None to read them."""
        mem = self.macchina.inferiore.read_memory
        parti = [self.memoria.versione_nodi, cornice.pc, frozenset(cornice.eseguite),
                 frozenset(cornice.per_riferimento), len(cornice.scritte),
                 frozenset(cornice.rientrati), frozenset(cornice.byte_scritti.items())]
        for _, _, dati in blocchi:
            if dati is None:
                return None
            parti.append(dati)
        for v in vars_:
            try:
                if v.grande:
                    continue
                if v.genere == "rif":
                    rif = cornice.riferimenti.get(v.chiave)
                    if rif is None:
                        return None
                    parti.append(bytes(mem(rif, v.bersaglio[1])))
                elif v.statico is not None:
                    parti.append(bytes(mem(v.statico, v.dimensione)))
                elif v.altrove:
                    indirizzo = cornice.indirizzi.get(v.chiave)
                    if indirizzo is None:
                        return None
                    parti.append(bytes(mem(indirizzo, v.dimensione)))
            except gdb.MemoryError:
                return None
        return tuple(parti)

    def leggi_variabili(self, cornice, cima, vars_, blocchi, indirizzi_var, radici):
        risultato = []
        for v in vars_:
            oggetto = {"nome": v.nome, "tipo": v.tipo, "valore": None}
            try:
                self.leggi_variabile(v, oggetto, cornice, cima, blocchi, indirizzi_var, radici)
            except Exception as e:  # noqa: BLE001 - no error of one value ends the run
                self.illeggibile(oggetto, v.genere, "gdb: %s" % e)
            risultato.append(oggetto)
        return risultato

    def leggi_variabile(self, v, oggetto, cornice, cima, blocchi, indirizzi_var, radici):
        """Fills one variable's object, in a frame."""
        mem = self.macchina.inferiore.read_memory
        if v.genere == "rif":
            genere, dim, formato, tipo_b = v.bersaglio
            impostata = self.inizializzata(v, cornice)
            rif = cornice.riferimenti.get(v.chiave)
            if rif is None and impostata and cima:
                try:
                    rif = int(gdb.newest_frame().read_var(v.simbolo).referenced_value()
                              .address)
                    cornice.riferimenti[v.chiave] = rif
                except (gdb.error, RuntimeError, TypeError):
                    rif = None
            if rif is None or not impostata:
                self.non_impostata(oggetto, genere)
                return
            if genere == "oggetto":
                # A reference to a node: the node it is.
                oggetto["nodo"] = self.memoria.id_di(rif)
                return
            struttura = genere == "altro" and self.ha_campi(tipo_b)
            if struttura:
                descrizione = indirizzi_var.struttura(rif)
                if descrizione is not None:
                    descrizione = {"funzione": descrizione[0], "nome": descrizione[1]}
            else:
                descrizione = self.descrivi_rif(rif, indirizzi_var)
            if rif in self.non_inizializzate:
                # It refers to a local that has no value yet.
                self.non_impostata(oggetto, genere, descrizione)
                return
            if v.grande:
                self.illeggibile(oggetto, genere, self.troppo_grande(dim), descrizione)
                return
            try:
                dati = bytes(mem(rif, dim))
            except gdb.MemoryError:
                self.illeggibile(oggetto, genere, "cannot read memory at 0x%x" % rif,
                                 descrizione)
                return
            self.mostra(oggetto, genere, formato, tipo_b, dati, v.interni, indirizzi_var, radici,
                        False if struttura and descrizione is None else descrizione, base=rif,
                        campi=descrizione is None)
            return
        if v.grande:
            self.illeggibile(oggetto, v.genere, self.troppo_grande(v.dimensione))
            return
        indirizzo = v.statico
        if v.altrove:
            indirizzo = cornice.indirizzi.get(v.chiave)
            if indirizzo is None and cima:
                indirizzo = int(gdb.newest_frame().read_var(v.simbolo).address)
                cornice.indirizzi[v.chiave] = indirizzo
            if indirizzo is None:
                self.non_impostata(oggetto, v.genere)
                return
        if indirizzo is not None:
            try:
                dati = bytes(mem(indirizzo, v.dimensione))
            except gdb.MemoryError:
                self.illeggibile(oggetto, v.genere, "cannot read memory at 0x%x" % indirizzo)
                return
            self.mostra(oggetto, v.genere, v.formato, v.tipo_gdb, dati, v.interni, indirizzi_var,
                        radici, base=indirizzo)
            return
        if v.lunghezza_variabile:
            self.leggi_vla(v, oggetto, cornice, cima)
            return
        f = cornice.funzione
        o = (f.scostamenti or {}).get(v.chiave)
        if o is None:
            perche = self.errori_scostamenti.get((f.inizio, v.chiave))
            if perche is None:
                self.non_impostata(oggetto, v.genere)
            else:
                self.illeggibile(oggetto, v.genere, perche)
            return
        impostata = self.inizializzata(v, cornice)
        if v.oggetti:
            self.registra_oggetti(v, cornice.fp + o, cornice.nodi_pila, cornice.nodi_nuovi, "pila",
                                  "", {"file": f.file, "riga": v.riga}, impostata, cornice)
        if not impostata:
            self.non_impostata(oggetto, v.genere)
            if v.genere == "oggetto":
                oggetto["nodo"] = self.memoria.id_di(cornice.fp + o)
            return
        dati = self.da_blocchi(blocchi, o, v.dimensione)
        if dati is None:
            self.illeggibile(oggetto, v.genere, "cannot read memory at 0x%x" % (cornice.fp + o))
            return
        self.mostra(oggetto, v.genere, v.formato, v.tipo_gdb, dati, v.interni, indirizzi_var,
                    radici, base=cornice.fp + o)
        if cornice.ingresso is not None and v.chiave in cornice.ingresso:
            self.segna_non_scritti(v, oggetto, cornice)

    def leggi_vla(self, v, oggetto, cornice, cima):
        """A variable-length array (int a[n]), whose size only gdb knows at
        each frame: read through gdb in the innermost frame; an outer frame,
        which has not run since, shows what it had then."""
        if not self.inizializzata(v, cornice):
            return
        if cima:
            valore = gdb.newest_frame().read_var(v.simbolo)
            if valore.type.sizeof > self.massimo:
                cornice.testi_vla[v.chiave] = (None, self.troppo_grande(valore.type.sizeof))
            else:
                cornice.testi_vla[v.chiave] = (valore.format_string(), None)
        testo, perche = cornice.testi_vla.get(v.chiave, (None, None))
        if perche is not None:
            self.illeggibile(oggetto, v.genere, perche)
        else:
            oggetto["valore"] = testo

    def inizializzata(self, v, cornice):
        """Whether a variable has been given a value: a parameter, a static
        or a global always; a local declared without code once a line has
        written it (its bytes differ from the frame's entry, or a write
        through a pointer reached it: see scrittura_in_pila); another local
        once the frame has run its declaration's line to the end (or come
        back to it, as a loop does), or, while that line still runs (a call
        on it, a loop's head), once the line has written it; either once a
        call that had it by reference is back."""
        if v.argomento or v.statico is not None:
            return True
        if v.chiave in cornice.rientrati and not v.senza_codice:
            return self.scritta_dalla_riga(v, cornice)
        if v.chiave in cornice.per_riferimento:
            return True
        if v.senza_codice and cornice.ingresso is not None and v.chiave in cornice.ingresso:
            return v.chiave in cornice.scritte
        if not cornice.righe_tracciate:
            return v.riga < cornice.riga
        if v.riga in cornice.eseguite:
            return True
        if v.riga in cornice.funzione.voci_riga:
            # Its line has code, which has not yet run to its end.
            return self.scritta_dalla_riga(v, cornice)
        return any(r > v.riga for r in cornice.eseguite)

    @staticmethod
    def scritta_dalla_riga(v, cornice):
        """Whether the line of a local's declaration, where the frame is,
        has written it (its bytes differ from the frame's entry, or from
        the block's entry again): `for (int i = 1; ...) f(i);` sets i before
        the line ends, `Nodo* n = crea(1);` sets n only after crea's call."""
        return v.riga == cornice.riga and v.chiave in cornice.scritte

    def descrivi_rif(self, indirizzo, indirizzi_var):
        """What is at an address that a reference or a pointer to a cell
        holds: a frame's variable (or a node pointer in one), a global, a
        node's link ({"nodo", "campo"}); None for anything else."""
        chi = indirizzi_var.get(indirizzo)
        if chi is not None:
            return {"funzione": chi[0], "nome": chi[1]}
        return self.memoria.cella_di(indirizzo)

    def descrivi_cella(self, indirizzo, indirizzi_var):
        """The cella of a NodoLista**: null for nullptr, "?" for no cell."""
        if indirizzo is None:
            return "?"
        if indirizzo == 0:
            return None
        return self.descrivi_rif(indirizzo, indirizzi_var) or "?"

    def celle(self, f, pc, vars_):
        """([(offset, name)] of the node pointers of a frame's locals at pc,
        those inside structs and arrays too (c.testa, teste[1]); [(offset,
        name)] of its structs and arrays that hold them)."""
        r = self.celle_pc.get(pc)
        if r is not None:
            return r
        scost = f.scostamenti or {}
        r = ([], [])
        for v in vars_:
            o = scost.get(v.chiave)
            if o is None or v.statico is not None or v.genere == "rif":
                continue
            if v.genere == "nodo":
                r[0].append((o, v.nome))
            for dentro, nome in v.interni:
                r[0].append((o + dentro, v.nome + nome))
            if v.genere == "altro" and self.ha_campi(v.tipo_gdb):
                r[1].append((o, v.nome))
        self.celle_pc[pc] = r
        return r

    def indirizzi_variabili(self, pila, radice_sessione, nascoste=()):
        """address -> (function, name) of every node pointer of the frames
        pila and globals (an IndirizziPila); and, in self.non_inizializzate,
        the addresses of the locals that have no value yet, for a reference
        to one to show none either. The frames nascoste, which the step
        leaves out, are looked into only for an address on their part of the
        stack."""
        indirizzi = IndirizziPila(self, nascoste, dict(self.celle_globali),
                                  dict(self.strutture_globali))
        for c in pila:
            self.indirizzi_cornice(c, indirizzi.mappa, indirizzi.vuote, indirizzi.strutture)
        if radice_sessione is not None:
            indirizzi.mappa[radice_sessione] = ("ListaShell", "lista")
        self.non_inizializzate = indirizzi.non_inizializzate
        return indirizzi

    def indirizzi_cornice(self, c, mappa, vuote, strutture):
        """Adds a frame's node pointers to mappa, its locals with no value to
        vuote, its structs and arrays holding node pointers to strutture."""
        f = c.funzione
        vars_ = self.visibili(f, c.pc)
        celle, insiemi = self.celle(f, c.pc, vars_)
        for o, nome in celle:
            mappa[c.fp + o] = (f.nome, nome)
        for o, nome in insiemi:
            strutture[c.fp + o] = (f.nome, nome)
        if c.ingresso is not None:
            self.aggiorna_scritte(c, vars_)
        # Which locals have no value changes only with what inizializzata reads.
        chiave = (c.pc, c.riga, len(c.eseguite), len(c.scritte), len(c.per_riferimento),
                  len(c.rientrati))
        if c.vuote is None or c.vuote[0] != chiave:
            scost = f.scostamenti or {}
            c.vuote = (chiave, [c.fp + scost[v.chiave] for v in vars_
                                if v.genere != "rif" and v.statico is None
                                and scost.get(v.chiave) is not None
                                and not self.inizializzata(v, c)])
        vuote.update(c.vuote[1])

    def radici_nascoste(self, cornici, radici):
        """Adds the nodes that the node pointers of frames left out of a
        step reach (their locals, and the pointers a struct or an array of
        theirs holds; not what their references refer to), without
        formatting anything. cornici, innermost first, are read as one
        block of the stack; when it reads as at the step before, and the
        frames are those of the step before (or more of them, a call deeper),
        the nodes found then are given again."""
        finestra = self.finestra
        voci = []
        basso = alto = None
        nuove = len(cornici)  # how many of the innermost are not in finestra
        # A frame of the stack that has not been the innermost since (it
        # would have left out the frames inside it) has not run.
        if (finestra is not None and len(cornici) >= finestra[0]
                and cornici[-1] is finestra[1]
                and cornici[len(cornici) - finestra[0]] is finestra[2]
                and finestra[2].radici is not None
                and finestra[2].radici[0] == self.chiave_radici(finestra[2])):
            nuove = len(cornici) - finestra[0]
        for c in cornici[:nuove]:
            chiave = self.chiave_radici(c)
            if c.radici is None or c.radici[0] != chiave:
                c.radici = [chiave, self.parti_radici(c), None, ()]
            parti = c.radici[1]
            if parti:
                voci.append(c)
                da = c.fp + parti[0]
                basso = da if basso is None or da < basso else basso
                a = c.fp + parti[1]
                alto = a if alto is None or a > alto else alto
        if nuove < len(cornici) and finestra[3] is not None:
            basso = finestra[3] if basso is None else min(basso, finestra[3])
            alto = finestra[4] if alto is None else max(alto, finestra[4])
        if basso is None:
            self.finestra = (len(cornici), cornici[-1], cornici[0], None, None, b"", [])
            return
        mem = self.macchina.inferiore.read_memory
        blocco = None
        if alto - basso <= 1 << 22:
            try:
                blocco = bytes(mem(basso, alto - basso))
            except gdb.MemoryError:
                blocco = None
        vecchie = []
        if nuove < len(cornici):
            # The frames of the step before: the same nodes, if their stack is unchanged.
            if (blocco is not None and finestra[3] is not None and alto == finestra[4]
                    and blocco[finestra[3] - basso:] == finestra[5]):
                vecchie = finestra[6]
            else:
                return self.rileggi(cornici, radici)
        mie = []
        for c in voci:
            mie.extend(self.radici_cornice(c, blocco, basso))
        mie.extend(vecchie)
        self.finestra = (len(cornici), cornici[-1], cornici[0], basso, alto,
                         b"" if blocco is None else blocco, mie)
        if blocco is None:
            self.finestra = None
        radici.extend(mie)

    @staticmethod
    def chiave_radici(c):
        """What decides which of a frame's locals count (see parti_radici)."""
        return (c.pc, len(c.eseguite), len(c.per_riferimento), len(c.scritte),
                len(c.rientrati))

    def rileggi(self, cornici, radici):
        """radici_nascoste with nothing kept from the step before."""
        self.finestra = None
        for c in cornici:
            c.radici = None
        self.radici_nascoste(cornici, radici)

    def radici_cornice(self, c, blocco, basso):
        """The nodes a frame left out reaches, from blocco (read at basso),
        or read on its own; the same as its last time when its bytes are."""
        cache = c.radici
        da, a, posti = cache[1]
        if blocco is not None:
            dati = blocco[c.fp + da - basso:c.fp + a - basso]
        else:
            try:
                dati = bytes(self.macchina.inferiore.read_memory(c.fp + da, a - da))
            except gdb.MemoryError:
                return ()
        if dati != cache[2]:
            mie = []
            for o, v in posti:
                pezzo = dati[o - da:o - da + v.dimensione]
                if v.genere == "nodo":
                    puntato = struct.unpack(v.formato, pezzo)[0]
                    if puntato:
                        mie.append(puntato)
                else:
                    self.puntatori_in(pezzo, v.interni, mie)
            cache[2], cache[3] = dati, mie
        return cache[3]

    def parti_radici(self, c):
        """(lowest offset, highest, [(offset, Variabile)]) of a frame's
        locals that have a value and hold node pointers; None when none."""
        scost = c.funzione.scostamenti or {}
        posti = []
        for v in self.visibili(c.funzione, c.pc):
            if v.genere == "rif" or v.statico is not None or (
                    v.genere != "nodo" and not v.interni):
                continue
            o = scost.get(v.chiave)
            if o is not None and self.inizializzata(v, c):
                posti.append((o, v))
        if not posti:
            return None
        return (min(o for o, _ in posti), max(o + v.dimensione for o, v in posti), posti)

    # --- globals --------------------------------------------------------

    def prepara_globali(self):
        """Finds the "::" frame's variables: the learner's variables at file
        or namespace scope, and static locals (named FUNCTION::NAME), that
        hold node pointers."""
        file_di = {}  # a symtab's file name -> the file as the trace names it
        for f in self.mappa.funzioni:
            if f.simbolo.symtab is not None:
                file_di.setdefault(f.simbolo.symtab.filename, f.file)
        trovate = {}
        for simbolo in self.mappa.variabili_globali:
            file = file_di.get(simbolo.symtab.filename, simbolo.symtab.filename)
            self.aggiungi_globale(trovate, simbolo, simbolo.name, file)
        for f in self.mappa.funzioni:
            if not f.libreria:
                for simbolo in self.statici_di(f):
                    self.aggiungi_globale(trovate, simbolo, f.nome + "::" + simbolo.name, f.file)
        ordine = {file: i for i, file in enumerate(self.mappa.sorgenti)}
        self.globali = sorted(trovate.values(),
                              key=lambda v: (ordine.get(v.file, len(ordine)), v.riga, v.nome))
        if self.globali:
            self.file_globali = self.globali[0].file
        for v in self.globali:
            if v.genere == "nodo":
                self.celle_globali[v.statico] = ("::", v.nome)
            for o, nome in v.interni:
                self.celle_globali[v.statico + o] = ("::", v.nome + nome)
            if v.genere == "altro" and self.ha_campi(v.tipo_gdb):
                self.strutture_globali[v.statico] = ("::", v.nome)

    def aggiungi_globale(self, trovate, simbolo, nome, file):
        try:
            v = Variabile(self, simbolo, nome, globale=True)
        except (gdb.error, RuntimeError, ValueError):
            return
        if v.statico is None or not self.tiene_nodi(v) or v.statico in trovate:
            return
        v.file = file
        trovate[v.statico] = v

    def simboli(self):
        """The symbols whose types may lead to node types, as (the
        learner's, the library's): the learner's globals, then the functions
        of the traced files, in the sources' order, with their parameters
        and locals."""
        ordine = {file: i for i, file in enumerate(self.mappa.sorgenti)}
        propri = list(self.mappa.variabili_globali)
        della_libreria = []
        for f in sorted(self.mappa.funzioni,
                        key=lambda f: (f.libreria, ordine.get(f.file, 0), f.riga)):
            simboli = della_libreria if f.libreria else propri
            simboli.append(f.simbolo)
            for blocco in blocchi_di(f):
                simboli.extend(s for s in blocco if s.is_variable or s.is_argument)
        return propri, della_libreria

    def statici_di(self, f):
        """The static locals of a function, in all its blocks."""
        simboli = {}
        for blocco in blocchi_di(f):
            for s in blocco:
                if s.is_variable and s.addr_class == gdb.SYMBOL_LOC_STATIC:
                    simboli.setdefault((s.name, s.line), s)
        return list(simboli.values())

    def cornice_globali(self, indirizzi_var, radici):
        """The "::" frame, or None when the learner's code has no globals
        holding node pointers; the nodes they reach are added to radici."""
        if not self.globali:
            return None
        mem = self.macchina.inferiore.read_memory
        letti = []
        for v in self.globali:
            dati = None
            if not v.grande:
                try:
                    dati = bytes(mem(v.statico, v.dimensione))
                except gdb.MemoryError:
                    dati = None
            letti.append(dati)
        # A pointer to a cell may name a frame's variable: read again each step.
        chiave = (self.memoria.versione_nodi, tuple(letti))
        cache = self.cache_globali
        if cache is not None and cache[0] == chiave:
            radici.extend(cache[2])
            return cache[1]
        mie = []
        variabili = []
        celle = False
        for v in self.globali:
            if v.oggetti:
                self.registra_oggetti(v, v.statico, self.nodi_globali, self.nodi_globali,
                                      "globale", "" if "::" in v.nome else "::",
                                      {"file": v.file, "riga": v.riga}, True)
        for v, dati in zip(self.globali, letti):
            oggetto = {"nome": v.nome, "tipo": v.tipo, "valore": None}
            try:
                if v.grande:
                    self.illeggibile(oggetto, v.genere, self.troppo_grande(v.dimensione))
                elif dati is None:
                    self.illeggibile(oggetto, v.genere,
                                     "cannot read memory at 0x%x" % v.statico)
                else:
                    self.mostra(oggetto, v.genere, v.formato, v.tipo_gdb, dati, v.interni,
                                indirizzi_var, mie, base=v.statico)
                    celle = celle or v.genere == "cella"
            except Exception as e:  # noqa: BLE001 - no error of one value ends the run
                self.illeggibile(oggetto, v.genere, "gdb: %s" % e)
            variabili.append(oggetto)
        cornice = {"funzione": "::", "file": self.file_globali, "riga": None,
                   "variabili": variabili}
        self.cache_globali = None if celle else (chiave, cornice, mie)
        radici.extend(mie)
        return cornice


class IndirizziPila:
    """The node pointers of a step's frames by address (see
    Valori.indirizzi_variabili): those of the frames written at once, those
    of the frames left out only when an address near them is asked for."""

    VICINO = 1 << 16  # how far from a frame pointer its variables may lie

    def __init__(self, valori, nascoste, mappa, strutture):
        self.valori = valori
        self.mappa = mappa
        self.strutture = strutture  # address -> (function, name) of structs holding node pointers
        self.vuote = set()
        self.nascoste = nascoste
        self.lette = not nascoste
        if nascoste:  # innermost first: the frame pointers grow
            fps = (nascoste[0].fp, nascoste[-1].fp)
            self.basso = min(fps) - self.VICINO
            self.alto = max(fps) + self.VICINO
        self.non_inizializzate = _NonInizializzate(self)

    def leggi_nascoste(self, indirizzo):
        if not self.lette and self.basso <= indirizzo < self.alto:
            self.lette = True
            for c in self.nascoste:
                self.valori.indirizzi_cornice(c, self.mappa, self.vuote, self.strutture)

    def get(self, indirizzo, altrimenti=None):
        chi = self.mappa.get(indirizzo)
        if chi is None and not self.lette:
            self.leggi_nascoste(indirizzo)
            chi = self.mappa.get(indirizzo)
        return altrimenti if chi is None else chi

    def __contains__(self, indirizzo):
        return self.get(indirizzo) is not None

    def struttura(self, indirizzo):
        """(function, name) of the struct or array variable at an address, or None."""
        chi = self.strutture.get(indirizzo)
        if chi is None and not self.lette:
            self.leggi_nascoste(indirizzo)
            chi = self.strutture.get(indirizzo)
        return chi


class _NonInizializzate:
    """`indirizzo in` it: whether the local at indirizzo has no value yet."""

    def __init__(self, indirizzi):
        self.indirizzi = indirizzi

    def __contains__(self, indirizzo):
        # A node pointer of a frame written, or a global, is in mappa before
        # the frames left out are read, and whether it has a value is known:
        # a reference to the outermost frame's list costs no reading of them.
        indirizzi = self.indirizzi
        if (indirizzo not in indirizzi.vuote and not indirizzi.lette
                and indirizzo not in indirizzi.mappa):
            indirizzi.leggi_nascoste(indirizzo)
        return indirizzo in indirizzi.vuote
