#!/usr/bin/env python3
"""The tests of reads and writes outside any object: learner's programs that
reach the heap through a pointer where no live block is (past the end of an
array or of a node, in the gap between two blocks, before a block's start,
in a block freed, at a
block's old address after realloc moved it) or a local array at an index
past its end or before its start, each caught at its line, said
with the pointer and the block or the array, and listed in the summary, while the run goes
on to its end; and correct programs of every shape (the standard library's
containers and strings, arrays within bounds, node arrays, a recursion, a
doubly linked and a circular list, the C allocator's functions, the stack
and globals through pointers, loops over local arrays, 2-D ones, arrays of
nodes and arrays in a struct, all within bounds, a freed node's memory that a string took),
which must raise no memory error at all.

  prova_fuori.py LISTATRACCIA SCRIVI_TRACCIA WORKDIR CASE

CASE is errori or corretti. Exits 0 when the case passes, 1 when it fails,
77 when gdb is missing or may not trace here (then it says why)."""

import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from prova_frasi import errori_memoria, traccia  # noqa: E402
from prova_traccia import esegui_caso, passi, prova, puo_tracciare, verifica  # noqa: E402

# --- programs with one access outside any object --------------------------------
# (file, source, the error's line, access, bytes, the block: its size, the
# line that made it, the line that freed it or None, and the sentence).

OLTRE = r"""#include <iostream>
int main() {
    int* a = new int[3];
    for (int i = 0; i <= 3; ++i) {
        a[i] = i;
    }
    std::cout << a[2] << "\n";
    delete[] a;
    return 0;
}
"""

NODO = r"""struct Nodo {
    int val;
    Nodo* next;
};
int main() {
    Nodo* n = new Nodo{1, nullptr};
    n->next = n;
    n[1].val = 2;
    delete n;
    return 0;
}
"""

INTERVALLO = r"""#include <iostream>
int main() {
    int* a = new int[2];
    int* b = new int[2];
    a[0] = 1;
    b[0] = 2;
    int x = a[6];
    std::cout << (x != 0) << "\n";
    delete[] b;
    delete[] a;
    return 0;
}
"""

PRIMA = r"""#include <iostream>
int main() {
    int* a = new int[3];
    int* b = new int[3];
    b[0] = a[0] = 1;
    int x = b[-1];
    std::cout << (x == 1) << "\n";
    delete[] b;
    delete[] a;
    return 0;
}
"""

RIALLOCATO = r"""#include <cstdlib>
int main() {
    int* v = static_cast<int*>(std::malloc(4 * sizeof(int)));
    int* u = static_cast<int*>(std::malloc(sizeof(int)));
    v[0] = 1;
    int* w = static_cast<int*>(std::realloc(v, 40 * sizeof(int)));
    int y = v[0];
    w[1] = y;
    std::free(w);
    std::free(u);
    return 0;
}
"""

LIBERATO = r"""#include <iostream>
int main() {
    int* a = new int[4];
    a[2] = 5;
    delete[] a;
    int x = a[2];
    std::cout << (x == 5) << "\n";
    return 0;
}
"""

ERRORI = [
    ("oltre.cpp", OLTRE, 5, "scrittura", 12, 3, None,
     r"line 5 wrote 4 bytes at 0x[0-9a-f]+ through a, past the end of the 12-byte block made "
     r"at line 3: outside any object"),
    ("nodo.cpp", NODO, 8, "scrittura", 16, 6, None,
     r"line 8 wrote 4 bytes at 0x[0-9a-f]+ through n, past the end of the 16-byte block made "
     r"at line 6: outside any object"),
    ("intervallo.cpp", INTERVALLO, 7, "lettura", 8, 3, None,
     r"line 7 read 4 bytes at 0x[0-9a-f]+ through a, 16 bytes past the end of the 8-byte "
     r"block made at line 3: outside any object"),
    ("prima.cpp", PRIMA, 6, "lettura", 12, 4, None,
     r"line 6 read 4 bytes at 0x[0-9a-f]+ through b, 4 bytes before the start of the 12-byte "
     r"block made at line 4: outside any object"),
    ("riallocato.cpp", RIALLOCATO, 7, "lettura", 16, 3, 6,
     r"line 7 read 4 bytes at 0x[0-9a-f]+ through v, inside the 16-byte block made at line 3 "
     r"and freed at line 6 by realloc, which moved it to 0x[0-9a-f]+: outside any object"),
    ("liberato.cpp", LIBERATO, 6, "lettura", 16, 3, 5,
     r"line 6 read 4 bytes at 0x[0-9a-f]+ through a, inside the 16-byte block made at line 3 "
     r"and freed at line 5: outside any object"),
]


# --- local arrays at an index past their end or before their start -----------------
# (file, source, the error's line, access, bytes, the array: its name, size
# and element's size, and the sentence).

PILA_SCRITTA = r"""#include "lista.h"
int main() {
    NodoLista* nodi[10];
    int n = 0;
    for (; n < 10; ++n) {
        nodi[n] = nullptr;
    }
    nodi[n] = nodi[0];
    return 0;
}
"""

PILA_LETTA = r"""#include <iostream>
int main() {
    int a[4] = {1, 2, 3, 4};
    int s = 0;
    for (int i = 0; i <= 4; ++i) {
        s += a[i];
    }
    std::cout << (s != 0) << "\n";
    return 0;
}
"""

PILA_PRIMA = r"""#include <iostream>
int main() {
    long v[3] = {7, 8, 9};
    int k = -1;
    long x = v[k];
    std::cout << (x != 7) << "\n";
    return 0;
}
"""

ERRORI_PILA = [
    ("pila_scritta.cpp", PILA_SCRITTA, 8, "scrittura", 8, ("nodi", 80, 8),
     r"line 8 wrote 8 bytes at 0x[0-9a-f]+ through nodi\[10\], past the end of the 80-byte "
     r"array nodi: outside any object"),
    ("pila_letta.cpp", PILA_LETTA, 6, "lettura", 4, ("a", 16, 4),
     r"line 6 read 4 bytes at 0x[0-9a-f]+ through a\[4\], past the end of the 16-byte array a: "
     r"outside any object"),
    ("pila_prima.cpp", PILA_PRIMA, 5, "lettura", 8, ("v", 24, 8),
     r"line 5 read 8 bytes at 0x[0-9a-f]+ through v\[-1\], 8 bytes before the start of the "
     r"24-byte array v: outside any object"),
]


def errori_pila(t):
    """Each access at an index outside a local array is one error, at its
    line, with the array; said at its step and first in the summary, and
    the run goes on to its end."""
    for nome, sorgente, riga, accesso, byte, (array, dimensione, elemento), frase in \
            ERRORI_PILA:
        e = traccia(t, nome, sorgente, 0)
        errori = errori_memoria(e)
        verifica(len(errori) == 1, "%s: one error: %s" % (nome, errori))
        errore = errori[0]
        variabile = errore.get("variabile", {})
        verifica(errore["errore"] == "fuori" and errore["accesso"] == accesso and
                 errore.get("byte") == byte and (errore["file"], errore["riga"]) == (nome, riga)
                 and "blocco" not in errore and "seguente" not in errore,
                 "%s: the error: %s" % (nome, errore))
        verifica((variabile.get("nome"), variabile.get("dimensione"),
                  variabile.get("elemento")) == (array, dimensione, elemento),
                 "%s: the array: %s" % (nome, variabile))
        indirizzo = int(errore["indirizzo"], 16)
        inizio = int(variabile["inizio"], 16)
        verifica(indirizzo < inizio or indirizzo >= inizio + dimensione,
                 "%s: the address %s and the array %s" % (nome, errore["indirizzo"], variabile))
        detti = e.con("^Memory error: " + frase + r"[;.]")
        verifica(len(detti) == 1, "%s: said once, at its step: %s" % (nome, e.frasi))
        verifica(passi(e.record)[detti[0]]["memoria"] == errori,
                 "%s: said at the step that carries it" % nome)
        verifica(re.fullmatch("memory error: " + frase, e.riepilogo[0]),
                 "%s: the summary lists it first: %s" % (nome, e.riepilogo))
        verifica(e.record[-1]["fine"] == "uscito" and e.riepilogo[-1] ==
                 "the program exited with status 0", "%s: the run goes on: %s" %
                 (nome, e.record[-1]))


def caso_errori(t):
    """Each access outside any object is one error, at its line, with the
    block it is in or past the end of; its step's sentence says it first,
    the summary lists it, and the run goes on to its end."""
    for nome, sorgente, riga, accesso, dimensione, fatto, liberato, frase in ERRORI:
        e = traccia(t, nome, sorgente, 0)
        errori = errori_memoria(e)
        verifica(len(errori) == 1, "%s: one error: %s" % (nome, errori))
        errore = errori[0]
        # Before a block's start, the block is the one above.
        prima = "before the start" in frase
        blocco = errore.get("seguente" if prima else "blocco", {})
        verifica(errore["errore"] == "fuori" and errore["accesso"] == accesso and
                 errore["byte"] == 4 and (errore["file"], errore["riga"]) == (nome, riga),
                 "%s: the error: %s" % (nome, errore))
        verifica(blocco.get("dimensione") == dimensione and
                 blocco.get("allocato") == {"file": nome, "riga": fatto} and
                 blocco.get("liberato") == (None if liberato is None else
                                            {"file": nome, "riga": liberato}),
                 "%s: the block: %s" % (nome, blocco))
        indirizzo = int(errore["indirizzo"], 16)
        inizio = int(blocco["inizio"], 16)
        verifica(inizio <= indirizzo < inizio + dimensione if liberato is not None
                 else indirizzo < inizio if prima
                 else indirizzo >= inizio + dimensione,
                 "%s: the address %s and the block %s" % (nome, errore["indirizzo"], blocco))
        detti = e.con("^Memory error: " + frase + r"[;.]")
        verifica(len(detti) == 1, "%s: said once, at its step: %s" % (nome, e.frasi))
        verifica(passi(e.record)[detti[0]]["memoria"] == errori,
                 "%s: said at the step that carries it" % nome)
        verifica(re.fullmatch("memory error: " + frase, e.riepilogo[0]) and
                 not [v for v in e.riepilogo[1:] if "memory error" in v],
                 "%s: the summary lists it first, once: %s" % (nome, e.riepilogo))
        verifica(e.record[-1]["fine"] == "uscito" and e.riepilogo[-1] ==
                 "the program exited with status 0", "%s: the run goes on: %s" %
                 (nome, e.record[-1]))
    errori_pila(t)


# --- correct programs: no error at any step ----------------------------------------

CONTENITORI = r"""#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
struct Nodo {
    std::string nome;
    Nodo* next;
};
int main() {
    std::vector<int> v;
    for (int i = 0; i < 40; ++i) {
        v.push_back(40 - i);
    }
    std::sort(v.begin(), v.end());
    int* dati = v.data();
    int s = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        s += dati[i];
        int& r = v[i];
        r += 1;
    }
    std::string t = "ciao";
    for (int i = 0; i < 10; ++i) {
        t += " mondo";
    }
    char* c = &t[0];
    c[1] = 'I';
    std::istringstream in("3 4 5");
    for (int x = 0; in >> x;) {
        s += x;
    }
    std::map<int, std::string> m;
    m[3] = t;
    m[1] = "uno";
    for (auto& coppia : m) {
        s += static_cast<int>(coppia.second.size());
    }
    auto u = std::make_unique<int[]>(5);
    u[4] = 2;
    Nodo* n = new Nodo{"primo nodo, con un nome lungo abbastanza", nullptr};
    n->next = new Nodo{"secondo", nullptr};
    n->nome += "!";
    s += static_cast<int>(n->next->nome.size());
    delete n->next;
    delete n;
    int* a = new int[5];
    for (int* p = a; p != a + 5; ++p) {
        *p = 1;
    }
    s += a[4];
    delete[] a;
    std::cout << s << t << "\n";
    try {
        throw std::string("eccezione");
    } catch (const std::string& e) {
        s += static_cast<int>(e.size());
    }
    std::vector<std::vector<int>> g(3, std::vector<int>(3, 1));
    g[2][2] = s;
    return g[2][2] > 0 ? 0 : 1;
}
"""

LISTE = r"""#include <cstdlib>
#include <cstring>
#include <iostream>
#include <malloc.h>
#include "lista.h"
struct DNodo {
    int val;
    DNodo* prec;
    DNodo* succ;
};
struct CNodo {
    int val;
    CNodo* next;
};
NodoLista* costruisci(int da, int a) {
    if (da > a) {
        return nullptr;
    }
    NodoLista* n = new NodoLista;
    n->valore = da;
    n->succ = costruisci(da + 1, a);
    return n;
}
CNodo globali[3];
int main() {
    NodoLista* lista = costruisci(1, 6);
    int s = 0;
    for (NodoLista* p = lista; p != nullptr; p = p->succ) {
        s += p->valore;
    }
    while (lista != nullptr) {
        NodoLista* via = lista;
        lista = lista->succ;
        delete via;
    }
    InsTesta(lista, 1);
    InsCoda(lista, 2);
    DelTesta(lista);
    DelTesta(lista);
    DNodo* testa = nullptr;
    for (int i = 0; i < 4; ++i) {
        DNodo* d = new DNodo{i, nullptr, testa};
        if (testa != nullptr) {
            testa->prec = d;
        }
        testa = d;
    }
    for (DNodo* d = testa; d != nullptr; d = d->succ) {
        s += d->val + (d->prec != nullptr ? d->prec->val : 0);
    }
    while (testa != nullptr) {
        DNodo* dopo = testa->succ;
        delete testa;
        testa = dopo;
    }
    CNodo* c = new CNodo{1, nullptr};
    c->next = new CNodo{2, c};
    CNodo* giro = c;
    for (int k = 0; k < 5; ++k) {
        s += giro->val;
        giro = giro->next;
    }
    delete c->next;
    delete c;
    NodoLista* arr = new NodoLista[3];
    for (int i = 0; i < 3; ++i) {
        arr[i].valore = i;
        arr[i].succ = i + 1 < 3 ? &arr[i + 1] : nullptr;
    }
    for (NodoLista* p = arr; p != nullptr; p = p->succ) {
        s += p->valore;
    }
    delete[] arr;
    CNodo locali[3];
    for (int i = 0; i < 3; ++i) {
        locali[i].val = i;
        locali[i].next = &locali[(i + 1) % 3];
        globali[i].next = &globali[i];
    }
    CNodo* q = locali;
    s += q[2].val + q->next->val + globali[1].next->val;
    int* v = static_cast<int*>(std::malloc(3 * sizeof(int)));
    int* u = static_cast<int*>(std::calloc(4, sizeof(int)));
    v = static_cast<int*>(std::realloc(v, 100 * sizeof(int)));
    v[99] = u[3];
    std::size_t quanto = malloc_usable_size(u);
    u[quanto / sizeof(int) - 1] = 5;
    void* allineato = nullptr;
    if (posix_memalign(&allineato, 64, 128) == 0) {
        static_cast<char*>(allineato)[127] = 'x';
        std::free(allineato);
    }
    char* copia = strdup("copia");
    copia[4] = 'A';
    std::free(copia);
    std::free(u);
    std::free(v);
    int* grande = new int[100000];
    grande[99999] = 3;
    s += grande[99999];
    delete[] grande;
    int pila[4] = {1, 2, 3, 4};
    int* pp = pila;
    s += pp[3];
    std::cout << s << "\n";
    return 0;
}
"""

# A node freed, whose memory a std::string then takes: what the program
# reaches there, and frees, is the string's, no freed node's.
RIUSO = r"""#include <string>
#include "lista.h"
int main() {
    NodoLista* n = new NodoLista{1, nullptr};
    delete n;
    std::string s(20, 'a');
    char* c = &s[0];
    c[0] = 'b';
    return c[1] == 'a' ? 0 : 1;
}
"""

# Local arrays of every shape, each reached at an index within its bounds:
# loops up and down, 2-D arrays, arrays of nodes and of node pointers, an
# array in a struct, in a nested block that shadows an outer one, and in a
# recursion's frames.
ARRAY_LOCALI = r"""#include <iostream>
#include "lista.h"
struct Pila {
    int n;
    int dati[8];
};
int somma(int k) {
    int v[3] = {k, k, k};
    int s = 0;
    for (int i = 2; i >= 0; --i) {
        s += v[i];
    }
    return k == 0 ? s : s + somma(k - 1);
}
int main() {
    int a[5];
    for (int i = 0; i < 5; ++i) {
        a[i] = i * i;
    }
    int s = 0;
    for (int i = 4; i >= 0; --i) {
        s += a[i];
    }
    int m[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = r + c;
        }
    }
    s += m[2][3];
    NodoLista nodi[4];
    for (int i = 0; i < 4; ++i) {
        nodi[i].valore = i;
        nodi[i].succ = i + 1 < 4 ? &nodi[i + 1] : nullptr;
    }
    NodoLista* puntatori[4];
    for (int i = 0; i < 4; ++i) {
        puntatori[i] = &nodi[3 - i];
        s += puntatori[i]->valore;
    }
    Pila p{};
    for (int i = 0; i < 8; ++i) {
        p.dati[i] = i;
        p.n = i + 1;
    }
    s += p.dati[p.n - 1];
    {
        char a[16];
        for (int i = 0; i < 16; ++i) {
            a[i] = 'x';
        }
        s += a[15];
    }
    long grande[64];
    for (int i = 0; i < 64; ++i) {
        grande[i] = i;
    }
    s += static_cast<int>(grande[63]) + somma(3);
    std::cout << s << "\n";
    return 0;
}
"""


def caso_corretti(t):
    """Correct programs of every shape raise no memory error, at any step."""
    for nome, sorgente in (("contenitori.cpp", CONTENITORI), ("liste.cpp", LISTE),
                           ("riuso.cpp", RIUSO), ("array_locali.cpp", ARRAY_LOCALI)):
        e = traccia(t, nome, sorgente, 0)
        verifica(not errori_memoria(e), "%s: errors in a correct program: %s" %
                 (nome, errori_memoria(e)))
        verifica(not e.con("[Mm]emory error"), "%s: said: %s" % (nome, e.con("[Mm]emory error")))
        verifica(len(e.record) > 9 and e.record[-1]["fine"] == "uscito",
                 "%s: traced to its end: %s" % (nome, e.record[-1]))


CASI = {"errori": caso_errori, "corretti": caso_corretti}


def main():
    programma, scrivi, lavoro, nome = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    cartella = os.path.join(lavoro, "fuori", nome)
    shutil.rmtree(cartella, ignore_errors=True)
    motivo = puo_tracciare(programma, cartella)
    if motivo is not None:
        print("ListaTraccia.fuori.%s skipped: %s" % (nome, motivo))
        return 77
    t = prova(programma, cartella)
    t.scrivi = scrivi
    return esegui_caso(CASI, nome, t, "ListaTraccia.fuori.")


if __name__ == "__main__":
    sys.exit(main())
