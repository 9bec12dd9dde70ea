#include "fotografia.h"

namespace {

// The identity of the node at indirizzo; a new one (and nuovo set) when the
// address is not known.
std::size_t identita(MemoriaFoto& memoria, const NodoLista* indirizzo, bool& nuovo) {
    const auto trovato = memoria.idDi.find(indirizzo);
    if (trovato != memoria.idDi.end()) {
        nuovo = false;
        return trovato->second;
    }
    nuovo = true;
    const std::size_t id = memoria.nodi.size();
    memoria.nodi.push_back(StatoNodo{indirizzo, 0, 0, 0, false});
    memoria.idDi.emplace(indirizzo, id);
    return id;
}

// Walks the chains of perse that were not seen before, once each. Their
// nodes were linked until the step, so they keep their identities; the first
// limitePersi of them are kept for the pictures, the rest only counted.
// Returns true when there was a new one.
bool aggiungiPersi(MemoriaFoto& memoria, const std::vector<NodoLista*>& perse) {
    bool nuove = false;
    for (; memoria.perseViste < perse.size(); ++memoria.perseViste) {
        Persi& persi = memoria.persi;
        bool tenutoPrima = false;  // the node before this one in the chain was kept
        for (const NodoLista* nodo = perse[memoria.perseViste]; nodo != nullptr;
             nodo = nodo->succ) {
            bool nuovo = false;
            const std::size_t id = identita(memoria, nodo, nuovo);
            StatoNodo& stato = memoria.nodi[id];
            if (stato.perso) {
                break;  // a cycle, or a chain met before
            }
            stato.perso = true;
            nuove = true;
            ++persi.totale;
            if (tenutoPrima) {
                persi.seguito.back() = true;
            }
            tenutoPrima = persi.nodi.size() < memoria.limitePersi;
            if (tenutoPrima) {
                persi.nodi.push_back(NodoFoto{id, nodo->valore, false, false, 0});
                persi.seguito.push_back(false);
            }
        }
    }
    return nuove;
}

}  // namespace

Fotografia fotografa(MemoriaFoto& memoria, const NodoLista* testa,
                     const std::vector<NodoLista*>& perse, const NodoLista* letto) {
    const std::size_t passata = ++memoria.passate;
    Fotografia foto;
    foto.persi = &memoria.persi;
    foto.lunghezzaPrima = memoria.ordine.size();

    // The one walk of the list: identities and values, in list order.
    for (const NodoLista* nodo = testa; nodo != nullptr; nodo = nodo->succ) {
        NodoFoto corrente;
        corrente.id = identita(memoria, nodo, corrente.nuovo);
        StatoNodo& stato = memoria.nodi[corrente.id];
        if (stato.visto == passata) {
            foto.ciclo = true;
            break;
        }
        stato.visto = passata;
        corrente.valore = nodo->valore;
        corrente.indice = foto.collegati.size();
        if (nodo == letto) {
            foto.letto = corrente.indice;
        }
        foto.collegati.push_back(corrente);
    }

    // Each node's succ is the next node of the walk: compare it with the
    // succ of the previous snapshot.
    std::vector<std::size_t> ordine;
    ordine.reserve(foto.collegati.size());
    bool cambiato = false;
    for (std::size_t i = 0; i < foto.collegati.size(); ++i) {
        NodoFoto& corrente = foto.collegati[i];
        StatoNodo& stato = memoria.nodi[corrente.id];
        const std::size_t succ = i + 1 < foto.collegati.size() ? foto.collegati[i + 1].id : 0;
        corrente.ricollegato = corrente.nuovo || stato.succ != succ;
        if (!corrente.nuovo && stato.succ != succ && stato.succ != 0) {
            foto.sostituiti.push_back(Sostituito{corrente.id, stato.succ});
        }
        cambiato = cambiato || corrente.ricollegato;
        stato.valore = corrente.valore;
        stato.succ = succ;
        ordine.push_back(corrente.id);
    }

    const std::size_t primaPrima = memoria.ordine.empty() ? 0 : memoria.ordine.front();
    const std::size_t primaOra = ordine.empty() ? 0 : ordine.front();
    foto.testaCambiata = primaPrima != primaOra;
    if (foto.testaCambiata && primaPrima != 0) {
        foto.sostituiti.insert(foto.sostituiti.begin(), Sostituito{0, primaPrima});
    }

    const bool nuovePerse = aggiungiPersi(memoria, perse);

    // Nodes of the previous list that are neither in this one nor lost were
    // freed: their ghosts take the values of the previous snapshot.
    for (std::size_t i = 0; i < memoria.ordine.size(); ++i) {
        const std::size_t id = memoria.ordine[i];
        StatoNodo& stato = memoria.nodi[id];
        if (stato.visto == passata || stato.perso) {
            continue;
        }
        foto.liberati.push_back(NodoFoto{id, stato.valore, false, false, i});
        memoria.idDi.erase(stato.indirizzo);
        stato.indirizzo = nullptr;
    }

    // The first snapshot is the start, which changes nothing but is no step.
    foto.invariato =
        passata > 1 && !cambiato && !foto.testaCambiata && foto.liberati.empty() && !nuovePerse;
    memoria.ordine = std::move(ordine);
    return foto;
}
