# The record writer of the gdb side of ListaTraccia: the trace's JSON lines,
# one object a line, the header first, then a step a line, then the end. See
# doc/traccia.md for the format.

import json


class Scrittore:
    """Writes the trace's records, keys in the order of the format."""

    def __init__(self, percorso):
        self.file = open(percorso, "w", encoding="utf-8")

    def scrivi(self, oggetto):
        self.file.write(json.dumps(oggetto, ensure_ascii=False, separators=(",", ":")))
        self.file.write("\n")

    def testata(self, programma, sorgenti):
        """The header: the program's name and the lines of every traced file."""
        self.scrivi({"traccia": 1, "programma": programma, "sorgenti": sorgenti})

    def passo(self, numero, evento, ritorna, file, riga, funzione, contesto, pila, nodi,
              uscita):
        """A step; ritorna and contesto are left out when None."""
        oggetto = {"passo": numero, "evento": evento}
        if ritorna is not None:
            oggetto["ritorna"] = ritorna
        oggetto["file"] = file
        oggetto["riga"] = riga
        oggetto["funzione"] = funzione
        if contesto is not None:
            oggetto["contesto"] = contesto
        oggetto["pila"] = pila
        oggetto["nodi"] = nodi
        oggetto["uscita"] = uscita
        self.scrivi(oggetto)

    def fine(self, fine, stato, segnale, file, riga, passi, uscita):
        """The last record: how and where the run ended."""
        self.scrivi({"fine": fine, "stato": stato, "segnale": segnale, "file": file,
                     "riga": riga, "passi": passi, "uscita": uscita})

    def chiudi(self):
        self.file.close()
