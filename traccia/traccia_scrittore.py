# The record writer of the gdb side of ListaTraccia: the trace's JSON lines,
# one object a line, the header first, then a step a line, then the end. See
# doc/traccia.md for the format.

import json

# A stack deeper than PILA_MASSIMA traced frames is written as its
# PILA_INTERNE innermost frames, {"omesse": K}, and its PILA_ESTERNE outermost.
PILA_MASSIMA = 24
PILA_INTERNE = 18
PILA_ESTERNE = 6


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

    def scrivi(self, oggetto):
        self.file.write(json.dumps(oggetto, ensure_ascii=False, separators=(",", ":")))
        self.file.write("\n")

    def testata(self, programma, sorgenti, libreria):
        """The header: the program's name, the lines of every traced file,
        and which of them are the library's."""
        self.scrivi({"traccia": 2, "programma": programma, "sorgenti": sorgenti,
                     "libreria": libreria})

    def passo(self, numero, evento, ritorna, file, riga, funzione, contesto, pila, nodi,
              uscita, errori):
        """A step; ritorna and contesto are left out when None, uscita and
        errori (what the program wrote during the step) when empty; nodi is
        the JSON text of the nodes' array (see Memoria.stati)."""
        oggetto = {"passo": numero, "evento": evento}
        if ritorna is not None:
            oggetto["ritorna"] = ritorna
        oggetto["file"] = file
        oggetto["riga"] = riga
        oggetto["funzione"] = funzione
        if contesto is not None:
            oggetto["contesto"] = contesto
        oggetto["pila"] = pila
        testo = json.dumps(oggetto, ensure_ascii=False, separators=(",", ":"))[:-1]
        testo += ',"nodi":' + nodi
        for chiave, valore in (("uscita", uscita), ("errori", errori)):
            if valore:
                testo += ',"%s":%s' % (chiave, json.dumps(valore, ensure_ascii=False))
        self.file.write(testo + "}\n")

    def fine(self, fine, stato, segnale, file, riga, passi, uscita, errori):
        """The last record: how and where the run ended, and the whole of
        the program's stdout and stderr."""
        self.scrivi({"fine": fine, "stato": stato, "segnale": segnale, "file": file,
                     "riga": riga, "passi": passi, "uscita": uscita, "errori": errori})

    def chiudi(self):
        self.file.close()
