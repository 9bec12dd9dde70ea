#!/usr/bin/env python3
"""The tests of what the trace says: learner's programs, each traced by
ListaTraccia and drawn by scrivi_traccia, checked on their JSON (held to the
trace's contract too) and on their sentences: each step's, each folded call
into the library's, with its picture, and the summary.

  prova_frasi.py LISTATRACCIA SCRIVI_TRACCIA WORKDIR CASE

Exits 0 when the case passes, 1 when it fails, 77 when gdb is missing or may
not trace here (then it says why)."""

import html
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from prova_traccia import (  # noqa: E402
    Fallito, contratto, esegui_caso, passi, prova, puo_tracciare, verifica)

# --- the programs -----------------------------------------------------------

VALORE = r"""#include "lista.h"
void imposta(NodoLista* nodo, int da) {
    nodo->valore = da;
}
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 3);
    imposta(lista, 7);
    int v = -1;
    v = lista->valore + 1;
    DelTesta(lista);
    return v == 8 ? 0 : 1;
}
"""

# The garbage that a forgotten InitLista leaves: sporca's locals lie where
# costruisci's will, each the address of a global whose words point on.
GARBAGE = r"""#include "lista.h"
#include <iostream>
unsigned long rumore[8];
int sporca() {
    NodoLista* a = reinterpret_cast<NodoLista*>(&rumore[0]);
    NodoLista* b = a;
    NodoLista* c = a;
    return (a == b) + (b == c);
}
int conta(NodoLista* l) {
    int n = 0;
    while (l != nullptr && n < 9) {
        ++n;
        l = l->succ;
    }
    return n;
}
int costruisci() {
    NodoLista* lista;
    int x;
    InsTesta(lista, 1);
    x = conta(lista);
    return x;
}
int main() {
    rumore[1] = reinterpret_cast<unsigned long>(&rumore[2]);
    rumore[3] = reinterpret_cast<unsigned long>(&rumore[4]);
    sporca();
    std::cout << costruisci() << " nodes\n";
    return 0;
}
"""

PIEGATE = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    InsCoda(lista, 2);
    InsCoda(lista, 3);
    int v = -1;
    EstrCoda(lista, v);
    DelPos(lista, 1);
    ribaltaIterativo(lista);
    DelTesta(lista);
    DelTesta(lista);
    return v == 3 ? 0 : 1;
}
"""

# Each of the library's operations, folded, where it moves the head or
# empties the list and where it does not; a call through a reference of the
# program's own; a read of a freed node inside the library.
OPERAZIONI = r"""#include "lista.h"
void metti(NodoLista*& l, int v) { InsTesta(l, v); }
int main() {
    NodoLista* lista = nullptr;
    int v = -1;
    InsPos(lista, 5, 0);
    InsCoda(lista, 2);
    InsTesta(lista, 1);
    InsPos(lista, 7, 0);
    InsPos(lista, 8, 2);
    InsPos(lista, 9, 10);
    DelPos(lista, 10);
    EstrTesta(lista, v);
    EstrCoda(lista, v);
    EstrPos(lista, v, 1);
    EstrPos(lista, v, 10);
    esiste(lista, v);
    DelPos(lista, 0);
    DelPos(lista, 1);
    DelCoda(lista);
    DelTesta(lista);
    DelTesta(lista);
    DelCoda(lista);
    InsCoda(lista, 3);
    DelCoda(lista);
    metti(lista, 4);
    InsTesta(lista, 5);
    InsTesta(lista, 6);
    ribaltaIterativo(lista);
    ribaltaRicorsivo(lista);
    v = eliminaElemPostoDispari(lista);
    v = eliminaElemPostoPari(lista);
    InsTesta(lista, 9);
    InsTesta(lista, 10);
    NodoLista* vecchia = lista;
    DelTesta(lista);
    EstrTesta(vecchia, v);
    InitLista(lista);
    return 0;
}
"""

# A pointer left on a freed node, whose memory the next node takes.
RIUSO = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    NodoLista* vecchia = lista;
    DelTesta(lista);
    InsTesta(lista, 2);
    DelTesta(lista);
    return vecchia == nullptr;
}
"""

PERDITE = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 3);
    InsTesta(lista, 4);
    NodoLista* altro = new NodoLista{9, nullptr};
    altro = nullptr;
    lista->succ = nullptr;
    return altro == nullptr ? 0 : 1;
}
"""

CRASH = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    NodoLista* mai;
    int x = mai->valore;
    return x;
}
"""

# A crash inside the library, on a list the program broke.
CRASH_LIBRERIA = r"""#include "lista.h"
int main() {
    NodoLista* lista = reinterpret_cast<NodoLista*>(16);
    InsCoda(lista, 1);
    return 0;
}
"""

# Nodes returned by a factory, through two calls, and by a recursion.
RITORNATI = r"""#include "lista.h"
NodoLista* crea(int v) { return new NodoLista{v, nullptr}; }
NodoLista* inoltra(int v) { return crea(v); }
NodoLista* costruisci(int da, int a) {
    if (da > a) {
        return nullptr;
    }
    NodoLista* n = inoltra(da);
    n->succ = costruisci(da + 1, a);
    return n;
}
int main() {
    NodoLista* lista = costruisci(1, 3);
    while (lista != nullptr) {
        NodoLista* via = lista;
        lista = lista->succ;
        delete via;
    }
    return 0;
}
"""

PENDENTE = r"""#include "lista.h"
#include <iostream>
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 3);
    InsTesta(lista, 5);
    NodoLista* ultimo = lista->succ;
    DelCoda(lista);
    std::cout << ultimo->valore << "\n";
    ultimo->valore = 4;
    DelTesta(lista);
    return 0;
}
"""

DOPPIO = r"""#include "lista.h"
int main() {
    NodoLista* lista = nullptr;
    InsTesta(lista, 1);
    NodoLista* copia = lista;
    delete lista;
    delete copia;
    return 0;
}
"""

# Two calls of one function on a line; a node made without an initialiser,
# linked in through a reference.
NIDIFICATE = r"""#include "lista.h"
NodoLista* nuovo(int v, NodoLista* dopo) {
    return new NodoLista{v, dopo};
}
void dopoLaTesta(NodoLista*& lista, int valore) {
    NodoLista* n = new NodoLista;
    int prima = n->valore;
    n->valore = valore + prima - prima;
    n->succ = lista->succ;
    lista->succ = n;
}
int main() {
    NodoLista* lista = nuovo(1, nuovo(2, nullptr));
    dopoLaTesta(lista, 9);
    while (lista != nullptr) {
        DelTesta(lista);
    }
    return 0;
}
"""

# Loops whose head calls on its own line: each i, j is set before the line
# ends; n only once crea's call is back.
CICLI = r"""struct Nodo { int val; Nodo* next; };
void push(Nodo*& head, int v) { head = new Nodo{v, head}; }
Nodo* crea(int v) { return new Nodo{v, nullptr}; }
int main() {
    Nodo* head = nullptr;
    for (int i = 1; i <= 2; ++i) push(head, i);
    for (int k = 0; k < 2; ++k) {
        for (int j = 5; j < 7; ++j) push(head, j);
    }
    Nodo* n = crea(1);
    n->next = head;
    while (n != nullptr) {
        Nodo* dopo = n->next;
        delete n;
        n = dopo;
    }
    return 0;
}
"""

# A doubly linked list in a struct declared with its members' values, and a
# merge with a dummy head on the stack, of two lists built by the library.
DOPPIA = r"""struct DNodo {
    int val;
    DNodo* prec;
    DNodo* succ;
};
struct DLista {
    DNodo* testa;
    DNodo* coda;
};
void aggiungi(DLista& l, int v) {
    DNodo* n = new DNodo{v, l.coda, nullptr};
    if (l.coda == nullptr) {
        l.testa = n;
    } else {
        l.coda->succ = n;
    }
    l.coda = n;
}
int main() {
    DLista l{nullptr, nullptr};
    aggiungi(l, 1);
    delete l.testa;
    return 0;
}
"""

FONDI = r"""#include "lista.h"
NodoLista* fondi(NodoLista* a, NodoLista* b) {
    NodoLista testa;
    NodoLista* coda = &testa;
    while (a != nullptr && b != nullptr) {
        if (a->valore <= b->valore) {
            coda->succ = a;
            a = a->succ;
        } else {
            coda->succ = b;
            b = b->succ;
        }
        coda = coda->succ;
    }
    coda->succ = (a != nullptr) ? a : b;
    return testa.succ;
}
int main() {
    NodoLista* x = nullptr;
    NodoLista* y = nullptr;
    InsCoda(x, 1);
    InsCoda(x, 4);
    InsCoda(y, 2);
    InsCoda(y, 3);
    NodoLista* z = fondi(x, y);
    while (z != nullptr) {
        DelTesta(z);
    }
    return 0;
}
"""

# A reversal that forgets to write the head back, and a free that reads the
# node it has just freed, then deletes the garbage it read.
LIBERA = r"""struct Nodo { int val; Nodo* next; };
void push(Nodo*& head, int v) { head = new Nodo{v, head}; }
void rovescia(Nodo*& head) {
    Nodo* prev = nullptr;
    Nodo* cur = head;
    while (cur != nullptr) {
        Nodo* n = cur->next;
        cur->next = prev;
        prev = cur;
        cur = n;
    }
}
void libera(Nodo* h) {
    while (h != nullptr) {
        delete h;
        h = h->next;
    }
}
int main() {
    Nodo* head = nullptr;
    for (int i = 1; i <= 3; ++i) push(head, i);
    rovescia(head);
    libera(head);
    return 0;
}
"""

# A doubly linked list whose first node is freed, its successor's back link
# left on it, then walked backwards.
# A pointer and a link moved onto a node freed before, and a pointer that
# was on the node when it was freed.
SPOSTATO = r"""struct Nodo { int val; Nodo* succ; };
int main() {
    Nodo* a = new Nodo{1, nullptr};
    Nodo* b = new Nodo{2, nullptr};
    Nodo* p = b;
    delete a;
    p = a;
    b->succ = p;
    delete b;
    return 0;
}
"""

INDIETRO = r"""struct DNodo { int val; DNodo* prec; DNodo* succ; };
struct DLista { DNodo* testa; DNodo* coda; };
void inCoda(DLista& l, int v) {
    DNodo* n = new DNodo{v, l.coda, nullptr};
    if (l.coda == nullptr) l.testa = n; else l.coda->succ = n;
    l.coda = n;
}
void togliPrimo(DLista& l) {
    DNodo* via = l.testa;
    l.testa = via->succ;
    delete via;
}
int main() {
    DLista l{nullptr, nullptr};
    for (int i = 1; i <= 3; ++i) inCoda(l, i * 10);
    togliPrimo(l);
    int s = 0;
    for (DNodo* p = l.coda; p != nullptr; p = p->prec) s += p->val;
    return s;
}
"""

# A learner's singly linked list: a push, a print loop, a free loop, and a
# counter in a static local.
SEMPLICE = r"""#include <iostream>
struct Nodo { int dato; Nodo* next; };
void push(Nodo*& testa, int x) {
    Nodo* n = new Nodo;
    n->dato = x;
    n->next = testa;
    testa = n;
}
void stampa(Nodo* testa) {
    for (Nodo* p = testa; p != nullptr; p = p->next) {
        std::cout << p->dato << " ";
    }
    std::cout << "\n";
}
int conta() {
    static int chiamate = 0;
    return ++chiamate;
}
void libera(Nodo*& testa) {
    while (testa != nullptr) {
        Nodo* tmp = testa;
        testa = testa->next;
        delete tmp;
    }
}
int main() {
    Nodo* lista = nullptr;
    push(lista, 2);
    push(lista, 1);
    stampa(lista);
    conta();
    conta();
    libera(lista);
    return 0;
}
"""

# A list of students: a std::string passed by value lives where the caller
# built it, another place at each call.
STUDENTI = r"""#include <string>
struct Studente { std::string nome; int voto; Studente* next; };
void aggiungi(Studente*& l, std::string nome, int voto) {
    l = new Studente{nome, voto, l};
}
int main() {
    Studente* classe = nullptr;
    aggiungi(classe, "Anna", 28);
    aggiungi(classe, "Bruno", 30);
    while (classe != nullptr) {
        Studente* via = classe;
        classe = classe->next;
        delete via;
    }
    return 0;
}
"""

# A table of sorted lists, a recursive insertion and removal, each call's
# result assigned to an element of the table.
TABELLA = r"""struct Nodo { int v; Nodo* next; };
Nodo* inserisciOrd(Nodo* l, int x) {
    if (l == nullptr || x < l->v) {
        return new Nodo{x, l};
    }
    l->next = inserisciOrd(l->next, x);
    return l;
}
Nodo* rimuovi(Nodo* l, int x) {
    if (l == nullptr) return nullptr;
    if (l->v == x) {
        Nodo* resto = l->next;
        delete l;
        return resto;
    }
    l->next = rimuovi(l->next, x);
    return l;
}
Nodo* tabella[2];
int main() {
    for (int k = 0; k < 3; k++) {
        tabella[k % 2] = inserisciOrd(tabella[k % 2], 10 - k);
    }
    tabella[0] = rimuovi(tabella[0], 10);
    tabella[0] = rimuovi(tabella[0], 8);
    delete tabella[1];
    return 0;
}
"""

# A static local that keeps the last node made, a node passed by value, and
# a free loop through a pointer to the head.
REGISTRO = r"""struct Nodo { int v; Nodo* next; };
Nodo* registro() {
    static Nodo* ultimo = nullptr;
    ultimo = new Nodo{ultimo == nullptr ? 1 : ultimo->v + 1, ultimo};
    return ultimo;
}
int leggi(Nodo n) {
    return n.v;
}
void liberaTutto(Nodo** pp) {
    while (*pp != nullptr) {
        Nodo* t = *pp;
        *pp = t->next;
        delete t;
    }
}
int main() {
    auto a = registro();
    auto b = registro();
    int x = leggi(*b);
    liberaTutto(&b);
    return x + (a != nullptr);
}
"""

# A struct set through a reference while its frame waits: the stack there
# held zeros, so the nulls written leave its bytes as they were.
RIFERITA = r"""#include <cstdio>
struct Nodo { int v; Nodo* prev; Nodo* next; };
struct Lista { Nodo* testa; Nodo* coda; };
void inizializza(Lista& l) {
    l.testa = nullptr;
    l.coda = nullptr;
}
int main() {
    Lista l;
    inizializza(l);
    Nodo* n = new Nodo{1, nullptr, nullptr};
    l.testa = n;
    l.coda = n;
    std::printf("%d\\n", l.testa->v);
    delete n;
    return 0;
}
"""

# The same through a pointer to the struct and through a reference to a
# pointer; pulisci leaves zeros where prova's locals will lie.
PUNTATA = r"""struct Nodo { int v; Nodo* prev; Nodo* next; };
struct Lista { Nodo* testa; Nodo* coda; };
void pulisci() {
    long zeri[8] = {};
    zeri[0] = 0;
}
void svuota(Lista* pl) {
    pl->testa = nullptr;
    pl->coda = nullptr;
}
void azzera(Nodo*& p) {
    p = nullptr;
}
int prova() {
    Lista l;
    Lista* pl = &l;
    svuota(pl);
    Nodo* n;
    azzera(n);
    return n == nullptr && l.testa == nullptr ? 0 : 1;
}
int main() {
    pulisci();
    return prova();
}
"""

# --- reading what was traced ----------------------------------------------


class Esito:
    """A traced program: its records, each step's sentence and folded
    sentence as plain text, the summary's items, and the folder of its
    pictures."""

    def __init__(self, record, frasi, piegate, riepilogo, cartella):
        self.record = record
        self.frasi = frasi  # step -> sentence
        self.piegate = piegate  # step -> the folded call's sentence
        self.riepilogo = riepilogo  # the summary's items, in order
        self.cartella = cartella

    def con(self, schema):
        """The steps whose sentence matches schema."""
        return [s for s, f in sorted(self.frasi.items()) if re.search(schema, f)]

    def piegata(self, schema):
        """The step whose folded sentence matches schema, and the SVG drawn
        for it (what the whole call did)."""
        for s, f in sorted(self.piegate.items()):
            if re.search(schema, f):
                with open(os.path.join(self.cartella, "folded-%04d.svg" % s),
                          encoding="utf-8") as svg:
                    return s, svg.read()
        raise Fallito("no folded call says %r: %s" % (schema, self.piegate))


def testo(frammento):
    return html.unescape(re.sub(r"<[^>]*>", "", frammento)).strip()


def traccia(t, nome, sorgente, stato_atteso):
    stato, _, errori, record, _ = t(nome, sorgente)
    verifica(stato == stato_atteso, "status %d: %s" % (stato, errori[-2000:]))
    contratto(record, nome)
    cartella = os.path.join(t.cartella, "disegni")
    esito = subprocess.run([t.scrivi, os.path.join(t.cartella, "traccia.jsonl"), cartella],
                           capture_output=True, text=True, timeout=120)
    verifica(esito.returncode == 0, "scrivi_traccia: %s" % esito.stderr)
    with open(os.path.join(cartella, "frasi.html"), encoding="utf-8") as f:
        pagina = f.read()
    frasi = {}
    piegate = {}
    for numero, corpo in re.findall(r"<p>(\d+): (.*?)</p>\n", pagina):
        frase, _, piegata = corpo.partition(" <b>folded:</b> ")
        frasi[int(numero)] = testo(frase)
        if piegata:
            piegate[int(numero)] = testo(piegata)
    riepilogo = [testo(v) for v in re.findall(r"<li[^>]*>(.*?)</li>", pagina)]
    return Esito(record, frasi, piegate, riepilogo, cartella)


def mai_perso(esito):
    for p in passi(esito.record):
        persi = [n["id"] for n in p["nodi"] if n["stato"] == "perso"]
        verifica(not persi, "step %d: lost %s in a correct program" % (p["passo"], persi))
    verifica(not esito.con(r"lost"), "a sentence says lost: %s" % esito.con(r"lost"))


# --- the cases ----------------------------------------------------------------------

def caso_valore(t):
    """A value written into a node and into a variable is said, old and new."""
    e = traccia(t, "valore.cpp", VALORE, 0)
    verifica(e.con(r"^#1\.valore is now 7 \(was 3\)\.$"), "the member's write: %s" % e.frasi)
    verifica(e.con(r"^v is now -1 \(was not set\)\.$"), "v declared: %s" % e.frasi)
    verifica(e.con(r"^v is now 8 \(was -1\)\.$"), "v written: %s" % e.frasi)


def caso_garbage(t):
    """A forgotten InitLista: the new node's link holds garbage, said by its
    address, and the walk that follows it reads garbage, said at each step."""
    e = traccia(t, "garbage.cpp", GARBAGE, 0)
    fatto = e.con(r"made #1 \(value 1\), whose succ holds 0x[0-9a-f]+, which is no node")
    verifica(len(fatto) == 1, "the node made with a garbage link: %s" % e.frasi)
    verifica(len(e.con(r"^l now holds 0x[0-9a-f]+, which is no node \(was #1\)\.$")) == 1,
             "l leaves the node for the garbage: %s" % e.frasi)
    verifica(len(e.con(r"^l now holds 0x[0-9a-f]+, which is no node: "
                       r"the program read garbage\.$")) == 2,
             "l follows the garbage twice: %s" % e.frasi)
    verifica(e.con(r"^Wrote 4 nodes\\n\.$"), "what it wrote: %s" % e.frasi)
    # The picture draws l as "?", its address on demand.
    s = e.con(r"^l now holds 0x[0-9a-f]+, which is no node \(was #1\)\.$")[0]
    with open(os.path.join(e.cartella, "step-%04d.svg" % s), encoding="utf-8") as f:
        verifica(re.search(r'data-nome="l">\n<title>l holds 0x[0-9a-f]+, which is no node</title>',
                           f.read()), "l's address on demand")
    # So does the link that holds the garbage in its node's box: the node
    # takes focus, its title the link's address, as the JSON has it.
    s = fatto[0]
    succ = [c for p in passi(e.record) if p["passo"] == s for n in p.get("nodi", [])
            if n["id"] == 1 for c in n["campi"] if c["nome"] == "succ"]
    verifica(succ and succ[0]["punta"] == "?", "#1.succ is no node: %s" % succ)
    with open(os.path.join(e.cartella, "step-%04d.svg" % s), encoding="utf-8") as f:
        verifica(re.search(r'<g class="nodo nuovo" data-id="1"[^>]* tabindex="0"[^>]*>\n'
                           r'<title>succ holds %s, which is no node</title>' % succ[0]["valore"],
                           f.read()), "#1.succ's address on demand")


def caso_piegate(t):
    """Folded calls say every effect on the list and on v, and their
    pictures mark it: InsCoda's node new, DelPos's ghost, the links
    ribaltaIterativo set."""
    e = traccia(t, "piegate.cpp", PIEGATE, 0)
    _, svg = e.piegata(r"^InsCoda\(lista, 2\) added #2 \(value 2\) at the end\.$")
    verifica('class="nodo nuovo" data-id="2"' in svg, "InsCoda's node is new in its picture")
    _, svg = e.piegata(r"^EstrCoda\(lista, v\): v is now 3 \(was -1\)\.$")
    _, svg = e.piegata(r"^DelPos\(lista, 1\) removed #2 \(value 2\)\.$")
    verifica(re.search(r'class="liberato"[^>]*data-id="2"', svg),
             "DelPos's ghost in its picture")
    _, svg = e.piegata(r"^ribaltaIterativo\(lista\) reversed the list, now 3 1; lista now "
                       r"points to #3 \(was #1\)\.$")
    verifica('class="collegamento ricollegato" data-da="3" data-a="1"' in svg,
             "the link the reversal set is marked")
    verifica(not [s for s, f in e.piegate.items() if "changed nothing" in f],
             "no call changed nothing: %s" % e.piegate)


def caso_operazioni(t):
    """Every folded operation says each of its effects in the words of the
    program's own steps: the head moved or emptied, a value written, the
    nodes lost, a pointer left on a freed node, a memory error inside the
    library; and "changed nothing" only where nothing changed."""
    e = traccia(t, "operazioni.cpp", OPERAZIONI, 0)
    attese = [
        r"InsPos\(lista, 5, 0\) changed nothing in the list\.",
        r"InsCoda\(lista, 2\) added #1 \(value 2\) as the list's only node; "
        r"lista now points to #1 \(was null\)\.",
        r"InsTesta\(lista, 1\) added #2 \(value 1\) at the front; lista now points to #2 "
        r"\(was #1\)\.",
        r"InsPos\(lista, 7, 0\) added #3 \(value 7\) at \[1\]\.",
        r"InsPos\(lista, 8, 2\) added #4 \(value 8\) at \[2\]\.",
        r"InsPos\(lista, 9, 10\) changed nothing in the list\.",
        r"DelPos\(lista, 10\) changed nothing in the list\.",
        r"EstrTesta\(lista, v\): v is now 1 \(was -1\)\.",
        r"EstrCoda\(lista, v\): v is now 2 \(was 1\)\.",
        r"EstrPos\(lista, v, 1\): v is now 7 \(was 2\)\.",
        r"EstrPos\(lista, v, 10\) changed nothing in the list\.",
        r"esiste\(lista, v\) returned true\.",
        r"DelPos\(lista, 0\) removed #2 \(value 1\); lista now points to #3 \(was #2\)\.",
        r"DelPos\(lista, 1\) removed #4 \(value 8\)\.",
        r"DelCoda\(lista\) removed #1 \(value 2\)\.",
        r"DelTesta\(lista\) removed #3 \(value 7\); lista now points to null \(was #3\)\.",
        r"DelTesta\(lista\) changed nothing in the list\.",
        r"DelCoda\(lista\) changed nothing in the list\.",
        r"InsCoda\(lista, 3\) added #5 \(value 3\) as the list's only node; "
        r"lista now points to #5 \(was null\)\.",
        r"DelCoda\(lista\) removed #5 \(value 3\); lista now points to null \(was #5\)\.",
        r"InsTesta\(l, v\) added #6 \(value 4\) as the list's only node; "
        r"lista of main now points to #6 \(was null\), written through l\.",
        r"InsTesta\(lista, 5\) added #7 \(value 5\) at the front; lista now points to #7 "
        r"\(was #6\)\.",
        r"InsTesta\(lista, 6\) added #8 \(value 6\) at the front; lista now points to #8 "
        r"\(was #7\)\.",
        r"ribaltaIterativo\(lista\) reversed the list, now 4 5 6; lista now points to #6 "
        r"\(was #8\)\.",
        r"ribaltaRicorsivo\(lista\) reversed the list, now 6 5 4 and returned #8 \(value 6\); "
        r"lista now points to #8 \(was #6\)\.",
        r"eliminaElemPostoDispari\(lista\) removed #7 \(value 5\) and returned 1\.",
        r"eliminaElemPostoPari\(lista\) removed #8 \(value 6\) and returned 1; "
        r"lista now points to #6 \(was #8\)\.",
        r"InsTesta\(lista, 9\) added #9 \(value 9\) at the front; lista now points to #9 "
        r"\(was #6\)\.",
        r"InsTesta\(lista, 10\) added #10 \(value 10\) at the front; lista now points to #10 "
        r"\(was #9\)\.",
        r"DelTesta\(lista\) removed #10 \(value 10\); lista now points to #9 \(was #10\); "
        r"vecchia is left pointing to #10, which is freed\.",
        r"EstrTesta\(vecchia, v\): memory error: line 37 EstrTesta\(vecchia, v\) read "
        r"#10\.valore inside the library, but #10 was freed at line 36; v is now -?\d+ "
        r"\(was 1\)\.",
        r"InitLista\(lista\): lista now points to null \(was #9\); lost: #6 #9, nothing "
        r"points to them any more\.",
    ]
    dette = [f for _, f in sorted(e.piegate.items())]
    verifica(len(dette) == len(attese), "%d folded calls: %s" % (len(dette), dette))
    for detta, attesa in zip(dette, attese):
        verifica(re.fullmatch(attesa, detta), "folded call: %r, not %r" % (detta, attesa))
    # The memory error marks the folded call's sentence as the step's would be.
    s, svg = e.piegata(r"^EstrTesta\(vecchia, v\): memory error")
    with open(os.path.join(e.cartella, "frasi.html"), encoding="utf-8") as f:
        verifica(re.search(r"<p>%d: .*<b>folded:</b> <span class=\"frase errore\">" % s, f.read()),
                 "the folded call with a memory error is marked so")
    # The summary names the program's call too, as it does for a leak.
    verifica("memory error: line 37 EstrTesta(vecchia, v) read #10.valore inside the library, "
             "but #10 was freed at line 36" in e.riepilogo, "the summary: %s" % e.riepilogo)
    _, svg = e.piegata(r"^DelPos\(lista, 0\)")
    verifica('class="puntatore corrente cambiato" data-da="lista"' in svg,
             "the head that DelPos moved is marked in its picture")


def caso_riuso(t):
    """A pointer left on a freed node whose memory a new node took did not
    move: its sentence says the new node is in the freed one's memory."""
    e = traccia(t, "riuso.cpp", RIUSO, 0)
    e.piegata(r"^InsTesta\(lista, 2\) added #2 \(value 2\) as the list's only node; lista now "
              r"points to #2 \(was null\); vecchia now points to #2 \(was #1\): #2 was made in "
              r"freed #1's memory\.$")


def caso_perdite(t):
    """The summary names the program's lines, never the library's: a node lost
    at its line apart from one still reachable."""
    e = traccia(t, "perdite.cpp", PERDITE, 0)
    verifica(e.riepilogo == [
        "#1 (value 3) was lost at line 8, never freed: made at line 4",
        "#3 (value 9) was lost at line 7, never freed: made at line 6",
        "#2 (value 4) is still reachable at the end, never freed: made at line 5",
        "the program exited with status 0"], "the summary: %s" % e.riepilogo)


def caso_crash(t):
    """A crash comes first in the summary, with its cause in words."""
    e = traccia(t, "crash.cpp", CRASH, 139)
    verifica(e.riepilogo[0] == "SIGSEGV at line 6: mai->valore read through mai, which was never "
             "set; the program was killed (exit status 139)", "the crash: %s" % e.riepilogo)
    verifica(e.riepilogo[1:] == [
        "#1 (value 1) is still reachable at the end, never freed: made at line 4"],
        "then the node: %s" % e.riepilogo)


def caso_crash_libreria(t):
    """A crash inside a folded call is told at the program's call, as its
    memory errors and leaks are, never at the library's line."""
    e = traccia(t, "crash_libreria.cpp", CRASH_LIBRERIA, 139)
    verifica(e.riepilogo[0] == "SIGSEGV at line 4 InsCoda(lista, 1), inside the library; the "
             "program was killed (exit status 139)", "the crash: %s" % e.riepilogo)
    verifica(not [v for v in e.riepilogo if "lista.cpp" in v], "no library line: %s" % e.riepilogo)


def caso_ritornati(t):
    """Nodes returned by a factory, through two calls and by a recursion
    are named as nodes, and none of them is ever lost."""
    e = traccia(t, "ritornati.cpp", RITORNATI, 0)
    mai_perso(e)
    verifica(len(e.con(r"^crea returned #\d \(value \d\)")) == 3, "crea's: %s" % e.frasi)
    verifica(len(e.con(r"^inoltra returned #\d \(value \d\) into n")) == 3,
             "inoltra's: %s" % e.frasi)
    verifica(e.con(r"^costruisci returned #1 \(value 1\) into lista"), "the list: %s" % e.frasi)
    verifica(e.con(r"^costruisci returned null into n->succ"), "the end: %s" % e.frasi)
    verifica(not e.con(r"0x"), "no address: %s" % e.con(r"0x"))


def errori_memoria(esito):
    return [e for r in esito.record for e in r.get("memoria", [])]


def caso_pendente(t):
    """A read and a write through a freed node are caught at their lines, said
    with the pointer and the node, and the run goes on to its end."""
    e = traccia(t, "pendente.cpp", PENDENTE, 0)
    verifica(errori_memoria(e) == [
        {"errore": "liberato", "accesso": "lettura", "nodo": 1, "campo": "valore",
         "file": "pendente.cpp", "riga": 9},
        {"errore": "liberato", "accesso": "scrittura", "nodo": 1, "campo": "valore",
         "file": "pendente.cpp", "riga": 10}], "the errors: %s" % errori_memoria(e))
    letto = "line 9 read #1.valore through ultimo, but #1 was freed at line 8"
    scritto = "line 10 wrote #1.valore through ultimo, but #1 was freed at line 8"
    verifica(len(e.con("^Memory error: " + re.escape(letto) + "; wrote ")) == 1,
             "the read, at the step after it: %s" % e.frasi)
    verifica(len(e.con("^Memory error: " + re.escape(scritto) + r"\.$")) == 1,
             "the write: %s" % e.frasi)
    verifica(e.riepilogo[:2] == ["memory error: " + letto, "memory error: " + scritto],
             "the summary lists them first: %s" % e.riepilogo)
    # To main's return: g++ steps on to its closing brace too, clang++ does
    # not (its line table has no statement there).
    verifica(passi(e.record)[-1]["riga"] in (12, 13) and e.record[-1].get("fine") == "uscito",
             "the run goes on to its end: %s" % e.record[-1])


def caso_doppio(t):
    """A double free is caught at its line; the C library still stops the
    program there, as it would without the tracer, and the summary says
    so first."""
    e = traccia(t, "doppio.cpp", DOPPIO, 134)
    verifica(e.record[-1].get("memoria") == [
        {"errore": "doppio", "nodo": 1, "file": "doppio.cpp", "riga": 7}],
        "the last record holds it: %s" % e.record[-1])
    verifica(e.record[-1]["riga"] == 7 and e.record[-1]["segnale"] == "SIGABRT",
             "stopped at its line: %s" % e.record[-1])
    verifica(e.riepilogo[:2] == [
        "SIGABRT at line 7, after the memory error it made there; the program was killed "
        "(exit status 134)",
        "memory error: line 7 freed #1 again, through copia: it was freed at line 6"],
        "the summary: %s" % e.riepilogo)


def caso_nidificate(t):
    """Of two calls on a line, neither is said to return into the variable;
    a node made without an initialiser has its value not set until written,
    and a read of it before is an error;
    a link written through a reference says so."""
    e = traccia(t, "nidificate.cpp", NIDIFICATE, 0)
    # Each return is its step's first part or a later one: g++ steps on to
    # nuovo's closing brace after the node is made, clang++ returns from the
    # line that made it ("nuovo returned #1 (value 2); made #1 (value 2).").
    ritorni = [r for f in e.frasi.values()
               for r in re.findall(r"(?:^|; )(nuovo returned [^;.]*)", f)]
    verifica(len(ritorni) == 2 and all(re.fullmatch(r"nuovo returned #\d \(value \d\)", r)
                                       for r in ritorni),
             "two returns, into no variable: %s" % e.frasi)
    verifica(e.con(r"^Made #3 \(value not set\); n now points to #3 \(was not set\)\.$"),
             "the node made without an initialiser: %s" % e.frasi)
    verifica(e.con(r"^Memory error: line 7 read #3\.valore through n, which was never set; "
                   r"prima is now -842150451 \(was not set\)\.$"),
             "the read of the member never set: %s" % e.frasi)
    verifica([m for r in e.record for m in r.get("memoria", [])] == [
        {"errore": "non_impostato", "accesso": "lettura", "nodo": 3, "campo": "valore",
         "file": "nidificate.cpp", "riga": 7}], "only that read is an error")
    verifica(e.con(r"^#3\.valore is now 9 \(was not set\)\.$"), "its value: %s" % e.frasi)
    verifica(e.con(r"^#2\.succ now points to #3 \(was #1\), written through lista->succ\.$"),
             "the link written through the reference: %s" % e.frasi)
    mai_perso(e)


def caso_cicli(t):
    """A local declared on a line that is still running (a loop's head with
    a call on it) has its value once the line wrote it, not before; one
    whose line waits for a call's result has none until it ends."""
    e = traccia(t, "cicli.cpp", CICLI, 0)
    verifica(e.con(r"^Call of push, head bound to head of main, v is 1; i of main is now 1 "
                   r"\(was not set\)\.$"), "i set before the call: %s" % e.frasi)
    verifica(e.con(r"^i is now 2 \(was 1\)\.$"), "i's next turn: %s" % e.frasi)
    verifica(len(e.con(r"j is now 6 \(was 5\)\.$")) == 2, "j's turns: %s" % e.frasi)
    verifica(not e.con(r"(i|j) is now \d \(was not set\)"), "a set local said unset: %s" % e.frasi)
    ritorno = e.con(r"^crea returned #7 \(value 1\) into n")
    verifica(ritorno and e.frasi[ritorno[0] + 1] == "n now points to #7 (was not set).",
             "n set when its line ends: %s" % e.frasi)
    mai_perso(e)


def caso_strutture(t):
    """A struct's members set by its declaration are said, from not set; a
    folded call says what it did to the list it was given, the program's
    second list too; a node on the stack is said gone when its frame is."""
    e = traccia(t, "doppia.cpp", DOPPIA, 0)
    verifica(e.con(r"^l\.testa now points to null \(was not set\); "
                   r"l\.coda now points to null \(was not set\)\.$"),
             "the struct's members: %s" % e.frasi)
    verifica(e.con(r"^l\.testa of main now points to #1 \(was null\), written through l\.testa\.$"),
             "a member written through the struct's reference: %s" % e.frasi)
    mai_perso(e)
    e = traccia(t, "fondi.cpp", FONDI, 0)
    for schema in (r"^InsCoda\(x, 1\) added #1 \(value 1\) as the list's only node; "
                   r"x now points to #1 \(was null\)\.$",
                   r"^InsCoda\(y, 2\) added #3 \(value 2\) as the list's only node; "
                   r"y now points to #3 \(was null\)\.$",
                   r"^InsCoda\(y, 3\) added #4 \(value 3\) at the end\.$",
                   r"^DelTesta\(z\) removed #1 \(value 1\); z now points to #3 \(was #1\); "
                   r"x is left pointing to #1, which is freed\.$",
                   r"^DelTesta\(z\) removed #2 \(value 4\); z now points to null \(was #2\)\.$"):
        verifica([f for f in e.piegate.values() if re.search(schema, f)],
                 "%s: %s" % (schema, e.piegate))
    verifica(e.con(r"^#\d\.succ now points to #1 \(was not set\), written through coda->succ\.$"),
             "the dummy head's link: %s" % e.frasi)
    verifica(e.con(r"[Mm]ade testa, #5 \(value not set\)"), "the dummy head made: %s" % e.frasi)
    verifica(e.con(r"^fondi returned #1 \(value 1\) into z; #5 \(testa\) is gone: "
                   r"its scope ended\.$"), "the dummy head goes with fondi: %s" % e.frasi)
    mai_perso(e)


def caso_libera(t):
    """A crash in a delete of garbage says the garbage; the read through the
    freed node that fetched it is said at its step; nodes lost at a return
    are lost at that line."""
    e = traccia(t, "libera.cpp", LIBERA, 139)
    verifica(e.con(r"^Memory error: line 16 read #3\.next through h, but #3 was freed at "
                   r"line 15; h now holds 0x[0-9a-f]+, which is no node \(was #3\)\.$"),
             "the read through the freed node: %s" % e.frasi)
    verifica(re.match(r"^SIGSEGV at line 15: delete h on h, which holds 0x[0-9a-f]+, no node; "
                      r"the program was killed \(exit status 139\)$", e.riepilogo[0]),
             "the crash's cause: %s" % e.riepilogo)
    verifica(e.riepilogo[2:4] == ["#1 (value 1) was lost at line 12, never freed: made at line 2",
                                  "#2 (value 2) was lost at line 12, never freed: made at line 2"],
             "the lost nodes: %s" % e.riepilogo)


def caso_indietro(t):
    """A back link left on a freed node is said when it is left, and the
    walk that follows it errs at its line; the crash names every way the
    line goes through the garbage pointer, since it does not show which."""
    e = traccia(t, "indietro.cpp", INDIETRO, 139)
    verifica(e.con(r"^Freed #1 \(value 10\); via is left pointing to #1, which is freed; "
                   r"#2\.prec is left pointing to #1, which is freed\.$"), "the free: %s" % e.frasi)
    verifica(e.con(r"^Memory error: line 18 read #1\.val through p, but #1 was freed at line 11; "
                   r"memory error: line 18 read #1\.prec through p"), "the walk: %s" % e.frasi)
    verifica(re.match(r"^SIGSEGV at line 18: p->prec or p->val read through p, which holds "
                      r"0x[0-9a-f]+, no node; the program was killed \(exit status 139\)$",
                      e.riepilogo[0]), "the crash: %s" % e.riepilogo)
    verifica("#2.prec was left pointing to #1, which is freed" in e.riepilogo,
             "the back link left: %s" % e.riepilogo)


def caso_spostato(t):
    """A pointer or a link moved onto a node freed before is said to point to
    a freed node; one that held the node when it was freed is left pointing."""
    e = traccia(t, "spostato.cpp", SPOSTATO, 0)
    verifica(e.con(r"^Freed #1 \(value 1\); a is left pointing to #1, which is freed\.$"),
             "the free: %s" % e.frasi)
    verifica(e.con(r"^p now points to #1 \(was #2\), which is freed\.$"),
             "the pointer moved: %s" % e.frasi)
    verifica(e.con(r"^#2\.succ now points to #1 \(was null\), which is freed, written through "
                   r"b->succ\.$"), "the link moved: %s" % e.frasi)
    verifica(e.con(r"^Freed #2 \(value 2\); b is left pointing to #2, which is freed\.$"),
             "the second free: %s" % e.frasi)
    verifica(not e.con(r"p is left pointing|#2\.succ is left pointing"),
             "said left pointing: %s" % e.frasi)


def caso_semplice(t):
    """A call says what its parameters were bound to, never a static local;
    a local whose block ended is said gone, never "nothing changed"."""
    e = traccia(t, "semplice.cpp", SEMPLICE, 0)
    for frase in ("Call of push, testa bound to lista of main, x is 2.",
                  "Call of push, testa bound to lista of main, x is 1.",
                  "Call of stampa, testa points to #2.",
                  "Call of libera, testa bound to lista of main."):
        verifica(frase in e.frasi.values(), "%s: %s" % (frase, e.frasi))
    verifica(len(e.con(r"^Call of conta\.$")) == 2, "conta's static: %s" % e.frasi)
    verifica(len(e.con(r"^p is gone: its scope ended\.$")) == 1, "the loop's p: %s" % e.frasi)
    verifica(len(e.con(r"^Freed #\d \(value \d\); tmp is gone: its scope ended\.$")) == 2,
             "the free loop's tmp: %s" % e.frasi)
    mai_perso(e)


def caso_studenti(t):
    """A class parameter passed by value shows each call's own value, in the
    JSON and in the call's sentence."""
    e = traccia(t, "studenti.cpp", STUDENTI, 0)
    for nome, voto in (("Anna", 28), ("Bruno", 30)):
        frase = 'Call of aggiungi, l bound to classe of main, nome is "%s", voto is %d.' % (
            nome, voto)
        verifica(frase in e.frasi.values(), "%s: %s" % (frase, e.frasi))
    for p in passi(e.record):
        cornice = p["pila"][0]
        if cornice["funzione"] == "aggiungi":
            valori = {v["nome"]: v["valore"] for v in cornice["variabili"]}
            verifica(valori["nome"] == {"28": '"Anna"', "30": '"Bruno"'}[valori["voto"]],
                     "step %d: %s" % (p["passo"], valori))
    mai_perso(e)


def caso_tabella(t):
    """A call's result assigned to an element of an array is said to go
    into it; a recursion's inner result into the link."""
    e = traccia(t, "tabella.cpp", TABELLA, 0)
    for schema in (r"^inserisciOrd returned #1 \(value 10\) into tabella\[k % 2\]\.$",
                   r"^inserisciOrd returned #3 \(value 8\) into tabella\[k % 2\]\.$",
                   r"^rimuovi returned null into l->next\.$",
                   r"^rimuovi returned #3 \(value 8\) into tabella\[0\]\.$",
                   r"^rimuovi returned null into tabella\[0\]\.$"):
        verifica(e.con(schema), "%s: %s" % (schema, e.frasi))
    verifica(e.riepilogo == ["every node was freed",
                             "the global tabella[1] was left pointing to #2, which is freed",
                             "the program exited with status 0"],
             "the summary: %s" % e.riepilogo)
    mai_perso(e)


def caso_registro(t):
    """A static local is said by its name and function, never as a global; a
    node passed by value is made by the call, named; a pointer to a cell
    says which."""
    e = traccia(t, "registro.cpp", REGISTRO, 3)
    for frase in ("Made #1 (value 1); registro::ultimo now points to #1 (was null).",
                  "Call of leggi; made n, #3 (value 2).",
                  "Call of liberaTutto, pp points to the cell b of main."):
        verifica(frase in e.frasi.values(), "%s: %s" % (frase, e.frasi))
    verifica(not e.con(r"global registro"), "a global: %s" % e.con(r"global registro"))
    verifica("registro::ultimo was left pointing to #2, which is freed" in e.riepilogo,
             "the summary: %s" % e.riepilogo)
    mai_perso(e)


def caso_riferiti(t):
    """A local of a waiting frame written through a reference or a pointer
    is said at the step after the line that writes it, though its bytes
    stay the same (nulls over zeros), and not again when the call returns."""
    for nome, sorgente, dopo, ritorni in (
            ("riferita.cpp", RIFERITA,
             {"l.testa of main now points to null (was not set), written through l.testa; "
              "l.coda of main now points to null (was not set), written through l.coda."},
             {"inizializza returned."}),
            ("puntata.cpp", PUNTATA,
             {"l.testa of prova now points to null (was not set); "
              "l.coda of prova now points to null (was not set).",
              "n of prova now points to null (was not set), written through p."},
             {"svuota returned.", "azzera returned."})):
        e = traccia(t, nome, sorgente, 0)
        for frase in dopo | ritorni:
            verifica(frase in e.frasi.values(), "%s: %s" % (frase, e.frasi))
        verifica(not e.con(r"returned.*written through"),
                 "a return says the write again: %s" % e.con(r"returned.*written through"))


CASI = {
    "riferiti": caso_riferiti,
    "registro": caso_registro,
    "tabella": caso_tabella,
    "studenti": caso_studenti,
    "semplice": caso_semplice,
    "spostato": caso_spostato,
    "indietro": caso_indietro,
    "libera": caso_libera,
    "strutture": caso_strutture,
    "cicli": caso_cicli,
    "nidificate": caso_nidificate,
    "pendente": caso_pendente,
    "doppio": caso_doppio,
    "valore": caso_valore,
    "garbage": caso_garbage,
    "piegate": caso_piegate,
    "operazioni": caso_operazioni,
    "riuso": caso_riuso,
    "perdite": caso_perdite,
    "crash": caso_crash,
    "crash_libreria": caso_crash_libreria,
    "ritornati": caso_ritornati,
}


def main():
    programma, scrivi, lavoro, nome = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    cartella = os.path.join(lavoro, "frasi", nome)
    shutil.rmtree(cartella, ignore_errors=True)
    motivo = puo_tracciare(programma, cartella)
    if motivo is not None:
        print("ListaTraccia.frasi.%s skipped: %s" % (nome, motivo))
        return 77
    t = prova(programma, cartella)
    t.scrivi = scrivi
    return esegui_caso(CASI, nome, t, "ListaTraccia.frasi.")


if __name__ == "__main__":
    sys.exit(main())
