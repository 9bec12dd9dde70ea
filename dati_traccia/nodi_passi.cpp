/*
 * Keeps a node table current from step to step, with counts of who points to whom and two views of
 * earlier steps. avanzaNodi brings prima up to the present, then hands the changes to cambia,
 * which saves the old record in both views, uncounts its links, stores the new one and counts its
 * links. The views hold copies of changed nodes and point into the live table for the rest, so a
 * plain copy of NodiPassi would still point into the original.
 */
#include "nodi_passi.h"

#include <utility>

namespace {

bool stessoPosto(const PostoTraccia& a, const PostoTraccia& b) {
    return a.file == b.file && a.riga == b.riga;
}

// Whether two records of a node are the same in everything.
bool stessoRecord(const NodoTraccia& a, const NodoTraccia& b) {
    return stessoNodo(a, b) && stessoPosto(a.allocato, b.allocato) &&
           stessoPosto(a.liberato, b.liberato);
}

// Whether freed node id is reached by a link of a node not freed: kept in
// pendenti.
void ricontrolla(NodiPassi& m, std::size_t id) {
    const auto nodo = m.nodi.find(id);
    const auto entranti = m.entrantiVivi.find(id);
    if (nodo != m.nodi.end() && nodo->second.stato == StatoNodoTraccia::liberato &&
        entranti != m.entrantiVivi.end() && entranti->second > 0) {
        m.pendenti.insert(id);
    } else {
        m.pendenti.erase(id);
    }
}

// Adds (verso 1) or takes away (verso -1) what the links of nodo count.
void contaLegami(NodiPassi& m, const NodoTraccia& nodo, int verso) {
    // A subtraction must get the same record that was added: the counts are unsigned and would
    // wrap below zero. Links of a freed node count in entranti but not in entrantiVivi.
    const bool vivo = nodo.stato != StatoNodoTraccia::liberato;
    for (const VariabileTraccia& campo : nodo.campi) {
        if (campo.punta != Bersaglio::nodo) {
            continue;
        }
        const auto conta = [&](auto& mappa, const auto& chiave, std::size_t id) {
            // Two links from node 1 to node 2 give entranti[2][1] = 2. Entries that reach 0 are
            // erased, so presence means a positive count.
            std::map<std::size_t, std::size_t>& da = mappa[chiave];
            if (verso > 0) {
                ++da[id];
            } else if (--da[id] == 0) {
                da.erase(id);
                if (da.empty()) {
                    mappa.erase(chiave);
                }
            }
        };
        conta(m.entranti, campo.puntaId, nodo.id);
        if (campo.inizializzata) {
            conta(m.indirizzi, campo.valore, campo.puntaId);
        }
        if (vivo) {
            std::size_t& vivi = m.entrantiVivi[campo.puntaId];
            vivi = verso > 0 ? vivi + 1 : vivi - 1;
            if (vivi == 0) {
                m.entrantiVivi.erase(campo.puntaId);
            }
        }
        ricontrolla(m, campo.puntaId);
    }
}

// Before node id changes or goes: the views of earlier steps keep its
// record as it is now, unless they keep an older one already.
void conserva(VistaNodi& vista, std::size_t id, const NodoTraccia* adesso) {
    const auto [copia, nuova] = vista.copie.emplace(id, std::nullopt);
    if (!nuova) {
        return;
    }
    if (adesso != nullptr) {
        copia->second = *adesso;
        // The view pointed at the live record, which is about to be overwritten or erased.
        vista.perId[id] = &*copia->second;
    }
}

// The view of the step just taken: every node as it is now.
void riporta(VistaNodi& vista, const NodiPassi& m) {
    // Nodes outside copie need no work: the view already points to their live records, whose
    // addresses std::map keeps stable.
    for (const auto& [id, copia] : vista.copie) {
        const auto nodo = m.nodi.find(id);
        if (nodo == m.nodi.end()) {
            vista.perId.erase(id);
        } else {
            vista.perId[id] = &nodo->second;
        }
    }
    vista.copie.clear();
}

void cambia(NodiPassi& m, std::size_t id, NodoTraccia* nuovo) {
    const auto vecchio = m.nodi.find(id);
    const NodoTraccia* adesso = vecchio == m.nodi.end() ? nullptr : &vecchio->second;
    if (adesso != nullptr && nuovo != nullptr && stessoRecord(*adesso, *nuovo)) {
        return;
    }
    // Both saves and the uncounting must precede the change, since adesso points into the table.
    conserva(m.prima, id, adesso);
    conserva(m.segno, id, adesso);
    if (adesso != nullptr) {
        contaLegami(m, *adesso, -1);
    }
    if (nuovo == nullptr) {
        m.nodi.erase(vecchio);
        m.ora.erase(id);
        m.vivi.erase(id);
        ricontrolla(m, id);
        return;
    }
    NodoTraccia& posto = m.nodi[id];
    posto = std::move(*nuovo);
    m.ora[id] = &posto;
    if (posto.stato == StatoNodoTraccia::liberato) {
        m.vivi.erase(id);
    } else {
        m.vivi.insert(id);
    }
    contaLegami(m, posto, 1);
    // Freeing a node can make it pending even when no link to it changed.
    ricontrolla(m, id);
}

}  // namespace

void avanzaNodi(NodiPassi& memoria, std::vector<NodoTraccia>& registrati,
                const std::vector<std::size_t>& rimossi) {
    // segno is not brought forward here, so it goes on gathering first copies and stays at its
    // marked step.
    riporta(memoria.prima, memoria);
    for (NodoTraccia& nodo : registrati) {
        cambia(memoria, nodo.id, &nodo);
    }
    for (const std::size_t id : rimossi) {
        // cambia erases through the iterator it finds, so an absent id must not reach it with
        // null.
        if (memoria.nodi.count(id) != 0) {
            cambia(memoria, id, nullptr);
        }
    }
}

void avanzaNodiInteri(NodiPassi& memoria, const std::vector<NodoTraccia>& nodi) {
    std::vector<NodoTraccia> registrati;
    std::vector<std::size_t> rimossi;
    auto vecchio = memoria.nodi.begin();
    std::set<std::size_t> presenti;
    for (const NodoTraccia& nodo : nodi) {
        presenti.insert(nodo.id);
        const NodoTraccia* adesso = trova(memoria.ora, nodo.id);
        if (adesso == nullptr || !stessoRecord(*adesso, nodo)) {
            registrati.push_back(nodo);
        }
    }
    for (; vecchio != memoria.nodi.end(); ++vecchio) {
        if (presenti.count(vecchio->first) == 0) {
            rimossi.push_back(vecchio->first);
        }
    }
    avanzaNodi(memoria, registrati, rimossi);
}

void segnaPrima(NodiPassi& memoria) {
    riporta(memoria.segno, memoria);
    for (const auto& [id, copia] : memoria.prima.copie) {
        auto& mia = memoria.segno.copie[id];
        // Copied, not shared, because the next avanzaNodi clears prima.copie. segno matches the
        // present after riporta, so laying these differences over it gives the step before; a node
        // created since then has no record and leaves perId.
        mia = copia;
        if (mia) {
            memoria.segno.perId[id] = &*mia;
        } else {
            memoria.segno.perId.erase(id);
        }
    }
}

std::vector<NodoTraccia> tuttiINodi(const NodiPassi& memoria) {
    std::vector<NodoTraccia> nodi;
    nodi.reserve(memoria.nodi.size());
    for (const auto& [id, nodo] : memoria.nodi) {
        nodi.push_back(nodo);
    }
    return nodi;
}
