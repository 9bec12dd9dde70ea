# The nodes of the traced program, for the gdb side of ListaTraccia, as plain
# records: which exist (made by new, or locals and globals of a node type),
# their ids, which are reachable, and what a step writes of them. It imports
# no gdb: traccia_memoria reads the memory and hands over each node's
# members (campi) and the addresses its links hold; this module keeps the
# books. See doc/traccia.md for the records.
#
# Nodes change in place: a step writes only the nodes whose record differs
# from the step before's (the first step, all of them), and the ids of the
# nodes that stopped existing (a local whose frame ended) as "rimossi".
#
# A step costs what it changed, not the number of nodes: while every node is
# reached, each keeps what reaches it (a root, or the node whose link holds
# it), and a step looks again only at the nodes whose members, existence or
# support it changed; every other node is reached as it was, and its record
# is as it was. When that cannot show every node reached, the step walks
# from the roots again.

import json


def testo_json(oggetto):
    return json.dumps(oggetto, ensure_ascii=False, separators=(",", ":"))


class Nodo:
    """A node: an object of a node type, wherever it lives."""

    __slots__ = ("id", "indirizzo", "tipo", "dove", "nome", "stato", "allocato", "liberato",
                 "dati", "campi", "collegamenti", "versione", "punte_fisse", "chiave",
                 "punte", "archi")

    def __init__(self, ident, indirizzo, tipo, dove, nome, allocato):
        self.id = ident
        self.indirizzo = indirizzo
        self.tipo = tipo  # the node type's name
        self.dove = dove  # "heap", "pila", "globale"
        self.nome = nome  # a local's or global's name, as the source names it
        self.stato = "raggiungibile"
        self.allocato = allocato  # {"file", "riga"}
        self.liberato = None
        self.dati = None  # its bytes, as last read (the reader's business)
        # Its members as records {"nome", "tipo", "valore", "campi"?}, and
        # (index into campi, address held or None) of its links; versione
        # grows whenever the reader gives new campi.
        self.campi = []
        self.collegamenti = []
        self.versione = 0
        self.punte_fisse = None  # a freed node's links' targets, kept as they were
        self.chiave = None  # what its last written record showed
        self.punte = None  # (what they depend on, its links' targets' ids)
        self.archi = ()  # the addresses its links held at the last step, while it lived


class Nodi:
    """Every node of the run, by id and by address."""

    def __init__(self):
        self.nodi = []  # by id - 1
        self.vivi = {}  # address -> Nodo, while it exists (allocated, or its variable lives)
        self.variabili = {}  # the same, of the locals and globals alone
        self.liberati = {}  # address -> the freed node last at that address
        self.sospesi = []  # nodes freed or removed since the last step written
        self.rimossi = []  # ids of the nodes removed since the last step written
        self.versione = 0  # grows whenever a node comes or goes
        self.versione_campi = 0  # grows whenever a node's members change
        # What the last step's states depended on, when every node was
        # reached from its roots: the same again changes no state.
        self.chiave_passo = None
        # The books that keep a step's cost to what it changed: the nodes
        # whose members or existence changed since the last step (by id),
        # the addresses a node came to or left, the live nodes whose links
        # hold each address (how many links), the last step's roots (how
        # many hold each address), and, while every node was reached at the
        # last step, what reaches each (None: a root; else the node whose
        # link does), None when not known.
        self.toccati = {}
        self.luoghi = set()
        self.entranti = {}
        self.conta_radici = {}
        self.sostegno = None
        # The nodes that came or went since the reader last asked (see
        # traccia_memoria's blocks), in order.
        self.movimenti = []

    def imposta(self, nodo, campi, collegamenti):
        """Gives a node's members anew, as read from memory: records
        {"nome", "tipo", "valore", "campi"?}, and (index into campi, address
        held or None) of its links."""
        nodo.campi = campi
        nodo.collegamenti = collegamenti
        nodo.versione += 1
        self.versione_campi += 1
        self.toccati[nodo.id] = nodo

    def nuovo(self, indirizzo, tipo, dove, allocato, nome=None):
        """A node that starts to exist at indirizzo."""
        nodo = Nodo(len(self.nodi) + 1, indirizzo, tipo, dove, nome, allocato)
        self.nodi.append(nodo)
        self.liberati.pop(indirizzo, None)
        self.vivi[indirizzo] = nodo
        if dove != "heap":
            self.variabili[indirizzo] = nodo
        self.versione += 1
        self.toccati[nodo.id] = nodo
        self.luoghi.add(indirizzo)
        self.movimenti.append(nodo)
        return nodo

    def libera(self, indirizzo, dove):
        """The heap node at indirizzo is freed at dove ({"file", "riga"}):
        it stays as a ghost with its last members, its links' targets kept.
        None when no heap node is there (a second stop of one delete)."""
        nodo = self.vivi.get(indirizzo)
        if nodo is None or nodo.dove != "heap":
            return None
        del self.vivi[indirizzo]
        nodo.punte_fisse = tuple(self.id_di(a, False) for _, a in nodo.collegamenti)
        nodo.stato = "liberato"
        nodo.liberato = dove
        self.liberati[indirizzo] = nodo
        self.sospesi.append(nodo)
        self.versione += 1
        self.toccati[nodo.id] = nodo
        self.luoghi.add(indirizzo)
        self.movimenti.append(nodo)
        return nodo

    def rimuovi(self, nodo):
        """A node that no longer exists, with no ghost left: a local whose
        frame ended (or a heap node whose memory a new one took, its delete
        unseen)."""
        if self.vivi.get(nodo.indirizzo) is nodo:
            del self.vivi[nodo.indirizzo]
            self.variabili.pop(nodo.indirizzo, None)
            self.rimossi.append(nodo.id)
            self.versione += 1
            self.toccati[nodo.id] = nodo
            self.luoghi.add(nodo.indirizzo)
            self.movimenti.append(nodo)

    def id_di(self, indirizzo, vivi_soltanto=True):
        """The id of the node at an address: None for nullptr, "?" for an
        address that holds no node (or an unknown one, None given as "?")."""
        if indirizzo is None:
            return "?"
        if indirizzo == 0:
            return None
        nodo = self.vivi.get(indirizzo)
        if nodo is not None:
            return nodo.id
        if not vivi_soltanto:
            nodo = self.liberati.get(indirizzo)
            if nodo is not None:
                return nodo.id
        return "?"

    def raggiungi(self, radici, raggiunti, sostegno=None):
        """Adds to raggiunti the addresses of the live nodes reached from the
        addresses radici along their links; and to sostegno, when given,
        what reached each (None: a root; else the node whose link did)."""
        da_fare = [(a, None) for a in radici if a]
        vivi = self.vivi
        while da_fare:
            indirizzo, da = da_fare.pop()
            if indirizzo in raggiunti:
                continue
            nodo = vivi.get(indirizzo)
            if nodo is None:
                continue
            raggiunti.add(indirizzo)
            if sostegno is not None:
                sostegno[nodo] = da
            for _, a in nodo.collegamenti:
                if a and a not in raggiunti:
                    da_fare.append((a, nodo))

    def aggiorna_archi(self):
        """Brings entranti up to the links of the nodes touched since the
        last step: [(node, address)] of the links that stopped holding an
        address (every link of a node that stopped living)."""
        tolti = []
        for nodo in self.toccati.values():
            vivo = self.vivi.get(nodo.indirizzo) is nodo
            nuovi = tuple(a for _, a in nodo.collegamenti if a) if vivo else ()
            vecchi = nodo.archi
            if nuovi == vecchi:
                continue
            for a in vecchi:
                chi = self.entranti[a]
                chi[nodo] -= 1
                if chi[nodo] == 0:
                    del chi[nodo]
                    if not chi:
                        del self.entranti[a]
            for a in nuovi:
                chi = self.entranti.setdefault(a, {})
                chi[nodo] = chi.get(nodo, 0) + 1
            for a in set(vecchi):
                if nodo not in self.entranti.get(a, ()):
                    tolti.append((nodo, a))
            nodo.archi = nuovi
        return tolti

    def conta(self, radici):
        """How many roots hold each address: radici and the local and global
        nodes."""
        conta = {}
        for a in radici:
            if a:
                conta[a] = conta.get(a, 0) + 1
        for a in self.variabili:
            conta[a] = conta.get(a, 0) + 1
        return conta

    def tieni(self, conta, tolti):
        """Whether every live node is still reached, the last step's every
        node having been: looks only at the nodes whose support the step
        took away, and at the new ones, and gives each a support whose chain
        ends at a root; sostegno kept up. False when that fails, or would
        cost more than walking every node."""
        sostegno, vivi = self.sostegno, self.vivi
        dubbi = {}
        for nodo in self.toccati.values():
            if vivi.get(nodo.indirizzo) is nodo:
                if nodo not in sostegno:
                    dubbi[nodo.id] = nodo
            else:
                sostegno.pop(nodo, None)
        for a in self.conta_radici:
            nodo = vivi.get(a)
            if a not in conta and nodo is not None and nodo in sostegno and sostegno[nodo] is None:
                dubbi[nodo.id] = nodo
        for da, a in tolti:
            nodo = vivi.get(a)
            if nodo is not None and nodo in sostegno and sostegno[nodo] is da:
                dubbi[nodo.id] = nodo
        for nodo in dubbi.values():
            sostegno.pop(nodo, None)
        resto = 4 * len(vivi) + 64  # the steps of support chains it may walk
        while dubbi:
            presi = []
            for nodo in dubbi.values():
                if conta.get(nodo.indirizzo):
                    sostegno[nodo] = None
                    presi.append(nodo.id)
                    continue
                for da in self.entranti.get(nodo.indirizzo, ()):
                    x = da
                    while x is not None and x is not nodo and x in sostegno and resto > 0:
                        x = sostegno[x]
                        resto -= 1
                    if resto <= 0:
                        return False
                    if x is None:
                        sostegno[nodo] = da
                        presi.append(nodo.id)
                        break
            if not presi:
                return False
            for ident in presi:
                del dubbi[ident]
        return True

    def passo(self, radici, altre=None):
        """What a step writes of the nodes: (the JSON text of the array of
        the nodes whose record changed, or None when none did; the ids
        removed since the step before, in order). A node is reachable from
        the addresses radici along the links, or from a local or global node
        (which always is); altre(), when given, gives more addresses, asked
        for only when some node is not reached from the others."""
        chiave = (tuple(radici), self.versione, self.versione_campi)
        if chiave == self.chiave_passo and not self.sospesi and not self.rimossi:
            return None, []
        tolti = self.aggiorna_archi()
        conta = self.conta(radici)
        cambiati = []
        if self.sostegno is not None and self.tieni(conta, tolti):
            # Every node is reached, as at the step before: a record can
            # differ only for a node touched, or linking where a node came
            # or went.
            self.chiave_passo = chiave
            guardati = {n.id: n for n in self.toccati.values()
                        if self.vivi.get(n.indirizzo) is n}
            for a in self.luoghi:
                for n in self.entranti.get(a, ()):
                    guardati[n.id] = n
            for nodo in guardati.values():
                nodo.stato = "raggiungibile"
                if self.rinnova(nodo):
                    cambiati.append(nodo)
        else:
            raggiunti, sostegno = set(), {}
            self.raggiungi(radici, raggiunti, sostegno)
            self.raggiungi(list(self.variabili), raggiunti, sostegno)
            tutti = len(raggiunti) == len(self.vivi)
            self.chiave_passo = chiave if tutti else None
            self.sostegno = sostegno if tutti else None
            if altre is not None and not tutti:
                self.raggiungi(altre(), raggiunti)
            for nodo in self.vivi.values():
                nodo.stato = "raggiungibile" if nodo.indirizzo in raggiunti else "perso"
                if self.rinnova(nodo):
                    cambiati.append(nodo)
        self.conta_radici = conta
        self.toccati = {}
        self.luoghi = set()
        for nodo in self.sospesi:
            if nodo.stato == "liberato" and self.rinnova(nodo):
                cambiati.append(nodo)
        self.sospesi = []
        rimossi, self.rimossi = self.rimossi, []
        if not cambiati:
            return None, rimossi
        cambiati.sort(key=lambda n: n.id)
        return "[" + ",".join(self.record(n) for n in cambiati) + "]", rimossi

    def punte(self, nodo):
        """The ids its links point at: they change only when its links do,
        or when a node comes or goes."""
        if nodo.punte_fisse is not None:
            return nodo.punte_fisse
        chiave = (self.versione, nodo.versione)
        if nodo.punte is None or nodo.punte[0] != chiave:
            nodo.punte = (chiave, tuple(self.id_di(a, False) for _, a in nodo.collegamenti))
        return nodo.punte[1]

    def rinnova(self, nodo):
        """Whether the node's record differs from the one last written."""
        chiave = (nodo.versione, self.punte(nodo), nodo.stato)
        if chiave == nodo.chiave:
            return False
        nodo.chiave = chiave
        return True

    def record(self, nodo):
        """The node's record, as JSON text."""
        campi = list(nodo.campi)
        for (i, _), punta in zip(nodo.collegamenti, self.punte(nodo)):
            campo = dict(campi[i])
            campo["punta"] = punta if campo.get("valore") is not None else "?"
            campi[i] = campo
        oggetto = {"id": nodo.id, "tipo": nodo.tipo, "dove": nodo.dove}
        if nodo.nome is not None:
            oggetto["nome"] = nodo.nome
        oggetto["campi"] = campi
        oggetto["stato"] = nodo.stato
        oggetto["allocato"] = nodo.allocato
        if nodo.liberato is not None:
            oggetto["liberato"] = nodo.liberato
        return testo_json(oggetto)
