#!/usr/bin/env python3
"""The tests of what ListaTraccia shows of a program's values and memory:
variables that cannot be read, globals and static locals, locals not set
yet, references bound again, pointers to node pointers, what is a node and
where each one was allocated and freed. Each case traces a small learner's
program and checks its JSON, which is also held to the trace's contract.

  prova_valori.py LISTATRACCIA WORKDIR CASE

Exits 0 when the case passes, 1 when it fails, 77 when gdb is missing or may
not trace here (then it says why)."""

import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from prova_traccia import (  # noqa: E402
    LIBRERIA, Fallito, contratto, esegui_caso, nodo, passi, prova, puo_tracciare, succ, valore,
    variabile, verifica)

ESEMPI = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "esempi")

# --- the programs -----------------------------------------------------------

STATICO = r"""#include "lista.h"
NodoLista* tieni(int v) {
    static NodoLista* memoria = nullptr;
    static int chiamate = 0;
    ++chiamate;
    InsTesta(memoria, v);
    return memoria;
}
int main() {
    tieni(1);
    tieni(2);
    int fatto = 1;
    return fatto - 1;
}
"""

GRANDE = r"""#include "lista.h"
int main() {
    char buffer[1 << 20];
    buffer[0] = 'a';
    int* sbagliato = reinterpret_cast<int*>(0x1234);
    int& rotto = *sbagliato;
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    DelTesta(lista);
    char medio[1 << 16] = {'m'};
    char oltre[(1 << 16) + 1] = {'o'};
    return buffer[0] == 'a' && medio[0] != oltre[0] ? 0 : 1;
}
"""

INSOLITI = r"""#include "lista.h"
thread_local NodoLista* locale = nullptr;
int conta(int n) {
    int vla[n];
    for (int i = 0; i < n; ++i) vla[i] = i;
    return vla[n - 1];
}
int main() {
    InsTesta(locale, 1);
    int x = conta(3);
    DelTesta(locale);
    return x - 2;
}
"""

GLOBALI = r"""#include "lista.h"
struct Coda { int quanti; NodoLista* testa; };
NodoLista* globale = nullptr;
Coda coda{0, nullptr};
NodoLista* teste[2];
int contatore = 0;
namespace archivio { NodoLista* riserva = nullptr; }
void aggiungi(NodoLista*& dove, int v) {
    InsTesta(dove, v);
}
int main() {
    aggiungi(globale, 1);
    aggiungi(coda.testa, 2);
    InsTesta(teste[1], 3);
    InsTesta(archivio::riserva, 4);
    NodoLista** cella = &globale;
    contatore = 1;
    return contatore - 1 + (cella == nullptr);
}
"""

PROPRIO = r"""#include "lista.h"
struct Nodo { int val; Nodo* next; };
using Elemento = NodoLista;
template <class T> T* crea() { return new T{}; }
int main() {
    Nodo* mio = new Nodo{1, nullptr};
    mio->next = new Nodo{2, nullptr};
    long* numeri = new long[2];
    NodoLista* lista = nullptr;
    InsTesta(lista, 7);
    NodoLista* altro = new Elemento{8, lista};
    NodoLista* lungo = new NodoLista{
        9, nullptr};
    Nodo* suo = crea<Nodo>();
    NodoLista* vuoto = crea<NodoLista>();
    delete mio->next;
    delete mio;
    delete suo;
    delete[] numeri;
    delete altro;
    delete lungo;
    delete vuoto;
    DelTesta(lista);
    return 0;
}
"""

# sporca leaves in the stack what costruisci's locals, laid out as its own,
# find there: a pointer to no node, and 90.
DIMENTICATO = r"""#include "lista.h"
int sporca() {
    NodoLista* vecchia = reinterpret_cast<NodoLista*>(0x5a5a50);
    int y = 90;
    return y + (vecchia == nullptr);
}
int costruisci() {
    NodoLista* lista;
    int x;
    InsTesta(lista, 1);
    x = 3;
    return x + lista->valore;
}
int main() {
    sporca();
    return costruisci() == 4 ? 0 : 1;
}
"""

RIFERIMENTO = r"""#include "lista.h"
int main() {
    NodoLista* a = nullptr;
    NodoLista* b = nullptr;
    for (int i = 0; i < 2; ++i) {
        NodoLista*& r = i == 0 ? a : b;
        InsTesta(r, i);
    }
    DelTesta(a);
    DelTesta(b);
    return 0;
}
"""

ALLOCATI = r"""#include "lista.h"
NodoLista* crea(int v) {
    return new NodoLista{v, nullptr};
}
int main() {
    NodoLista* lista = crea(1);
    InsTesta(lista, 2);
    NodoLista* secondo = lista->succ;
    delete secondo;
    lista->succ = nullptr;
    DelTesta(lista);
    return 0;
}
"""

# --- helpers ------------------------------------------------------------------


def globali(passo):
    """The "::" pseudo-frame of a step, or None."""
    ultima = passo["pila"][-1] if passo["pila"] else None
    return ultima if ultima is not None and ultima["funzione"] == "::" else None


def righe(record, file, riga, evento="riga"):
    return [p for p in passi(record) if p["file"] == file and p["riga"] == riga
            and p["evento"] == evento]


def riga_con(record, file, testo):
    """The number of the first line of a traced file that holds testo."""
    for i, r in enumerate(record[0]["sorgenti"][file]):
        if testo in r:
            return i + 1
    raise Fallito("no line of %s holds %r" % (file, testo))


def esegui(t, nome, testo, stato_atteso=0, opzioni=()):
    stato, _, errori, record, _ = t(nome, testo, opzioni=opzioni)
    verifica(stato == stato_atteso, "status %d: %s" % (stato, errori[-2000:]))
    contratto(record, nome)
    return record


# --- the cases ----------------------------------------------------------------------

def caso_statico(t):
    """A static local holding a node pointer is in the "::" frame, named
    FUNCTION::NAME, its nodes reachable; a static int stays in its frame."""
    record = esegui(t, "statico.cpp", STATICO)
    passo = righe(record, "statico.cpp", 12)[0]
    g = globali(passo)
    verifica(g is not None and g["riga"] is None and g["file"] == "statico.cpp",
             "the \"::\" frame last: %s" % passo["pila"][-1])
    memoria = variabile(g, "tieni::memoria")
    verifica(memoria["tipo"] == "NodoLista *" and memoria["punta"] == 2, "memoria: %s" % memoria)
    verifica([n["stato"] for n in passo["nodi"]] == ["raggiungibile"] * 2,
             "reachable through the static: %s" % passo["nodi"])
    dentro = righe(record, "statico.cpp", 7)
    verifica(len(dentro) == 2, "two returns from tieni")
    cornice = dentro[1]["pila"][0]
    verifica([v["nome"] for v in cornice["variabili"]] == ["v", "chiamate"],
             "tieni's frame holds its static int, not the node pointer: %s" % cornice)
    verifica(variabile(cornice, "chiamate")["valore"] == "2", "chiamate read where it is")
    chiamata = [p for p in passi(record) if p["funzione"] == "InsTesta"][0]
    lista = variabile(chiamata["pila"][0], "lista")
    verifica(lista["rif"] == {"funzione": "::", "nome": "tieni::memoria"},
             "InsTesta's reference is to the static: %s" % lista)


def caso_grande(t):
    """A local too large to show, and a reference to memory that cannot be
    read, are shown as such; the trace goes on to the end."""
    record = esegui(t, "grande.cpp", GRANDE)
    passo = righe(record, "grande.cpp", 8)[0]
    buffer = variabile(passo["pila"][0], "buffer")
    verifica(buffer["valore"] is None and buffer["tipo"] == "char [1048576]" and
             buffer.get("illeggibile") == "1048576 bytes, too large to show",
             "the large local: %s" % buffer)
    rotto = variabile(passo["pila"][0], "rotto")
    verifica(rotto["valore"] is None and "cannot read memory at 0x1234" in
             rotto.get("illeggibile", ""), "the reference to 0x1234: %s" % rotto)
    verifica(variabile(passo["pila"][0], "lista")["valore"] == "0x0", "the other locals")
    ultimo = passi(record)[-1]
    verifica([n["stato"] for n in ultimo["nodi"]] == ["liberato"], "the node made and freed")
    # gdb's max-value-size, 64 KiB, is the limit.
    medio = variabile(ultimo["pila"][0], "medio")
    verifica(medio["valore"] is not None and medio["valore"].startswith('"m"'),
             "64 KiB are shown: %s" % str(medio)[:200])
    oltre = variabile(ultimo["pila"][0], "oltre")
    verifica(oltre["valore"] is None and oltre["illeggibile"] == "65537 bytes, too large to show",
             "one byte more is not: %s" % str(oltre)[:200])


def caso_insoliti(t):
    """A thread_local global is in the "::" frame like any other; a
    variable-length array has its value at each step."""
    record = esegui(t, "insoliti.cpp", INSOLITI)
    passo = righe(record, "insoliti.cpp", 10)[0]
    g = globali(passo)
    verifica(g is not None and variabile(g, "locale")["punta"] == 1 and
             passo["nodi"][0]["stato"] == "raggiungibile", "the thread_local: %s" % passo["pila"])
    vla = [variabile(p["pila"][0], "vla")["valore"] for p in righe(record, "insoliti.cpp", 6)]
    verifica(vla == ["{0, 1, 2}"], "the variable-length array: %s" % vla)


def caso_globali(t):
    """Globals holding node pointers are in the "::" frame, last in pila;
    references and NodoLista** name them."""
    record = esegui(t, "globali.cpp", GLOBALI)
    passo = righe(record, "globali.cpp", 17)[0]
    g = globali(passo)
    verifica(g is not None, "a \"::\" frame: %s" % passo["pila"][-1])
    nomi = [v["nome"] for v in g["variabili"]]
    verifica(nomi == ["globale", "coda", "teste", "archivio::riserva"],
             "the node-holding globals, not the int: %s" % nomi)
    verifica(variabile(g, "globale")["punta"] == 1, "globale points at node 1")
    verifica(variabile(g, "archivio::riserva")["punta"] == 4, "riserva at node 4")
    verifica([n["stato"] for n in passo["nodi"]] == ["raggiungibile"] * 4,
             "all reachable through the globals: %s" % passo["nodi"])
    cella = variabile(passo["pila"][0], "cella")
    verifica(cella["cella"] == {"funzione": "::", "nome": "globale"}, "cella: %s" % cella)
    aggiungi = [p for p in passi(record) if p["funzione"] == "aggiungi"
                and p["evento"] == "chiamata"]
    dove = [variabile(p["pila"][0], "dove")["rif"] for p in aggiungi]
    verifica(dove == [{"funzione": "::", "nome": "globale"},
                      {"funzione": "::", "nome": "coda.testa"}], "the references: %s" % dove)


def caso_proprio(t):
    """A learner's own node struct makes nodes of its own type, and another
    allocation of the same size (a long[2]) is none; a node made through an
    alias, by a new that spans lines or by a template's instance is one of
    the type it names."""
    record = esegui(t, "proprio.cpp", PROPRIO)
    ultimo = passi(record)[-1]
    verifica([(n["tipo"], n["campi"][0]["valore"], n["stato"]) for n in ultimo["nodi"]] ==
             [("Nodo", "1", "liberato"), ("Nodo", "2", "liberato"),
              ("NodoLista", "7", "liberato"), ("NodoLista", "8", "liberato"),
              ("NodoLista", "9", "liberato"), ("Nodo", "0", "liberato"),
              ("NodoLista", "0", "liberato")],
             "the learner's Nodo and the NodoLista, not the long[2]: %s" % ultimo["nodi"])
    verifica(valore(ultimo["nodi"][0], "val") == "1" and
             succ(ultimo["nodi"][0], "next") == 2, "a freed Nodo keeps its link: %s" %
             ultimo["nodi"][0])
    verifica([n["allocato"] for n in ultimo["nodi"][5:]] ==
             [{"file": "proprio.cpp", "riga": 4}] * 2,
             "the template's nodes where its new is: %s" % ultimo["nodi"][5:])
    passo = righe(record, "proprio.cpp", 16)[0]
    verifica(variabile(passo["pila"][0], "altro")["punta"] == 4, "altro points at node 4")
    verifica(succ(nodo(passo, 4)) == 3, "node 4 links to node 3")


def caso_dimenticato(t):
    """The forgotten InitLista: a local without an initialiser has no value
    until a line writes it, and what InsTesta did with its garbage shows."""
    record = esegui(t, "dimenticato.cpp", DIMENTICATO)
    prima = righe(record, "dimenticato.cpp", 10)[0]
    cornice = prima["pila"][0]
    lista, x = variabile(cornice, "lista"), variabile(cornice, "x")
    verifica(lista["valore"] is None and lista["punta"] == "?", "lista not set: %s" % lista)
    verifica(x["valore"] is None, "x not set: %s" % x)
    chiamata = next(p for p in passi(record) if p["funzione"] == "InsTesta")
    rif = variabile(chiamata["pila"][0], "lista")
    verifica(rif["valore"] is None and rif["punta"] == "?" and
             rif["rif"] == {"funzione": "costruisci", "nome": "lista"},
             "InsTesta's reference to it: %s" % rif)
    ritorno = righe(record, "dimenticato.cpp", 10, "ritorno")[0]
    lista = variabile(ritorno["pila"][0], "lista")
    verifica(lista["punta"] == 1, "lista set by InsTesta: %s" % lista)
    verifica(succ(nodo(ritorno, 1)) == "?", "the new node's succ is the garbage")
    verifica(variabile(righe(record, "dimenticato.cpp", 11)[0]["pila"][0], "x")["valore"] is None,
             "x not set before its line ran")
    verifica(variabile(righe(record, "dimenticato.cpp", 12)[0]["pila"][0], "x")["valore"] == "3",
             "x set once written")


def caso_riferimento(t):
    """A reference declared in a loop is bound again at each turn."""
    record = esegui(t, "riferimento.cpp", RIFERIMENTO)
    turni = righe(record, "riferimento.cpp", 7)
    rif = [variabile(p["pila"][0], "r")["rif"] for p in turni]
    verifica(rif == [{"funzione": "main", "nome": "a"}, {"funzione": "main", "nome": "b"}],
             "r refers to a, then to b: %s" % rif)
    dopo = righe(record, "riferimento.cpp", 9)[0]
    verifica([variabile(dopo["pila"][0], n)["punta"] for n in ("a", "b")] == [1, 2],
             "each got its node")


def caso_celle(t):
    """A NodoLista** walking the succ cells says which cell at each step."""
    with open(os.path.join(ESEMPI, "inserimento_ordinato.cpp"), encoding="utf-8") as f:
        testo = f.read()
    nome = "inserimento_ordinato.cpp"
    record = esegui(t, nome, testo)
    camminata = riga_con(record, nome, "collegamento = &(*collegamento)->succ;")
    controllo = riga_con(record, nome, "while (*collegamento != nullptr")
    ps = passi(record)
    celle = []  # (call, cella) at each check of the walk
    chiamata = 0
    for p in ps:
        if p["funzione"] == "inserisciOrdinato" and p["evento"] == "chiamata":
            chiamata += 1
        if p["funzione"] == "inserisciOrdinato" and p["riga"] == controllo:
            v = variabile(p["pila"][0], "collegamento")
            verifica(v["tipo"] == "NodoLista **" and v["valore"] is not None,
                     "collegamento set: %s" % v)
            celle.append((chiamata, v["cella"]))
    testa = {"funzione": "main", "nome": "lista"}
    # Values 5, 2, 8, 1, 5 make nodes 1..5; the list is 1 (4), 2 (2), 5 (1), 5 (5), 8 (3).

    def link(ident):
        return {"nodo": ident, "campo": "succ"}
    verifica(celle == [(1, testa), (2, testa), (3, testa), (3, link(2)), (3, link(1)),
                       (4, testa), (5, testa), (5, link(4)), (5, link(2))],
             "the cells walked: %s" % celle)
    passi_avanti = [p for p in ps
                    if p["funzione"] == "inserisciOrdinato" and p["riga"] == camminata]
    verifica(len(passi_avanti) == 4, "one step a cell walked past: %d" % len(passi_avanti))
    fuori = [variabile(p["pila"][0], "collegamento")["cella"] for p in ps
             if p["funzione"] == "inserisciOrdinato" and p["evento"] == "chiamata"]
    verifica(fuori == ["?"] * 5, "not set at the call: %s" % fuori)


def caso_allocati(t):
    """Each node says where it was allocated and freed: the innermost traced
    line at the new and at the delete, the learner's or the library's."""
    for opzioni in ((), ("--library-only",)):
        record = esegui(t, "allocati.cpp", ALLOCATI, opzioni=opzioni)
        nuovo = riga_con(record, LIBRERIA, "lista = new NodoLista{valore, lista};")
        libera = riga_con(record, LIBRERIA, "delete primo;")
        ultimo = passi(record)[-1]

        def campi(v):
            return [{"nome": "valore", "tipo": "int", "valore": v},
                    {"nome": "succ", "tipo": "NodoLista *", "valore": "0x0", "punta": None}]
        atteso = [
            {"id": 1, "tipo": "NodoLista", "dove": "heap", "campi": campi("1"),
             "stato": "liberato", "allocato": {"file": "allocati.cpp", "riga": 3},
             "liberato": {"file": "allocati.cpp", "riga": 9}},
            {"id": 2, "tipo": "NodoLista", "dove": "heap", "campi": campi("2"),
             "stato": "liberato", "allocato": {"file": LIBRERIA, "riga": nuovo},
             "liberato": {"file": LIBRERIA, "riga": libera}}]
        verifica(ultimo["nodi"] == atteso, "%s: %s" % (opzioni, ultimo["nodi"]))
        vivo = next(p for p in passi(record) if len(p["nodi"]) == 1)
        verifica(vivo["nodi"][0]["allocato"] == {"file": "allocati.cpp", "riga": 3} and
                 "liberato" not in vivo["nodi"][0], "a node not freed: %s" % vivo["nodi"])


CASI = {
    "statico": caso_statico,
    "grande": caso_grande,
    "insoliti": caso_insoliti,
    "globali": caso_globali,
    "proprio": caso_proprio,
    "dimenticato": caso_dimenticato,
    "riferimento": caso_riferimento,
    "celle": caso_celle,
    "allocati": caso_allocati,
}


def main():
    programma, lavoro, nome = sys.argv[1], sys.argv[2], sys.argv[3]
    cartella = os.path.join(lavoro, "valori", nome)
    shutil.rmtree(cartella, ignore_errors=True)
    motivo = puo_tracciare(programma, cartella)
    if motivo is not None:
        print("ListaTraccia.valori.%s skipped: %s" % (nome, motivo))
        return 77

    return esegui_caso(CASI, nome, prova(programma, cartella), "ListaTraccia.valori.")


if __name__ == "__main__":
    sys.exit(main())
