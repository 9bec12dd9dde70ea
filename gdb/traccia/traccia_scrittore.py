# The record writer of the gdb side of ListaTraccia: the trace's JSON lines,
# one object a line, the header first, then a step a line, then the end. See
# doc/traccia.md for the format.

import json

# A stack deeper than PILA_MASSIMA traced frames is written as its
# PILA_INTERNE innermost frames, {"omesse": K}, and its PILA_ESTERNE outermost.
PILA_MASSIMA = 14
PILA_INTERNE = 10
PILA_ESTERNE = 4


class Scrittore:
    """Writes the trace's records, keys in the order of the format."""

    @staticmethod
    def elisione(profondita):
        """(innermost frames written, frames left out after them) of a
        stack of profondita traced frames; the rest, outermost, are written."""
        if profondita <= PILA_MASSIMA:
            return profondita, 0
        return PILA_INTERNE, profondita - PILA_INTERNE - PILA_ESTERNE

    def __init__(self, percorso):
        self.file = open(percorso, "w", encoding="utf-8")

    @staticmethod
    def testo(oggetto):
        """An object as the trace's JSON text."""
        return json.dumps(oggetto, ensure_ascii=False, separators=(",", ":"))

    def scrivi(self, oggetto):
        self.file.write(json.dumps(oggetto, ensure_ascii=False, separators=(",", ":")))
        self.file.write("\n")

    def testata(self, programma, sorgenti, libreria, tipi):
        """The header: the program's name, the lines of every traced file,
        which of them are the library's, and the node types."""
        self.scrivi({"traccia": 3, "programma": programma, "sorgenti": sorgenti,
                     "libreria": libreria, "tipi": tipi})

    def passo(self, numero, evento, ritorna, file, riga, funzione, contesto, pila, nodi,
              rimossi, uscita, errori, ritorna_punta="", memoria=()):
        """A step; memoria holds the memory errors since the step before
        (see traccia_errori); ritorna and contesto are left out when None, ritorna_punta
        (the node a returned pointer designates, as a variable's punta) when
        "", nodi (the
        JSON text of the array of the nodes that changed, see Nodi.passo)
        when None, rimossi (the ids of the nodes that stopped existing) and
        uscita and errori (what the program wrote during the step) when
        empty; a frame of pila may be given as its JSON text already."""
        oggetto = {"passo": numero, "evento": evento}
        if ritorna is not None:
            oggetto["ritorna"] = ritorna
            if ritorna_punta != "":
                oggetto["punta"] = ritorna_punta
        oggetto["file"] = file
        oggetto["riga"] = riga
        oggetto["funzione"] = funzione
        if contesto is not None:
            oggetto["contesto"] = contesto
        testo = self.testo(oggetto)[:-1]
        testo += ',"pila":[' + ",".join(c if isinstance(c, str) else self.testo(c)
                                        for c in pila) + "]"
        if nodi is not None:
            testo += ',"nodi":' + nodi
        if rimossi:
            testo += ',"rimossi":' + json.dumps(rimossi)
        for chiave, valore in (("uscita", uscita), ("errori", errori), ("memoria", memoria)):
            if valore:
                testo += ',"%s":%s' % (chiave, json.dumps(valore, ensure_ascii=False,
                                                          separators=(",", ":")))
        self.file.write(testo + "}\n")

    def fine(self, fine, stato, segnale, file, riga, passi, uscita, errori, memoria=()):
        """The last record: how and where the run ended, the whole of the
        program's stdout and stderr, and the memory errors after the last
        step (left out when none)."""
        oggetto = {"fine": fine, "stato": stato, "segnale": segnale, "file": file,
                   "riga": riga, "passi": passi, "uscita": uscita, "errori": errori}
        if memoria:
            oggetto["memoria"] = list(memoria)
        self.scrivi(oggetto)

    def chiudi(self):
        self.file.close()
