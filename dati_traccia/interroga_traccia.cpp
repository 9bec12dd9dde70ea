/*
 * Answers queries on a recorded step and leaves it unchanged, except for campiInRiga, which
 * rewrites its variables in place. Returned pointers lead into the records passed in, so they hold
 * while those records live and their vectors are not altered. Frames are found by depth, variables
 * by name and nodes through the map perId builds. The list queries join these: testaDi picks a
 * starting variable, nodoDiTesta turns it into an id, collegamentoAvanti chooses the link and
 * catena walks it.
 */
#include "interroga_traccia.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <utility>

std::vector<const CorniceTraccia*> corniciDi(const PassoTraccia& passo) {
    std::vector<const CorniceTraccia*> cornici;
    cornici.reserve(passo.pila.size() + 1);
    for (const CorniceTraccia& cornice : passo.pila) {
        cornici.push_back(&cornice);
    }
    // The globals go last, so their index equals pila.size(), which is how stessaCornice
    // recognises them.
    if (passo.conGlobali) {
        cornici.push_back(&passo.globali);
    }
    return cornici;
}

// The omitted frames sit after the first omesseDopo of pila. With omesseDopo 3 and omesse 10,
// index 2 stays level 2 and index 3 becomes level 13.
std::size_t livelloDi(const PassoTraccia& passo, std::size_t i) {
    return passo.omesse > 0 && i >= passo.omesseDopo ? i + passo.omesse : i;
}

const CorniceTraccia* corniceDaFuori(const PassoTraccia& passo, std::size_t daFuori) {
    const std::size_t profondita = profonditaPasso(passo);
    if (daFuori >= profondita) {
        return nullptr;
    }
    // Turns a distance from the outermost frame into a level. With 5 frames kept, omesseDopo 3 and
    // omesse 10, the depth is 15: daFuori 1 is level 13 and gives pila[3], while daFuori 5 is
    // level 9, inside the gap of levels 3 to 12, and gives null.
    const std::size_t livello = profondita - 1 - daFuori;
    if (passo.omesse == 0 || livello < passo.omesseDopo) {
        return livello < passo.pila.size() ? &passo.pila[livello] : nullptr;
    }
    if (livello < passo.omesseDopo + passo.omesse) {
        return nullptr;
    }
    return &passo.pila[livello - passo.omesse];
}

const CorniceTraccia* stessaCornice(const PassoTraccia& passo, const PassoTraccia& prima,
                                    std::size_t i) {
    if (i >= passo.pila.size()) {
        return prima.conGlobali ? &prima.globali : nullptr;
    }
    // A call or return shifts the indices, which count from the innermost frame, but not the
    // distance from the outermost. If passo has three frames and prima two, none omitted, frame 1
    // of passo matches frame 0 of prima.
    const CorniceTraccia* vecchia =
        corniceDaFuori(prima, profonditaPasso(passo) - 1 - livelloDi(passo, i));
    // The same depth can hold another function once one call has returned and another begun, so
    // the function must match too.
    return vecchia != nullptr && vecchia->funzione == passo.pila[i].funzione ? vecchia : nullptr;
}

const VariabileTraccia* variabileIn(const std::vector<VariabileTraccia>& variabili,
                                    const std::string& nome) {
    for (const VariabileTraccia& v : variabili) {
        if (v.nome == nome) {
            return &v;
        }
    }
    return nullptr;
}

PerId perId(const PassoTraccia& passo) {
    PerId nodi;
    nodi.reserve(passo.nodi.size());
    for (const NodoTraccia& nodo : passo.nodi) {
        // emplace keeps the first node if an id occurs twice. The map stores addresses within
        // passo.nodi, so it must not outlive that vector's elements.
        nodi.emplace(nodo.id, &nodo);
    }
    return nodi;
}

const NodoTraccia* trova(const PerId& nodi, std::size_t id) {
    const auto trovato = nodi.find(id);
    return trovato == nodi.end() ? nullptr : trovato->second;
}

bool liberato(const NodoTraccia* nodo) {
    return nodo != nullptr && nodo->stato == StatoNodoTraccia::liberato;
}

const TipoNodo* tipoDi(const Traccia& traccia, const std::string& nome) {
    for (const TipoNodo& tipo : traccia.tipi) {
        if (tipo.nome == nome) {
            return &tipo;
        }
    }
    return nullptr;
}

const VariabileTraccia* campoDi(const NodoTraccia& nodo, const std::string& nome) {
    return variabileIn(nodo.campi, nome);
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the variable's fields
std::string testoCampo(const VariabileTraccia& campo) {
    if (!campo.campi.empty()) {
        std::string testo = "{";
        for (const VariabileTraccia& dentro : campo.campi) {
            // The text starts as a lone brace, so a size above 1 means a member is already written
            // and a comma is due.
            testo += (testo.size() > 1 ? ", " : "") + dentro.nome + " " + testoCampo(dentro);
        }
        return testo + "}";
    }
    return campo.inizializzata ? campo.valore : std::string("?");
}

std::string valoriDetti(const NodoTraccia& nodo) {
    std::vector<const VariabileTraccia*> valori;
    for (const VariabileTraccia& campo : nodo.campi) {
        if (!collegamento(campo)) {
            valori.push_back(&campo);
        }
    }
    // A member never written is said so, where a picture draws "?".
    const auto detto = [](const VariabileTraccia& campo) {
        return campo.inizializzata || !campo.campi.empty() ? testoCampo(campo)
                                                           : std::string("not set");
    };
    if (valori.size() == 1) {
        return "value " + detto(*valori.front());
    }
    std::string testo;
    for (const VariabileTraccia* campo : valori) {
        testo += (testo.empty() ? "" : ", ") + campo->nome + " " + detto(*campo);
    }
    return testo;
}

std::string nodoDetto(const PerId& nodi, std::size_t id) {
    const NodoTraccia* nodo = trova(nodi, id);
    const std::string valori = nodo == nullptr ? std::string() : valoriDetti(*nodo);
    return "#" + std::to_string(id) + (valori.empty() ? "" : " (" + valori + ")");
}

bool carattereDiNome(char c) {
    // Without the cast, a negative char, such as a byte of an accented letter, would be undefined
    // behaviour in isalnum.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool haParola(const std::string& testo, const std::string& nome) {
    // Tries the occurrences in turn until one has no name character on either side. For "p" in
    // "prec p->next" the hit at 0 fails because of the r, and the one at 5 succeeds. An empty nome
    // ends the loop at once with false.
    for (std::size_t da = testo.find(nome); da != std::string::npos && !nome.empty();
         da = testo.find(nome, da + 1)) {
        const std::size_t dopo = da + nome.size();
        if ((da == 0 || !carattereDiNome(testo[da - 1])) &&
            (dopo >= testo.size() || !carattereDiNome(testo[dopo]))) {
            return true;
        }
    }
    return false;
}

bool tipoDelProgramma(const Traccia& traccia, const std::string& nome) {
    bool dellaLibreria = false;
    for (const SorgenteTraccia& sorgente : traccia.sorgenti) {
        for (const std::string& riga : sorgente.righe) {
            if (haParola(riga, nome)) {
                if (!sorgente.libreria) {
                    return true;
                }
                dellaLibreria = true;
                // Leaves this library source but not the search: a later source of the program's
                // own can still give true.
                break;
            }
        }
    }
    return !dellaLibreria;
}

std::vector<std::size_t> catena(const PerId& nodi, std::size_t id, const std::string& campo) {
    std::vector<std::size_t> ordine;
    std::unordered_set<std::size_t> visti;
    for (;;) {
        const NodoTraccia* nodo = trova(nodi, id);
        // The insert fails on an id already met, which ends a circular list: 1, 2, 3 and back to 1
        // gives 1, 2, 3. A freed node stops the walk before it is added, so starting from one
        // gives an empty result.
        if (nodo == nullptr || liberato(nodo) || !visti.insert(id).second) {
            return ordine;
        }
        ordine.push_back(id);
        const VariabileTraccia* collega = campoDi(*nodo, campo);
        if (collega == nullptr || collega->punta != Bersaglio::nodo) {
            return ordine;
        }
        id = collega->puntaId;
    }
}

std::string collegamentoAvanti(const PerId& nodi, std::size_t id, const Avanti* scelti) {
    const NodoTraccia* nodo = trova(nodi, id);
    if (nodo == nullptr) {
        return "";
    }
    if (scelti != nullptr) {
        const auto scelto = scelti->find(nodo->tipo);
        // A learnt link counts only if this node has that member; otherwise the chain lengths
        // decide.
        if (scelto != scelti->end() && campoDi(*nodo, scelto->second) != nullptr) {
            return scelto->second;
        }
    }
    std::string scelto;
    std::size_t lunghezza = 0;
    const auto collegamenti =
        std::count_if(nodo->campi.begin(), nodo->campi.end(),
                      [](const VariabileTraccia& c) { return collegamento(c); });
    for (const VariabileTraccia& campo : nodo->campi) {
        if (!collegamento(campo)) {
            continue;
        }
        if (collegamenti == 1) {
            // The only link is the forward one, however long its chain.
            return campo.nome;
        }
        const std::size_t questa = catena(nodi, id, campo.nome).size();
        // From the head of a doubly linked list of three, the forward chain has 3 nodes and the
        // backward one 1. Testing scelto.empty() lets the first link in even at length 0, as for a
        // freed node.
        if (scelto.empty() || questa > lunghezza) {
            scelto = campo.nome;
            lunghezza = questa;
        }
    }
    return scelto;
}

void impara(Avanti& scelti, const PerId& nodi, std::size_t id) {
    const NodoTraccia* nodo = trova(nodi, id);
    if (nodo == nullptr || scelti.count(nodo->tipo) != 0) {
        return;
    }
    std::string scelto;
    // Starting at 1 means that a chain of the node alone teaches nothing.
    std::size_t lunghezza = 1;
    bool unico = false;
    for (const VariabileTraccia& campo : nodo->campi) {
        if (!collegamento(campo)) {
            continue;
        }
        const std::size_t questa = catena(nodi, id, campo.nome).size();
        if (questa > lunghezza) {
            scelto = campo.nome;
            lunghezza = questa;
            unico = true;
        } else if (questa == lunghezza) {
            // A tie withdraws the choice until a longer chain turns up: lengths 3, 3 teach
            // nothing, while 3, 3, 4 teach the third link. The middle node of a doubly linked list
            // of three sees 2 and 2, so it teaches nothing.
            unico = false;
        }
    }
    if (unico) {
        scelti.emplace(nodo->tipo, scelto);
    }
}

namespace {

// The name of a field of the variable named fuori, as campiInRiga gives it.
std::string nomeDentro(const std::string& fuori, const std::string& campo) {
    const bool elemento = !campo.empty() && campo.front() == '[';
    return fuori + (elemento ? "" : ".") + campo;
}

// The first pointer (or node) among variabili or their fields, with the
// name it has as a row (prefisso before it); a field's own row, when the
// frame has its fields in rows already.
// NOLINTNEXTLINE(misc-no-recursion): as deep as the variable's fields
const VariabileTraccia* primoPuntatore(const std::vector<VariabileTraccia>& variabili,
                                       const std::vector<VariabileTraccia>& righe,
                                       const std::string& prefisso) {
    for (const VariabileTraccia& v : variabili) {
        const std::string nome = prefisso.empty() ? v.nome : nomeDentro(prefisso, v.nome);
        if ((v.punta != Bersaglio::assente && v.inizializzata) || v.nodo != 0) {
            // A nested field is looked up by its full name, such as "l.testa", so that after
            // campiInRiga the caller gets the frame's own row. Before that no such row exists and
            // the field itself is returned.
            const VariabileTraccia* riga = prefisso.empty() ? &v : variabileIn(righe, nome);
            return riga != nullptr ? riga : &v;
        }
        // Fields are searched before the next variable. A reference is not entered.
        if (v.rif == Riferimento::assente && !v.campi.empty()) {
            if (const VariabileTraccia* dentro = primoPuntatore(v.campi, righe, nome)) {
                return dentro;
            }
        }
    }
    return nullptr;
}

}  // namespace

const VariabileTraccia* testaDi(const PassoTraccia& passo) {
    return passo.pila.empty()
               ? nullptr
               : primoPuntatore(passo.pila.back().variabili, passo.pila.back().variabili, "");
}

std::vector<std::size_t> ordineLista(const PassoTraccia& passo) {
    return ordineLista(passo, perId(passo));
}

std::vector<std::size_t> ordineLista(const PassoTraccia& passo, const PerId& nodi) {
    const VariabileTraccia* testa = testaDi(passo);
    const std::size_t id = testa == nullptr ? 0 : nodoDiTesta(*testa);
    if (id == 0) {
        return {};
    }
    // No scelti is passed, so the link is chosen afresh from this step's chains.
    return catena(nodi, id, collegamentoAvanti(nodi, id));
}

std::size_t nodoDiTesta(const VariabileTraccia& testa) {
    // A variable that is itself a node takes precedence over what it points to. An unset or null
    // pointer gives 0, which ordineLista takes as no list.
    if (testa.nodo != 0) {
        return testa.nodo;
    }
    return testa.inizializzata && testa.punta == Bersaglio::nodo ? testa.puntaId : 0;
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the variable's fields
bool stessaVariabile(const VariabileTraccia& a, const VariabileTraccia& b) {
    // The nome of a and b is not compared here; callers that care check it, as the loop below does
    // for fields. Equal field counts let that loop index both vectors.
    if (a.inizializzata != b.inizializzata || a.valore != b.valore || a.punta != b.punta ||
        a.puntaId != b.puntaId || a.nodo != b.nodo || a.rif != b.rif || a.rifNodo != b.rifNodo ||
        a.rifCampo != b.rifCampo || a.rifNome != b.rifNome || a.rifFunzione != b.rifFunzione ||
        a.cella != b.cella || a.cellaNodo != b.cellaNodo || a.cellaCampo != b.cellaCampo ||
        a.cellaNome != b.cellaNome || a.cellaFunzione != b.cellaFunzione ||
        a.campi.size() != b.campi.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.campi.size(); ++i) {
        if (a.campi[i].nome != b.campi[i].nome || !stessaVariabile(a.campi[i], b.campi[i])) {
            return false;
        }
    }
    return true;
}

bool stessoNodo(const NodoTraccia& a, const NodoTraccia& b) {
    // The places allocato and liberato are not compared, so records differing in those alone count
    // as the same.
    if (a.id != b.id || a.tipo != b.tipo || a.dove != b.dove || a.nome != b.nome ||
        a.stato != b.stato || a.campi.size() != b.campi.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.campi.size(); ++i) {
        if (a.campi[i].nome != b.campi[i].nome || !stessaVariabile(a.campi[i], b.campi[i])) {
            return false;
        }
    }
    return true;
}

namespace {

// NOLINTNEXTLINE(misc-no-recursion): as deep as the variable's fields
void aggiungiInRiga(std::vector<VariabileTraccia>& righe, const VariabileTraccia& v,
                    const std::string& nome) {
    // Writes a variable before its fields, depth first: l, l.nodi, l.nodi[1], l.nodi[1].x. v must
    // not be an element of righe, since push_back may reallocate and leave the reference dangling.
    righe.push_back(v);
    righe.back().nome = nome;
    for (const VariabileTraccia& campo : v.campi) {
        const bool elemento = !campo.nome.empty() && campo.nome.front() == '[';
        aggiungiInRiga(righe, campo, nome + (elemento ? "" : ".") + campo.nome);
    }
}

void campiInRiga(CorniceTraccia& cornice) {
    bool conCampi = false;
    for (const VariabileTraccia& v : cornice.variabili) {
        conCampi = conCampi || !v.campi.empty();
    }
    if (!conCampi) {
        return;
    }
    std::vector<VariabileTraccia> righe;
    for (const VariabileTraccia& v : cornice.variabili) {
        aggiungiInRiga(righe, v, v.nome);
    }
    // Pointers taken earlier into cornice.variabili, such as testaDi's result, no longer hold
    // after this. The rows keep their campi, so a second run on the same step would add the field
    // rows again.
    cornice.variabili = std::move(righe);
}

}  // namespace

void campiInRiga(PassoTraccia& passo) {
    for (CorniceTraccia& cornice : passo.pila) {
        campiInRiga(cornice);
    }
    if (passo.conGlobali) {
        campiInRiga(passo.globali);
    }
}
