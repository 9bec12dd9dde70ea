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
    memoria.nodi.push_back(StatoNodo{indirizzo, 0, 0, 0});
    memoria.idDi.emplace(indirizzo, id);
    return id;
}

// Records the chains of perse that were not seen before. Their nodes were
// linked until the step, so they keep their identities.
void aggiungiPersi(MemoriaFoto& memoria, const std::vector<NodoLista*>& perse) {
    for (const NodoLista* testa : perse) {
        if (testa == nullptr || !memoria.testePerse.insert(testa).second) {
            continue;
        }
        std::vector<NodoFoto> catena;
        std::unordered_set<std::size_t> incontrati;
        for (const NodoLista* nodo = testa; nodo != nullptr; nodo = nodo->succ) {
            bool nuovo = false;
            const std::size_t id = identita(memoria, nodo, nuovo);
            if (!incontrati.insert(id).second) {
                break;
            }
            catena.push_back(NodoFoto{id, nodo->valore, false, false});
        }
        memoria.persi.push_back(std::move(catena));
    }
}

}  // namespace

Fotografia fotografa(MemoriaFoto& memoria, const NodoLista* testa,
                     const std::vector<NodoLista*>& perse) {
    const std::size_t passata = ++memoria.passate;
    Fotografia foto;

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
        foto.collegati.push_back(corrente);
    }

    // Each node's succ is the next node of the walk: compare it with the
    // succ of the previous snapshot.
    std::vector<std::size_t> ordine;
    ordine.reserve(foto.collegati.size());
    for (std::size_t i = 0; i < foto.collegati.size(); ++i) {
        NodoFoto& corrente = foto.collegati[i];
        StatoNodo& stato = memoria.nodi[corrente.id];
        const std::size_t succ = i + 1 < foto.collegati.size() ? foto.collegati[i + 1].id : 0;
        corrente.ricollegato = corrente.nuovo || stato.succ != succ;
        stato.valore = corrente.valore;
        stato.succ = succ;
        ordine.push_back(corrente.id);
    }

    const std::size_t primaPrima = memoria.ordine.empty() ? 0 : memoria.ordine.front();
    const std::size_t primaOra = ordine.empty() ? 0 : ordine.front();
    foto.testaCambiata = primaPrima != primaOra;

    aggiungiPersi(memoria, perse);
    std::unordered_set<std::size_t> persi;
    for (const auto& catena : memoria.persi) {
        for (const NodoFoto& nodo : catena) {
            persi.insert(nodo.id);
        }
    }

    // Nodes of the previous list that are neither in this one nor lost were
    // freed: their ghosts take the values of the previous snapshot.
    for (const std::size_t id : memoria.ordine) {
        StatoNodo& stato = memoria.nodi[id];
        if (stato.visto == passata || persi.count(id) != 0) {
            continue;
        }
        foto.liberati.push_back(NodoFoto{id, stato.valore, false, false});
        memoria.idDi.erase(stato.indirizzo);
        stato.indirizzo = nullptr;
    }

    memoria.ordine = std::move(ordine);
    foto.persi = memoria.persi;
    return foto;
}
