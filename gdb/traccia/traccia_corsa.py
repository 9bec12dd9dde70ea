# Running the program, for the gdb side of ListaTraccia: the breakpoints and
# what each does when the program reaches it, the frames of the traced calls
# as they come and go, the program's output, its signals and the limits
# (--max-steps, --timeout), and the run from gdb's start to the last record.
#
# How it goes fast: every line-table address of a traced function, after its
# prologue, holds an internal breakpoint whose stop() records the step and
# returns False, so that gdb never stops for good. A call is seen at the
# function's first address after the prologue, where parameters are bound;
# its return at the address after the call instruction (found by
# disassembly, see traccia_mappa), with the value in the return register, or
# through a FinishBreakpoint for a call from code that is not traced.
#
# Every callback is guarded: an exception inside Breakpoint.stop() would stop
# the program, so it is kept and reported at the end instead.

import codecs
import json
import os
import shlex
import shutil
import signal
import struct
import subprocess
import threading
import time
import traceback

import gdb

from traccia_blocchi import Blocchi
from traccia_errori import ErroriMemoria
from traccia_mappa import Mappa
from traccia_memoria import Macchina, Memoria
from traccia_scrittore import Scrittore
from traccia_valori import Cornice, Valori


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
        return self.tracciatore.protetto(self.tracciatore.memoria.a_new)


class PuntoDelete(gdb.Breakpoint):
    def __init__(self, tracciatore, specifica):
        super().__init__(specifica, internal=True)
        self.silent = True
        self.tracciatore = tracciatore
        self.sized = "unsigned long" in specifica

    def stop(self):
        if self.tracciatore.pavimento:
            return False
        return self.tracciatore.protetto(self.tracciatore.a_delete, self.sized)


class Tracciatore:
    """The run: the stack of traced frames, and a step at every line, call
    and return of the traced code."""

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
        self.ultimo = (None, None)  # file and line of the last step
        self.errori = []
        self.pila = []  # Cornice, outermost first
        self.differita = None  # pc of a line step that waits for a return's step
        self.ritorni = []  # FinishBreakpoints of calls from code not traced
        # On a terminal, the line that counts the steps (the program's errors
        # go to the tracer's standard error, where it is written).
        self.avanzamento = Avanzamento(config.get("fd_errori") if config.get("avanzamento")
                                       is not None else None, config.get("avanzamento"))
        self.uscita = Flusso(config.get("fd_uscita"), self.avanzamento)
        self.errori_programma = Flusso(config.get("fd_errori"), self.avanzamento)
        self.scrittore = Scrittore(config["traccia"])
        self.contesto = None
        self.radice_sessione = None  # address of the shell session's head
        # A value being returned, (the caller's frame, the address it holds):
        # it reaches its nodes until the statement that receives it has run.
        self.ritornato = None
        # Nodes just made, [(the frame whose statement made them, address,
        # line)]: each reaches itself until that statement has run (`return
        # new ...`), seen as a step of the frame at another line (but its
        # closing one, where a statement's cleanups may be).
        self.appena_fatti = []
        self.mappa = Mappa()
        self.macchina = None
        self.memoria = None
        self.valori = None
        self.errori_memoria = None

    def prepara(self):
        """Sets every breakpoint, with the program stopped at main."""
        self.macchina = Macchina()
        self.memoria = Memoria(self.macchina)
        self.valori = Valori(self.macchina, self.memoria, self.mappa)
        mappa = self.mappa
        mappa.carica(self.config, self.script)
        self.memoria.prepara(mappa, self.valori.simboli())
        blocchi = Blocchi(self.macchina, self.riga_attuale)
        self.errori_memoria = ErroriMemoria(self.macchina, self.memoria, mappa, blocchi)
        self.errori_memoria.prepara(gdb.newest_frame().architecture())
        if self.errori_memoria.accessi:
            blocchi.prepara(self)
        self.valori.prepara_globali()
        punti = set(mappa.siti_ritorno) | mappa.siti_new | set(self.errori_memoria.accessi)
        for pc, (f, _) in mappa.pc_righe.items():
            if pc in mappa.salti:
                continue
            if not self.solo_libreria or f.libreria or pc in mappa.entrate:
                punti.add(pc)
        for pc in sorted(punti):
            PuntoRiga(self, pc)
        PuntoNew(self)
        for specifica in ("operator delete(void*)", "operator delete(void*, unsigned long)"):
            try:
                PuntoDelete(self, specifica)
            except gdb.error:
                pass

    def riga_attuale(self):
        """{"file", "riga"} of the innermost traced frame's line, or None."""
        if not self.pila or not self.pila[-1].riga:
            return None
        return {"file": self.pila[-1].funzione.file, "riga": self.pila[-1].riga}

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

    def a_delete(self, sized):
        """At operator delete: a node freed twice is an error, and a node
        freed is a ghost."""
        indirizzo = self.macchina.registro(self.macchina.reg_arg)
        self.errori_memoria.a_delete(indirizzo, sized,
                                     lambda: self.memoria.dove_chiamata(self.pila))
        self.memoria.a_delete(self.pila)

    def nuova_cornice(self, funzione, fp):
        righe = not self.solo_libreria or funzione.libreria
        cornice = Cornice(funzione, fp, righe)
        if funzione.scostamenti is None:
            self.valori.impara_scostamenti(cornice, gdb.newest_frame())
        self.valori.ingresso(cornice)
        return cornice

    def allinea(self, funzione, pc, fp=None):
        """Makes the innermost known frame the one running at pc."""
        if fp is None:
            fp = self.macchina.registro(self.macchina.reg_fp)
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

    def a_riga(self, pc):
        accesso = self.errori_memoria.accessi.get(pc)
        if accesso is not None:
            indirizzo = None
            if accesso[4] and self.pila:
                # A write through a pointer may reach a frame's local (one
                # passed by reference or by its address).
                indirizzo = self.errori_memoria.indirizzo(pc)
                self.valori.scrittura_in_pila(self.pila, indirizzo, accesso[5] or 1)
            self.errori_memoria.a_accesso(pc, indirizzo)
            if (pc not in self.mappa.pc_righe and pc not in self.mappa.siti_new
                    and pc not in self.mappa.siti_ritorno):
                return
        self.svuota_differita()
        fp = self.macchina.registro(self.macchina.reg_fp)
        if pc in self.mappa.siti_new:
            nuovo = self.memoria.dopo_new(pc, self.pila)
            self.errori_memoria.dopo_new()
            if nuovo is not None and self.pila:
                self.appena_fatti.append((self.pila[-1], nuovo, self.pila[-1].riga))
        if pc in self.mappa.siti_ritorno:
            self.ritorno_qui(pc, fp)
        elif self.ritorni and self.ritorno_atteso(pc, fp):
            # A return lands here too: its step comes first (see a_ritorno).
            self.differita = pc
            return
        if pc in self.mappa.pc_righe and pc not in self.mappa.salti:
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
        self.registra_ritorno(cornice, self.valori.valore_ritornato(cornice.funzione), pc)

    def riga_qui(self, pc, fp=None):
        funzione, riga = self.mappa.pc_righe[pc]
        entrata = self.mappa.entrate.get(pc)
        if entrata is not None and not self.stessa_cornice(entrata):
            self.a_chiamata(entrata, pc)
        cornice = self.allinea(funzione, pc, fp)
        if not cornice.righe_tracciate or cornice.nascosta:
            return
        if cornice.ultima_riga == riga and cornice.ultimo_pc is not None and pc > cornice.ultimo_pc:
            cornice.ultimo_pc = pc  # further on along the same line
            return
        if cornice.ultima_riga is not None:
            cornice.eseguite.add(cornice.ultima_riga)
            self.valori.riga_finita(cornice, cornice.ultima_riga)
        self.valori.rientra(cornice, pc)
        cornice.pc = pc
        cornice.riga = riga
        if self.ritornato is not None and self.ritornato[0] is cornice:
            self.ritornato = None  # the statement that received it has run
        if self.appena_fatti and riga != max(funzione.voci_riga, default=riga):
            self.appena_fatti = [(c, a, r) for c, a, r in self.appena_fatti
                                 if c is not cornice or r == riga]
        self.passo("riga", funzione.file, riga, funzione.nome, None, cornice)
        cornice.ultima_riga = riga
        cornice.ultimo_pc = pc

    def stessa_cornice(self, funzione):
        """Whether the innermost frame is funzione's, at this frame pointer:
        control came back to the function's first line from within it (clang
        puts a loop that opens the body at that address), not by a call."""
        if not self.pila:
            return False
        cima = self.pila[-1]
        return (cima.funzione is funzione and
                cima.fp == self.macchina.registro(self.macchina.reg_fp))

    def svuota_differita(self):
        if self.differita is not None:
            pc = self.differita
            self.differita = None
            self.riga_qui(pc)

    def ritorno_atteso(self, pc, fp):
        return any(r.pc_ritorno == pc and r.fp_chiamante == fp and not r.fatto
                   for r in self.ritorni)

    def a_chiamata(self, funzione, pc):
        if "~" in funzione.nome:
            # A destructor: a node it destroys keeps its members as they were.
            self.memoria.in_distruzione(self.macchina.registro(self.macchina.reg_arg))
        fp = self.macchina.registro(self.macchina.reg_fp)
        while self.pila and self.pila[-1].fp is not None and self.pila[-1].fp <= fp:
            self.pila.pop()
        # Where the frame pointer points: the caller's, then the return address.
        m = self.macchina
        fp_chiamante, pc_ritorno = struct.unpack(
            "<" + m.fmt_ptr[1] * 2, bytes(m.inferiore.read_memory(fp, 2 * m.dim_ptr)))
        if self.pila and pc_ritorno is not None:
            cima = self.pila[-1]
            if cima.funzione.inizio <= pc_ritorno - 1 < cima.funzione.fine:
                cima.pc = pc_ritorno - 1
                cima.riga = self.mappa.riga_di(cima.funzione, pc_ritorno - 1)
        cornice = self.nuova_cornice(funzione, fp)
        cornice.pc = pc
        if self.pila and self.pila[-1].nascosta:
            cornice.nascosta = True
        elif (self.script and not any(c.funzione.libreria for c in self.pila) and
              not self.contesto_script(gdb.newest_frame().older())):
            cornice.nascosta = True  # the shell's own setting up or clearing
        self.pila.append(cornice)
        if pc_ritorno in self.mappa.siti_ritorno:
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
                valore = self.valori.formatta_valore(rv)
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
            riga = self.mappa.riga_di(chiamante.funzione, pc - 1)
            if valore is not None and valore.startswith("0x"):
                try:
                    self.ritornato = (chiamante, int(valore, 16))
                except ValueError:
                    self.ritornato = None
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

    def passo(self, evento, file, riga, funzione, ritorna, cornice):
        if self.passi >= self.max_passi:
            self.fine = "passi"
            self.dove = (file, riga)
            raise FineLimite()
        self.leggi_uscita()
        memoria = self.memoria
        memoria.leggi_vivi()
        radici = []
        if self.ritornato is not None:
            if self.ritornato[0] in self.pila:
                radici.append(self.ritornato[1])
            else:
                self.ritornato = None
        if self.appena_fatti:
            self.appena_fatti = [voce for voce in self.appena_fatti if voce[0] in self.pila]
            radici.extend(a for _, a, _ in self.appena_fatti)
        # Innermost first; of a deep stack only the frames written are read
        # (see Scrittore.elisione), the others give only the nodes they reach.
        cornici = self.pila[::-1]
        interne, omesse = Scrittore.elisione(len(cornici))
        nascoste = cornici[interne:interne + omesse]
        scritte = cornici[:interne] + cornici[interne + omesse:]
        indirizzi_var = self.valori.indirizzi_variabili(scritte, self.radice_sessione, nascoste)
        pila = []
        for i, c in enumerate(scritte):
            if i == interne and omesse:
                pila.append({"omesse": omesse})
            variabili = self.valori.variabili(c, i == 0, indirizzi_var, radici)
            # An outer frame that gives its variables again is written as before.
            if c.testo is None or c.testo[0] is not variabili or c.testo[1] != c.riga:
                c.testo = (variabili, c.riga, Scrittore.testo(
                    {"funzione": c.funzione.nome, "file": c.funzione.file, "riga": c.riga,
                     "variabili": variabili}))
            pila.append(c.testo[2])
        altre = None
        if nascoste:
            def altre():
                mie = []
                self.valori.radici_nascoste(nascoste, mie)
                return mie
        contesto = None
        if self.script:
            testa = None
            if self.radice_sessione is not None:
                testa = self.macchina.puntatore(self.radice_sessione)
            v = {"nome": "lista", "tipo": "NodoLista *",
                 "valore": None if testa is None else "0x%x" % testa,
                 "punta": memoria.id_di(testa, False)}
            if testa:
                radici.append(testa)
            pila.append({"funzione": "ListaShell", "file": self.script["file"],
                         "riga": self.contesto or 0, "variabili": [v]})
            if self.contesto is not None:
                contesto = {"file": self.script["file"], "riga": self.contesto}
        globali = self.valori.cornice_globali(indirizzi_var, radici)
        if globali is not None:
            pila.append(globali)
        # A local node lives while its frame does, and its variable is in scope.
        if memoria.nodi.variabili:
            memoria.togli_locali({n.id for c in self.pila for n in c.nodi_pila.values()})
        nodi, rimossi = memoria.stati(radici, altre)
        self.ultimo = (file, riga)
        self.scrittore.passo(self.passi, evento, ritorna, file, riga, funzione, contesto, pila,
                             nodi, rimossi, self.uscita.del_passo(),
                             self.errori_programma.del_passo(), self.punta_ritornato(ritorna),
                             self.errori_memoria.del_passo())
        self.passi += 1
        self.avanzamento.passi(self.passi)

    def punta_ritornato(self, ritorna):
        """The node a returned pointer designates (a node's id, freed or
        not; None for nullptr; "?" for memory that is no node), or "" when
        the value returned is no address."""
        if ritorna is None or not ritorna.startswith("0x"):
            return ""
        try:
            return self.memoria.id_di(int(ritorna, 16), False)
        except ValueError:
            return ""

    def contesto_script(self, chiamante):
        """In a script run: the script line of a call from the shell, or
        False for the shell's own calls before and after the script."""
        frame = chiamante
        while frame is not None:
            nome = frame.name() or ""
            if nome in ("avviaSessione", "chiudiSessione"):
                return False
            if nome == "eseguiSullaLista":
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

    def leggi_uscita(self):
        """Takes in what the program wrote on stdout and stderr so far."""
        self.uscita.leggi()
        self.errori_programma.leggi()


class Avanzamento:
    """While the program runs on a terminal: one line on the tracer's
    standard error (fd; None off a terminal, and then nothing is written)
    that says how many steps are recorded, rewritten in place twice a
    second. The gdb side is the only one that passes the program's output
    on, so the line is erased before each piece of it, and is written again
    only when that output has ended a line: it never mixes with the
    program's text, nor hides a prompt that waits for an answer."""

    INTERVALLO = 0.5  # seconds between two rewrites, and before the first

    def __init__(self, fd, poi):
        self.fd = fd
        self.poi = poi  # what the tracer does after the run, to say at its end
        self.prossima = time.monotonic() + self.INTERVALLO
        self.scritta = False  # the line is on the screen
        self.a_capo = True  # the program's output so far ends a line

    def scrivi(self, testo):
        try:
            os.write(self.fd, testo.encode())
        except OSError:
            self.fd = None

    def passi(self, n):
        if self.fd is None or not self.a_capo:
            return
        ora = time.monotonic()
        if ora < self.prossima:
            return
        self.prossima = ora + self.INTERVALLO
        self.scrivi("\r\x1b[KListaTraccia: %d steps recorded" % n)
        self.scritta = True

    def prima_di(self, pezzo):
        """Before pezzo (bytes of the program's output) is passed on."""
        if self.fd is None:
            return
        self.cancella()
        self.a_capo = pezzo.endswith(b"\n")

    def cancella(self):
        if self.scritta:
            self.scrivi("\r\x1b[K")
            self.scritta = False

    def concludi(self, n):
        """At the end of the run: the line says what comes next (drawing the
        page), where there is something to say and the program's output
        ended a line, and is left for the tracer to erase; True then.
        Otherwise it is erased."""
        if self.fd is None or not self.poi or not self.a_capo:
            self.cancella()
            return False
        self.scrivi("\r\x1b[KListaTraccia: %d steps recorded; %s" % (n, self.poi))
        return self.fd is not None


class Flusso:
    """One of the program's outputs (stdout or stderr): recorded from the
    file it writes into, passed through to the tracer's as it is read, and
    given both whole and a step at a time."""

    def __init__(self, fd_passa, avanzamento):
        self.fd = None  # the file the program writes into, once it runs
        self.fd_passa = fd_passa
        self.avanzamento = avanzamento
        self.decodificatore = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self.pezzi = []  # all of it, as read
        self.nuovo = []  # what came since the last step took it

    def apri(self, percorso):
        open(percorso, "wb").close()
        self.fd = os.open(percorso, os.O_RDONLY)

    def leggi(self):
        if self.fd is None:
            return
        while True:
            try:
                pezzo = os.read(self.fd, 65536)
            except OSError:
                return
            if not pezzo:
                return
            testo = self.decodificatore.decode(pezzo)
            self.pezzi.append(testo)
            self.nuovo.append(testo)
            if self.fd_passa is not None:
                self.avanzamento.prima_di(pezzo)
                try:
                    os.write(self.fd_passa, pezzo)
                except OSError:
                    self.fd_passa = None

    def del_passo(self):
        """What came since the previous step."""
        testo = "".join(self.nuovo)
        self.nuovo = []
        return testo

    def tutto(self):
        testo = "".join(self.pezzi)
        self.pezzi = [testo]
        return testo


def leggi_configurazione(percorso):
    """What the launcher's config.json says to run and trace."""
    if percorso is None:
        raise gdb.GdbError("LISTA_TRACCIA_CONFIG is not set")
    with open(percorso, encoding="utf-8") as f:
        return json.load(f)


def esegui(percorso_config):
    """The whole run under gdb, from the configuration's path; writes the
    trace and the outcome (config's esito) for the launcher."""
    config = leggi_configurazione(percorso_config)
    esito = {"stato": None}
    for comando in ("set pagination off", "set confirm off", "set width 0", "set height 0",
                    "set print inferior-events off", "set print thread-events off",
                    "set breakpoint pending on", "set disable-randomization on",
                    "set debuginfod enabled off", "set startup-with-shell on",
                    # Every signal stops the program under gdb, where it is
                    # recorded, and is passed on (see corri); SIGSTOP is the
                    # time limit's.
                    "handle all stop print pass", "handle SIGINT stop print pass",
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
    involucro = involucro_di_avvio(config)
    if involucro:
        gdb.execute("set exec-wrapper %s" % involucro, to_string=True)

    t = Tracciatore(config)

    def scrivi_esito():
        scrivi_json(config["esito"], esito)

    try:
        gdb.execute("file %s" % shlex_quote(config["programma"]), to_string=True)
    except gdb.error as e:
        esito["errore"] = str(e)
        scrivi_esito()
        return
    # The arguments are the launcher's LISTA_TRACCIA_ARG_N, which the shell
    # that starts the program expands: byte for byte, newlines included.
    argomenti = " ".join('"$%s"' % nome for nome in nomi_argomenti(config))
    uscita = config["uscita_programma"]
    errori = os.path.join(os.path.dirname(uscita), "errori")
    t.uscita.apri(uscita)
    t.errori_programma.apri(errori)
    try:
        gdb.execute("tbreak main", to_string=True)
        # Silent: in a program without debugging information its stop
        # ("Temporary breakpoint 1, 0x... in main ()") is no news for the
        # learner, who is told how to build it instead.
        gdb.breakpoints()[-1].silent = True
        # Standard output and error into files that every step reads (and
        # passes on to the tracer's, descriptors fd_uscita and fd_errori);
        # the tracer's descriptors closed in the program.
        redirezioni = "> %s 2> %s" % (shlex_quote(uscita), shlex_quote(errori))
        if config.get("fd_errori") is not None:
            redirezioni += " %d>&-" % config["fd_errori"]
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
        t.scrittore.testata(config["nome"], t.mappa.sorgenti, t.mappa.libreria,
                            t.memoria.descrizioni())
        # The stop at main: its call and its first line.
        frame = gdb.newest_frame()
        pc = int(frame.pc())
        f = t.mappa.funzione_di(pc)
        if f is not None and pc in t.mappa.pc_righe:
            t.protetto(t.a_riga, pc)
    except (gdb.error, gdb.GdbError) as e:  # GdbError: what prepara finds missing
        esito["errore"] = str(e)
        scrivi_esito()
        return

    orologio = Orologio(pid, float(config["timeout"]))
    fine, stato, segnale, (dove_file, dove_riga) = corri(t, inferiore, orologio, fine_evento)
    orologio.ferma()
    if fine in ("passi", "tempo"):
        t.leggi_uscita()
        try:
            gdb.execute("kill", to_string=True)
        except gdb.error:
            pass
    t.leggi_uscita()
    esito["avanzamento"] = t.avanzamento.concludi(t.passi)
    t.scrittore.fine(fine, stato, segnale, dove_file, dove_riga, t.passi, t.uscita.tutto(),
                     t.errori_programma.tutto(),
                     t.errori_memoria.del_passo() if t.errori_memoria is not None else [])
    t.scrittore.chiudi()
    esito["stato"] = stato
    esito["passi"] = t.passi
    if t.errori:
        esito["avvisi"] = t.errori
    scrivi_esito()


def corri(t, inferiore, orologio, fine_evento):
    """Runs the program to its end or a limit: (fine, status, signal, where).

    A signal stops it under gdb (see esegui's handle), and is passed on when
    it goes on, as it would have reached the program without the tracer: a
    signal it handles, ignores or blocks lets it go on; one that ends it ends
    the trace, where it was when the signal came (a crash's line), with
    128 + N; SIGKILL, which gdb never sees coming, where its last step was."""
    segnali = {}  # signal -> where the program was at its last stop for it
    while True:
        if t.fine == "passi":  # at a limit, or at main's first line with --max-steps 1
            return "passi", 124, None, t.dove
        if orologio.scaduto:
            # Whatever stopped it, the time was up before: the stop is the
            # limit's, or the limit's SIGSTOP is on its way.
            return "tempo", 124, None, dove_attuale(t)
        fine_evento.clear()
        try:
            gdb.execute("continue", to_string=True)
        except gdb.error as e:
            t.errori.append(str(e))
        if "uscito" in fine_evento:
            return uscito(t, fine_evento["uscito"], segnali)
        if "segnale" in fine_evento and not orologio.scaduto:
            segnali[fine_evento["segnale"]] = dove_attuale(t)
        if not inferiore.is_valid() or inferiore.pid == 0:
            return uscito(t, None, segnali)
        # A signal that goes on to the program, or some other stop (an error
        # in the tracer): go on.


def uscito(t, codice, segnali):
    """How the program ended: its exit code, or the signal that ended it
    (gdb's $_exitsignal); never 0 when neither is known."""
    if codice is not None:
        return "uscito", codice, None, t.dove
    try:
        numero = int(gdb.parse_and_eval("$_exitsignal"))
    except (gdb.error, ValueError):
        numero = None
    if numero is None:
        return "uscito", 1, None, t.ultimo
    try:
        nome = signal.Signals(numero).name
    except ValueError:
        nome = "SIG%d" % numero
    return "segnale", 128 + numero, nome, segnali.get(nome, t.ultimo)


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
        f = t.mappa.funzione_di(pc if frame.level() == 0 else pc - 1)
        if f is not None:
            return f.file, t.mappa.riga_di(f, pc if frame.level() == 0 else pc - 1)
        frame = frame.older()
    if t.script and t.contesto is not None:
        return t.script["file"], t.contesto
    return None, None


def nomi_argomenti(config):
    """The variables of gdb's environment that hold the program's arguments,
    in order (the launcher sets them)."""
    return ["LISTA_TRACCIA_ARG_%d" % (i + 1) for i in range(len(config.get("argomenti", [])))]


def involucro_di_avvio(config):
    """The exec-wrapper that starts the program, or None: env, taking the
    arguments' variables out of the program's environment and, with stdbuf,
    putting in what stdbuf -o0 would (its library preloaded), so that the
    program is the one exec that gdb expects after the wrapper's."""
    parti = []
    for nome in nomi_argomenti(config):
        parti += ["-u", nome]
    if config.get("stdbuf"):
        # What stdbuf sets, as it sets it: LD_PRELOAD (its library after any
        # the user preloads) and _STDBUF_O.
        visto = subprocess.run([config["stdbuf"], "-o0", "env", "-0"], stdin=subprocess.DEVNULL,
                               capture_output=True, check=False).stdout
        for voce in visto.split(b"\0"):
            nome, _, valore = voce.decode("utf-8", "surrogateescape").partition("=")
            if nome in ("LD_PRELOAD", "_STDBUF_O"):
                parti.append("%s=%s" % (nome, valore))
    if not parti:
        return None
    env = shutil.which("env") or "/usr/bin/env"
    return " ".join(shlex_quote(p) for p in [env] + parti)


def shlex_quote(testo):
    return shlex.quote(testo)


def scrivi_json(percorso, oggetto):
    with open(percorso, "w", encoding="utf-8") as f:
        json.dump(oggetto, f)
