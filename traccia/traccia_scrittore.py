# The record writer of the gdb side of ListaTraccia: the trace's JSON lines,
# one object a line, the header first, then a step a line, then the end. See
# doc/traccia.md for the format.

import json


class Scrittore:
    """Writes the trace's records, keys in the order of the format."""

    def __init__(self, percorso):
        self.file = open(percorso, "w", encoding="utf-8")
        self.scritta = ""  # the output that the steps so far have carried

    def scrivi(self, oggetto):
        self.file.write(json.dumps(oggetto, ensure_ascii=False, separators=(",", ":")))
        self.file.write("\n")

    def testata(self, programma, sorgenti, libreria=()):
        """The header: the program's name, the lines of every traced file, and
        which of them are the library's."""
        self.scrivi({"traccia": 2, "programma": programma, "sorgenti": sorgenti,
                     "libreria": [f for f in libreria if f in sorgenti]})

    def passo(self, numero, evento, ritorna, file, riga, funzione, contesto, pila, nodi,
              uscita):
        """A step; ritorna and contesto are left out when None. uscita is the
        whole output so far: the step carries what it added."""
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
        if uscita.startswith(self.scritta) and len(uscita) > len(self.scritta):
            oggetto["uscita"] = uscita[len(self.scritta):]
        elif not uscita.startswith(self.scritta):
            oggetto["uscita"] = uscita
        self.scritta = uscita
        self.scrivi(oggetto)

    def fine(self, fine, stato, segnale, file, riga, passi, uscita):
        """The last record: how and where the run ended."""
        self.scrivi({"fine": fine, "stato": stato, "segnale": segnale, "file": file,
                     "riga": riga, "passi": passi, "uscita": uscita, "errori": ""})

    def chiudi(self):
        self.file.close()
