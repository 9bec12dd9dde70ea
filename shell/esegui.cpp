#include "esegui.h"

#include <pthread.h>
#include <sys/resource.h>

#include <charconv>
#include <new>

namespace {

// The number of nodes, counting at most limite of them.
std::size_t contaFinoA(const NodoLista* lista, std::size_t limite) {
    std::size_t n = 0;
    for (; lista != nullptr && n < limite; lista = lista->succ) {
        ++n;
    }
    return n;
}

std::size_t lunghezza(const NodoLista* lista) { return contaFinoA(lista, SIZE_MAX); }

std::string nodi(std::size_t n) { return std::to_string(n) + (n == 1 ? " node" : " nodes"); }

// Why a command that needs serve nodes does nothing: the list is empty, or
// pos lies past its end. Empty when the list has them. Walks at most serve
// nodes, as the command itself does.
std::string mancano(const NodoLista* lista, std::size_t serve, int pos) {
    const std::size_t n = contaFinoA(lista, serve);
    if (n == serve) {
        return {};
    }
    if (n == 0) {
        return "the list is empty";
    }
    return "position " + std::to_string(pos) + " is past the end (the list has " + nodi(n) + ")";
}

// The nodes an Estr or Del command at pos needs: any pos <= 0 means the first.
std::size_t finoA(int pos) { return pos <= 0 ? 1 : static_cast<std::size_t>(pos) + 1; }

// Notes that a command did nothing, and why; no note when perche is empty.
void nota(Risposta& r, const char* comando, const std::string& perche) {
    if (!perche.empty()) {
        r.nota = std::string(comando) + ": " + perche;
    }
}

// Writes "PREFISSO N" into risultato, whose room was reserved beforehand.
void scriviRisultato(std::string& risultato, const char* prefisso, int n) {
    char numero[16];
    const auto fatto = std::to_chars(numero, numero + sizeof numero, n);
    risultato.assign(prefisso).append(numero, fatto.ptr);
}

// Whether the command writes a result line (an operation that writes valore
// or returns a bool or a count); the others need no room for one.
bool haRisultato(Operazione operazione) {
    if (static_cast<std::size_t>(operazione) >= operazioni::numeroOperazioni) {
        return false;
    }
    const operazioni::Voce& voce = operazioni::voce(static_cast<operazioni::Id>(operazione));
    return voce.scriveValore || voce.restituisce == operazioni::Restituisce::booleano ||
           voce.restituisce == operazioni::Restituisce::intero;
}

// The note of InitLista on a list that has nodes: they are lost, and kept
// in sessione.perse to be freed at the end.
void notaInitLista(Risposta& r, Sessione& sessione) {
    if (sessione.lista != nullptr) {
        const std::size_t persi = lunghezza(sessione.lista);
        r.nota = nodi(persi) + (persi == 1 ? " is" : " are") +
                 " no longer reachable (InitLista frees nothing)";
        sessione.perse.push_back(sessione.lista);
    }
}

// The note of InsPos v pos where it inserts nothing, or where pos < 1 means
// index 1. pos > 1 inserts after the node at pos - 1; any pos <= 1 after the
// first.
void notaInsPos(Risposta& r, const NodoLista* lista, int v, int pos) {
    nota(r, "InsPos inserted nothing",
         mancano(lista, pos <= 1 ? 1 : static_cast<std::size_t>(pos), pos));
    if (lista == nullptr) {
        r.nota += " (InsTesta inserts first)";
    } else if (pos < 1) {
        r.nota = "InsPos " + std::to_string(v) + " " + std::to_string(pos) + ": position " +
                 std::to_string(pos) + " means index 1 (InsTesta inserts at index 0)";
    }
}

}  // namespace

std::size_t pilaDelFilo() {
    std::size_t pila = 0;
#ifdef __GLIBC__
    pthread_attr_t attributi;
    if (pthread_getattr_np(pthread_self(), &attributi) == 0) {
        if (pthread_attr_getstacksize(&attributi, &pila) != 0) {
            pila = 0;
        }
        pthread_attr_destroy(&attributi);
    }
#endif
    if (pila == 0) {
        rlimit limite{};
        pila = getrlimit(RLIMIT_STACK, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY
                   ? static_cast<std::size_t>(limite.rlim_cur)
                   : std::size_t{8} << 20;
    }
    return pila;
}

void avviaSessione(Sessione& sessione) {
    InitLista(sessione.lista);
    sessione.limite = limitePerPila(pilaDelFilo());
}

void scriviRigaLista(std::string& uscita, const NodoLista* lista) {
    for (; lista != nullptr; lista = lista->succ) {
        char numero[16];
        const auto fatto = std::to_chars(numero, numero + sizeof numero, lista->valore);
        uscita.append(numero, fatto.ptr).push_back('\t');
    }
    uscita.push_back('\n');
}

Risposta eseguiSullaLista(Sessione& sessione, const ComandoAnalizzato& comando) {
    NodoLista*& lista = sessione.lista;
    int& valore = sessione.valore;
    const int a = comando.argomenti[0];
    const int b = comando.argomenti[1];
    Risposta r;
    // Whatever a command allocates for its report is allocated before the
    // library is called, so that running out of memory leaves the list as it
    // was: the result line's room, the note, the unreachable chain's place.
    try {
        if (haRisultato(comando.operazione)) {
            r.risultato.reserve(32);  // longer than a short string holds in place
        }
        switch (comando.operazione) {
            case Operazione::InitLista:
                notaInitLista(r, sessione);
                InitLista(lista);
                break;
            case Operazione::InsTesta:
                InsTesta(lista, a);
                break;
            case Operazione::InsCoda:
                InsCoda(lista, a);
                break;
            case Operazione::InsPos:
                notaInsPos(r, lista, a, b);
                InsPos(lista, a, b);
                break;
            case Operazione::EstrTesta:
                nota(r, "EstrTesta read nothing", mancano(lista, 1, 0));
                EstrTesta(lista, valore);
                scriviRisultato(r.risultato, "valore ", valore);
                break;
            case Operazione::EstrCoda:
                nota(r, "EstrCoda read nothing", mancano(lista, 1, 0));
                EstrCoda(lista, valore);
                scriviRisultato(r.risultato, "valore ", valore);
                break;
            case Operazione::EstrPos:
                nota(r, "EstrPos read nothing", mancano(lista, finoA(a), a));
                EstrPos(lista, valore, a);
                scriviRisultato(r.risultato, "valore ", valore);
                break;
            case Operazione::DelTesta:
                nota(r, "DelTesta removed nothing", mancano(lista, 1, 0));
                DelTesta(lista);
                break;
            case Operazione::DelCoda:
                nota(r, "DelCoda removed nothing", mancano(lista, 1, 0));
                DelCoda(lista);
                break;
            case Operazione::DelPos:
                nota(r, "DelPos removed nothing", mancano(lista, finoA(a), a));
                DelPos(lista, a);
                break;
            case Operazione::ribaltaIterativo:
                ribaltaIterativo(lista);
                break;
            case Operazione::ribaltaRicorsivo:
                if (contaFinoA(lista, sessione.limite + 1) > sessione.limite) {
                    r.errore = "ribaltaRicorsivo refused: the list has more than " +
                               std::to_string(sessione.limite) +
                               " nodes, too deep for this shell's stack (one frame a node); "
                               "use ribaltaIterativo";
                    break;
                }
                ribaltaRicorsivo(lista);
                break;
            case Operazione::esiste: {
                int cercato = a;
                r.risultato.assign(esiste(lista, cercato) ? "true" : "false");
                break;
            }
            case Operazione::eliminaElemPostoDispari:
                scriviRisultato(r.risultato, "removed ", eliminaElemPostoDispari(lista));
                break;
            case Operazione::eliminaElemPostoPari:
                scriviRisultato(r.risultato, "removed ", eliminaElemPostoPari(lista));
                break;
            case Operazione::StampaLista:
            case Operazione::Help:
            case Operazione::Exit:
                break;
        }
    } catch (const std::bad_alloc&) {
        r = Risposta{};
        r.errore = "out of memory";
    }
    return r;
}

void chiudiSessione(Sessione& sessione) {
    const auto libera = [](NodoLista*& testa) {
        while (testa != nullptr) {
            DelTesta(testa);
        }
    };
    libera(sessione.lista);
    for (NodoLista*& testa : sessione.perse) {
        libera(testa);
    }
    sessione.perse.clear();
}
