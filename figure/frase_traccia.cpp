#include "frase_traccia.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "testo.h"

namespace {

std::string codice(const std::string& testo) {
    return "<code>" + perXml(testoValido(testo)) + "</code>";
}

// The id is read only when b is a node; for the other kinds it may hold anything.
std::string bersaglioDetto(Bersaglio b, std::size_t id) {
    switch (b) {
        case Bersaglio::nodo:
            return "#" + std::to_string(id);
        case Bersaglio::nullo:
            return "null";
        case Bersaglio::ignoto:
            return "an address that is no node";
        case Bersaglio::assente:
            break;
    }
    return "?";
}

std::string cellaDetta(const VariabileTraccia& v) {
    switch (v.cella) {
        case CellaPuntata::campo:
            return "the cell " + codice("#" + std::to_string(v.cellaNodo) + "." + v.cellaCampo);
        case CellaPuntata::variabile:
            return "the cell " + codice(v.cellaFunzione == "::"
                                            ? v.cellaNome
                                            : v.cellaNome + " of " + v.cellaFunzione);
        case CellaPuntata::nullo:
            return "null";
        default:
            return "?";
    }
}

// A variable as a sentence names it: its name, and its function when it is
// not the running frame's.
std::string variabileDetta(const std::string& nome, const CorniceTraccia& cornice, bool corrente) {
    if (corrente) {
        return codice(nome);
    }
    if (cornice.funzione == "::") {
        // A static local (registro::ultimo) is in the globals' frame too,
        // and is no global: a name with its scope is said as it is.
        return nome.find("::") == std::string::npos ? "the global " + codice(nome) : codice(nome);
    }
    return codice(nome) + " of " + codice(cornice.funzione);
}

// The text of a line of the sources, or empty.
const std::string& rigaDi(const Traccia& intestazione, const std::string& file, std::size_t riga) {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call. A line that is found belongs to intestazione and lives as long as it does.
    static const std::string vuota;
    for (const SorgenteTraccia& sorgente : intestazione.sorgenti) {
        // Lines count from 1: riga 1 is righe[0]. A riga of 0, or one past the last line, falls
        // through to the empty text.
        if (sorgente.file == file && riga >= 1 && riga <= sorgente.righe.size()) {
            return sorgente.righe[riga - 1];
        }
    }
    return vuota;
}

// Where the name funzione is called in testo, followed by its "(": the
// index of the name, or npos.
std::size_t chiamataIn(const std::string& testo, const std::string& funzione) {
    if (funzione.empty()) {
        return std::string::npos;
    }
    for (std::size_t da = testo.find(funzione); da != std::string::npos;
         da = testo.find(funzione, da + 1)) {
        std::size_t dopo = da + funzione.size();
        while (dopo < testo.size() && testo[dopo] == ' ') {
            ++dopo;
        }
        if ((da == 0 || !carattereDiNome(testo[da - 1])) && dopo < testo.size() &&
            testo[dopo] == '(') {
            return da;
        }
    }
    return std::string::npos;
}

// The call of funzione as the line writes it, "InsCoda(lista, 5)", or
// "funzione(...)".
std::string testoChiamata(const std::string& testo, const std::string& funzione) {
    const std::size_t da = chiamataIn(testo, funzione);
    if (da == std::string::npos) {
        return funzione + "(...)";
    }
    // Counts open parentheses from the one after the name, which chiamataIn has made sure exists.
    // In "f(a, g(5));" the count goes 1, 2, 1, 0 and the text ends with the second closing one. A
    // call that goes on over the next line does not get back to 0 and takes the short form at the
    // end.
    int aperte = 0;
    for (std::size_t i = testo.find('(', da); i < testo.size(); ++i) {
        aperte += testo[i] == '(' ? 1 : testo[i] == ')' ? -1 : 0;
        if (aperte == 0) {
            return testo.substr(da, i + 1 - da);
        }
    }
    return funzione + "(...)";
}

// The variable that the line assigns the call of funzione to, as in
// "NodoLista* nuovoPrimo = ribaltaRicorsivo(primo->succ);" or
// "tabella[k % 3] = inserisci(...)", or empty.
std::string destinazione(const std::string& testo, const std::string& funzione) {
    std::size_t i = chiamataIn(testo, funzione);
    if (i == std::string::npos) {
        return "";
    }
    // With two calls on the line, as in "l = f(1, f(2, nullptr));", which
    // one returned is not told: the inner one's value goes into the other.
    if (chiamataIn(testo.substr(i + funzione.size()), funzione) != std::string::npos) {
        return "";
    }
    while (i > 0 && testo[i - 1] == ' ') {
        --i;
    }
    if (i == 0 || testo[i - 1] != '=' ||
        (i >= 2 && std::string("=!<>+-*/%&|^").find(testo[i - 2]) != std::string::npos)) {
        return "";
    }
    --i;
    while (i > 0 && testo[i - 1] == ' ') {
        --i;
    }
    const std::size_t fine = i;
    while (i > 0) {
        const char c = testo[i - 1];
        if (c == ']') {
            // A subscript, "tabella[k % 3]": back to its "[".
            int aperte = 0;
            do {
                --i;
                aperte += testo[i] == ']' ? 1 : testo[i] == '[' ? -1 : 0;
            } while (i > 0 && aperte > 0);
            if (aperte > 0) {
                return "";
            }
        } else if (carattereDiNome(c) || c == '.' || c == '>' ||
                   (c == '-' && i < fine && testo[i] == '>')) {
            --i;
        } else {
            break;
        }
    }
    return testo.substr(i, fine - i);
}

// The parts of a sentence, joined with "; ".
std::string unisci(const std::vector<std::string>& parti) {
    std::string frase;
    for (const std::string& parte : parti) {
        frase += (frase.empty() ? "" : "; ") + parte;
    }
    // The test keeps frase[0] valid when there are no parts. A sentence that opens with a code
    // element begins with a "<", which toupper leaves as it is, so the names of variables and
    // functions keep their case.
    if (!frase.empty()) {
        frase[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(frase[0])));
    }
    return frase;
}

// What the program wrote, its line ends and tabs as C++ writes them.
std::string visibile(const std::string& testo) {
    std::string fuori;
    for (const char c : testo) {
        fuori += c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    }
    return fuori;
}

// testo is put in as HTML without escaping, so its parts must be escaped before they get here. The
// full stop is added here and the parts carry none.
std::string frase(const std::string& testo) {
    return "<span class=\"frase\">" + testo + ".</span>";
}

// The sentence of a step whose line made a memory error, marked so.
std::string fraseErrore(const std::string& testo) {
    return "<span class=\"frase errore\">" + testo + ".</span>";
}

// The nodes that stato has now and had not before: "#2 #3".
std::string elencoNodi(const std::vector<std::size_t>& ids) {
    std::string testo;
    // Shows twelve ids at most: for 15 the text ends with "and 3 more".
    for (std::size_t k = 0; k < ids.size() && k < 12; ++k) {
        testo += (k == 0 ? "#" : " #") + std::to_string(ids[k]);
    }
    if (ids.size() > 12) {
        testo += " and " + std::to_string(ids.size() - 12) + " more";
    }
    return testo;
}

// The links of a node just made that hold memory that is no node: ",
// whose `succ` holds `0x7ffff7ffe8a8`, which is no node", or empty.
std::string garbageDi(const PerId& nodi, std::size_t id) {
    const NodoTraccia* nodo = trova(nodi, id);
    std::string testo;
    for (const VariabileTraccia& campo :
         nodo == nullptr ? std::vector<VariabileTraccia>() : nodo->campi) {
        if (campo.punta == Bersaglio::ignoto && campo.inizializzata) {
            testo += ", whose " + codice(campo.nome) + " holds " + codice(campo.valore) +
                     ", which is no node";
        }
    }
    return testo;
}

// The nodes of a step that changed since an earlier step that vista sees
// (nodi_passi.h), in order of id: those the two steps share whose record
// differs, and those made since. The others say nothing new.
using Cambiati = std::vector<const NodoTraccia*>;
Cambiati cambiatiDa(const PerId& nodi, const VistaNodi& vista) {
    Cambiati cambiati;
    for (const auto& [id, vecchio] : vista.copie) {
        if (const NodoTraccia* nodo = trova(nodi, id)) {
            cambiati.push_back(nodo);
        }
    }
    return cambiati;
}

// The nodes of two steps read whole, prima and passo, as NodiPassi follows
// them, into proprio.
const NodiPassi& nodiDi(NodiPassi& proprio, const PassoTraccia& prima, const PassoTraccia& passo) {
    avanzaNodiInteri(proprio, prima.nodi);
    avanzaNodiInteri(proprio, passo.nodi);
    return proprio;
}

// The nodes made, freed and lost from prima to passo.
void nodiCambiati(const Cambiati& cambiati, const PerId& nodiPrima, std::vector<std::size_t>& fatti,
                  std::vector<std::size_t>& liberati, std::vector<std::size_t>& persi) {
    for (const NodoTraccia* cambiato : cambiati) {
        const NodoTraccia& nodo = *cambiato;
        const NodoTraccia* vecchio = trova(nodiPrima, nodo.id);
        if (vecchio == nullptr) {
            fatti.push_back(nodo.id);
        }
        if (nodo.stato == StatoNodoTraccia::liberato && !liberato(vecchio)) {
            liberati.push_back(nodo.id);
        } else if (nodo.stato == StatoNodoTraccia::perso &&
                   (vecchio == nullptr || vecchio->stato != StatoNodoTraccia::perso)) {
            persi.push_back(nodo.id);
        }
    }
}

// How the line that just ran (in prima's running frame) wrote the link
// campo of node id: ", written through `lista`, bound to `#3.succ`", or
// empty.
std::string scrittoPerCampo(const Traccia& intestazione, const PassoTraccia& prima, std::size_t id,
                            const std::string& campo) {
    const CorniceTraccia& corsa = prima.pila.front();
    const std::string cella = "#" + std::to_string(id) + "." + campo;
    for (const VariabileTraccia& v : corsa.variabili) {
        if (v.rif == Riferimento::campo && v.rifNodo == id && v.rifCampo == campo) {
            return ", written through " + codice(v.nome) + ", bound to " + codice(cella);
        }
        if (v.cella == CellaPuntata::campo && v.cellaNodo == id && v.cellaCampo == campo) {
            return ", written through " + codice("*" + v.nome) + ", which points to " +
                   codice(cella);
        }
    }
    const std::string& testo = rigaDi(intestazione, corsa.file, corsa.riga);
    for (const VariabileTraccia& v : corsa.variabili) {
        if (v.punta == Bersaglio::nodo && v.puntaId == id &&
            testo.find(v.nome + "->" + campo) != std::string::npos) {
            return ", written through " + codice(v.nome + "->" + campo);
        }
    }
    return "";
}

// How the line that just ran wrote variable nome of frame funzione through
// a reference or a cell pointer of its own frame, or empty: the one the
// line names, "*collegamento" before "lista". When that frame has returned
// since (uscita), its function is named: "`lista` of `InsTesta`".
std::string scrittoPerVariabile(const Traccia& intestazione, const PassoTraccia& prima,
                                const std::string& funzione, const std::string& nome, bool uscita) {
    const CorniceTraccia& corsa = prima.pila.front();
    const std::string& testo = rigaDi(intestazione, corsa.file, corsa.riga);
    const std::string di = uscita ? " of " + codice(corsa.funzione) : std::string();
    std::string trovato;
    for (const VariabileTraccia& v : corsa.variabili) {
        const bool perCella = v.cella == CellaPuntata::variabile && v.cellaFunzione == funzione &&
                              v.cellaNome == nome;
        // A reference to the variable, or to the struct or array that holds
        // it: l, bound to l of main, wrote l.testa of main as l.testa.
        const std::size_t dopo = v.rifNome.size();
        const bool perRif = v.rif == Riferimento::variabile && v.rifFunzione == funzione &&
                            nome.compare(0, dopo, v.rifNome) == 0 &&
                            (nome.size() == dopo || nome[dopo] == '.' || nome[dopo] == '[');
        if (perCella && testo.find("*" + v.nome) != std::string::npos) {
            return ", written through " + codice("*" + v.nome) + di;
        }
        if (perRif && trovato.empty()) {
            trovato = ", written through " + codice(v.nome + nome.substr(dopo)) + di;
        }
    }
    return trovato;
}

// "CHI now points to ORA (was ERA)VIA".
std::string cambio(const std::string& chi, const std::string& ora, const std::string& era,
                   const std::string& via) {
    // The four arguments are ready HTML. via brings its own leading comma or is empty, so it
    // follows the parenthesis directly.
    std::string testo = chi;
    testo += " now points to ";
    testo += ora;
    testo += " (was ";
    testo += era;
    testo += ")";
    testo += via;
    return testo;
}

// Where a pointer (or a link) pointed before, as "(was ...)" says it.
std::string eraDetto(const VariabileTraccia* era) {
    if (era == nullptr || !era->inizializzata) {
        return "not set";
    }
    if (era->punta == Bersaglio::ignoto) {
        return codice(era->valore) + ", no node";
    }
    return bersaglioDetto(era->punta, era->puntaId);
}

// A pointer (or a link) that changed, from era (null: not set): "CHI now
// points to #3 (was null)VIA"; one that now holds memory that is no node
// says its address, "CHI now holds `0x7ffff7ffe8a8`, which is no node (was
// #2)", and when it held such an address before too, the program followed
// it: ": the program read garbage".
std::string cambioPuntatore(const std::string& chi, const VariabileTraccia& ora,
                            const VariabileTraccia* era, const std::string& via) {
    if (ora.punta != Bersaglio::ignoto) {
        return cambio(chi, bersaglioDetto(ora.punta, ora.puntaId), eraDetto(era), via);
    }
    const std::string tiene = chi + " now holds " + codice(ora.valore) + ", which is no node";
    if (era != nullptr && era->inizializzata && era->punta == Bersaglio::ignoto) {
        return tiene + via + ": the program read garbage";
    }
    return tiene + " (was " + eraDetto(era) + ")" + via;
}

// Whether a pointer (or a link) points elsewhere than it did: another
// target, another address that is no node, or a value where it had none.
bool puntaAltrove(const VariabileTraccia& ora, const VariabileTraccia& era) {
    return ora.punta != era.punta || ora.puntaId != era.puntaId || !era.inizializzata ||
           (ora.punta == Bersaglio::ignoto && ora.valore != era.valore);
}

// A variable of values alone (an int, a double, a std::string): no
// pointer, cell, reference, node or fields.
bool diValore(const VariabileTraccia& v) {
    return v.punta == Bersaglio::assente && v.cella == CellaPuntata::assente &&
           v.rif == Riferimento::assente && v.nodo == 0 && v.campi.empty() && v.illeggibile.empty();
}

// A value that changed: "CHI is now `4` (was `-1`)VIA", "(was not set)".
std::string cambioValore(const std::string& chi, const VariabileTraccia& ora,
                         const VariabileTraccia& era, const std::string& via) {
    return chi + " is now " + codice(ora.valore) + " (was " +
           (era.inizializzata ? codice(era.valore) : std::string("not set")) + ")" + via;
}

// ", which is freed" when v points to a node freed before this step, so
// moved onto it; else empty.
std::string giaLiberato(const VariabileTraccia& v, const PerId& nodiPrima) {
    return v.punta == Bersaglio::nodo && liberato(trova(nodiPrima, v.puntaId)) ? ", which is freed"
                                                                               : "";
}

// ": #4 was made in freed #3's memory" when a pointer (or a link) that was
// on freed node #3 (era) now points to node #4, made since at the same
// address: the pointer did not move, the memory under it is new; else empty.
std::string nellaMemoriaDi(const VariabileTraccia& ora, const VariabileTraccia* era,
                           const PerId& nodiPrima) {
    if (era == nullptr || !era->inizializzata || era->punta != Bersaglio::nodo ||
        ora.punta != Bersaglio::nodo || ora.puntaId == era->puntaId || ora.valore != era->valore ||
        !liberato(trova(nodiPrima, era->puntaId))) {
        return "";
    }
    return ": #" + std::to_string(ora.puntaId) + " was made in freed #" +
           std::to_string(era->puntaId) + "'s memory";
}

// The members of the nodes alive at the step before (nodiPrima) and at
// passo that changed, in order: a value member "`#4.valore` is now 1 (was
// 3)", "(was not set)"; a link, what dettoLink(chi, nodo, campo, era) says
// of it, nothing when it says nothing.
template <typename DettoLink>
void membriCambiati(const Cambiati& cambiati, const PerId& nodiPrima, DettoLink dettoLink,
                    std::vector<std::string>& parti) {
    for (const NodoTraccia* cambiato : cambiati) {
        const NodoTraccia& nodo = *cambiato;
        const NodoTraccia* vecchio = trova(nodiPrima, nodo.id);
        if (vecchio == nullptr || nodo.stato == StatoNodoTraccia::liberato || liberato(vecchio)) {
            continue;
        }
        for (const VariabileTraccia& campo : nodo.campi) {
            const VariabileTraccia* era = variabileIn(vecchio->campi, campo.nome);
            if (era == nullptr || stessaVariabile(campo, *era)) {
                continue;
            }
            const std::string chi = codice("#" + std::to_string(nodo.id) + "." + campo.nome);
            std::string detto =
                collegamento(campo)
                    ? dettoLink(chi, nodo, campo, era)
                    : chi + " is now " + codice(testoCampo(campo)) + " (was " +
                          (era->inizializzata || !era->campi.empty() ? codice(testoCampo(*era))
                                                                     : std::string("not set")) +
                          ")";
            if (!detto.empty()) {
                parti.push_back(std::move(detto));
            }
        }
    }
}

// The members of the nodes that changed: "`#3.succ` now points to #1 (was
// #2)", "`#4.valore` is now 1 (was 3)".
void nodiModificati(const Traccia& intestazione, const Cambiati& cambiati,
                    const PassoTraccia& prima, const PerId& nodiPrima,
                    std::vector<std::string>& parti) {
    membriCambiati(
        cambiati, nodiPrima,
        [&](const std::string& chi, const NodoTraccia& nodo, const VariabileTraccia& campo,
            const VariabileTraccia* era) {
            return cambioPuntatore(chi, campo, era,
                                   giaLiberato(campo, nodiPrima) +
                                       scrittoPerCampo(intestazione, prima, nodo.id, campo.nome) +
                                       nellaMemoriaDi(campo, era, nodiPrima));
        },
        parti);
}

// Whether nome is a member (l.testa, teste[1]) of a variable of variabili
// that had no value, so had no members either.
bool membroNonImpostato(const std::vector<VariabileTraccia>& variabili, const std::string& nome) {
    const std::size_t fine = nome.find_first_of(".[");
    if (fine == std::string::npos || fine == 0) {
        return false;
    }
    const VariabileTraccia* esterna = variabileIn(variabili, nome.substr(0, fine));
    return esterna != nullptr && !esterna->inizializzata && esterna->campi.empty();
}

// The pointers and cell pointers that the step set: "`lista` now points to
// #3 (was null)"; a member of a struct that had no value, "`l.testa` now
// points to null (was not set)".
void variabiliCambiate(const Traccia& intestazione, const PassoTraccia& passo,
                       const PassoTraccia& prima, const PerId& nodiPrima,
                       std::vector<std::string>& parti) {
    const std::vector<const CorniceTraccia*> cornici = corniciDi(passo);
    for (std::size_t i = 0; i < cornici.size(); ++i) {
        const CorniceTraccia* vecchia = stessaCornice(passo, prima, i);
        if (vecchia == nullptr) {
            continue;
        }
        for (const VariabileTraccia& v : cornici[i]->variabili) {
            const VariabileTraccia* w = variabileIn(vecchia->variabili, v.nome);
            VariabileTraccia nonImpostata;
            nonImpostata.inizializzata = false;
            if (w == nullptr && membroNonImpostato(vecchia->variabili, v.nome)) {
                w = &nonImpostata;
            }
            if (w == nullptr || !v.inizializzata || v.rif != Riferimento::assente || v.nodo != 0) {
                continue;
            }
            const std::string chi = variabileDetta(v.nome, *cornici[i], i == 0);
            const std::string via =
                scrittoPerVariabile(intestazione, prima, cornici[i]->funzione, v.nome,
                                    profonditaPasso(passo) < profonditaPasso(prima));
            if (v.cella != CellaPuntata::assente &&
                (v.cella != w->cella || v.cellaNodo != w->cellaNodo ||
                 v.cellaCampo != w->cellaCampo || v.cellaNome != w->cellaNome ||
                 v.cellaFunzione != w->cellaFunzione || !w->inizializzata)) {
                const std::string era = w->inizializzata ? cellaDetta(*w) : std::string("not set");
                parti.push_back(cambio(chi, cellaDetta(v), era, via));
            } else if (v.punta != Bersaglio::assente && puntaAltrove(v, *w)) {
                parti.push_back(cambioPuntatore(
                    chi, v, w, giaLiberato(v, nodiPrima) + via + nellaMemoriaDi(v, w, nodiPrima)));
            } else if (diValore(v) && diValore(*w) &&
                       (v.valore != w->valore || !w->inizializzata)) {
                parti.push_back(cambioValore(chi, v, *w, via));
            }
        }
    }
}

// The variables of the running frame whose block ended at the step, so
// that the picture no longer shows them: "`p` is gone: its scope ended" (a
// node of the stack is said gone as a node).
void variabiliFinite(const PassoTraccia& passo, const PassoTraccia& prima,
                     std::vector<std::string>& parti) {
    const CorniceTraccia* vecchia = passo.pila.empty() ? nullptr : stessaCornice(passo, prima, 0);
    if (vecchia == nullptr) {
        return;
    }
    for (const VariabileTraccia& w : vecchia->variabili) {
        if (w.nodo == 0 && variabileIn(passo.pila.front().variabili, w.nome) == nullptr) {
            parti.push_back(codice(w.nome) + " is gone: its scope ended");
        }
    }
}

// The links of nodo, reachable, that designate a freed node.
std::vector<const VariabileTraccia*> campiPendenti(const NodoTraccia& nodo, const PerId& nodi) {
    std::vector<const VariabileTraccia*> pendenti;
    if (nodo.stato != StatoNodoTraccia::raggiungibile) {
        return pendenti;
    }
    for (const VariabileTraccia& campo : nodo.campi) {
        if (campo.punta == Bersaglio::nodo && liberato(trova(nodi, campo.puntaId))) {
            pendenti.push_back(&campo);
        }
    }
    return pendenti;
}

// What a pointer (or a link) on freed node id is: "left pointing" when the
// step freed the node under it, else (a new frame's, a new node's) it just
// points there; or empty when it was on id before, or the step moved it
// there, and its change already said the node is freed.
std::string sulLiberato(const std::string& chi, std::size_t id, bool liberatoOra, bool nuovo) {
    if (liberatoOra) {
        return chi + " is left pointing to #" + std::to_string(id) + ", which is freed";
    }
    return nuovo ? chi + " points to #" + std::to_string(id) + ", which is freed" : "";
}

// The pointers the step left on a node it freed, and the links of the nodes
// in use likewise; and those of a new frame or a new node on a freed node.
void pendentiNuovi(const PassoTraccia& passo, const PassoTraccia& prima, const NodiPassi& memoria,
                   const VistaNodi& vista, std::vector<std::string>& parti) {
    const PerId& nodi = memoria.ora;
    const PerId& nodiPrima = vista.perId;
    const std::vector<const CorniceTraccia*> cornici = corniciDi(passo);
    for (std::size_t i = 0; i < cornici.size(); ++i) {
        const CorniceTraccia* vecchia = stessaCornice(passo, prima, i);
        for (const VariabileTraccia& v : cornici[i]->variabili) {
            if (!v.inizializzata || v.punta != Bersaglio::nodo || v.rif != Riferimento::assente ||
                !liberato(trova(nodi, v.puntaId))) {
                continue;
            }
            const std::string detto = sulLiberato(
                variabileDetta(v.nome, *cornici[i], i == 0), v.puntaId,
                !liberato(trova(nodiPrima, v.puntaId)),
                vecchia == nullptr || variabileIn(vecchia->variabili, v.nome) == nullptr);
            if (!detto.empty()) {
                parti.push_back(detto);
            }
        }
    }
    // A node still in use whose link is left on a freed node: a node freed
    // out of the middle of the list without relinking its predecessor. Only
    // a node that changed, or whose link reaches a node freed now, has one
    // to tell.
    std::set<std::size_t> chi;
    for (const auto& [id, vecchio] : vista.copie) {
        const NodoTraccia* nodo = trova(nodi, id);
        if (nodo == nullptr) {
            continue;
        }
        chi.insert(id);
        const auto entranti = memoria.entranti.find(id);
        if (liberato(nodo) && !(vecchio && liberato(&*vecchio)) &&
            entranti != memoria.entranti.end()) {
            for (const auto& [da, quanti] : entranti->second) {
                chi.insert(da);
            }
        }
    }
    for (const std::size_t id : chi) {
        const NodoTraccia* questo = trova(nodi, id);
        if (questo == nullptr) {
            continue;
        }
        const NodoTraccia& nodo = *questo;
        const NodoTraccia* vecchio = trova(nodiPrima, nodo.id);
        for (const VariabileTraccia* campo : campiPendenti(nodo, nodi)) {
            const std::string detto = sulLiberato(
                codice("#" + std::to_string(nodo.id) + "." + campo->nome), campo->puntaId,
                !liberato(trova(nodiPrima, campo->puntaId)),
                vecchio == nullptr || vecchio->stato != StatoNodoTraccia::raggiungibile);
            if (!detto.empty()) {
                parti.push_back(detto);
            }
        }
    }
}

// The parameter list of the function that passo calls, as the source
// writes it from its opening line on: "(Nodo*& testa, int x)", or empty
// when the text does not show it (a lambda, a long signature). Its
// static locals are in its frame too, and are no parameters.
std::string parametriScritti(const Traccia& intestazione, const PassoTraccia& passo) {
    std::string nome = passo.funzione.substr(0, passo.funzione.find('<'));
    const std::size_t ambito = nome.rfind("::");
    nome = ambito == std::string::npos ? nome : nome.substr(ambito + 2);
    std::string testo;
    for (std::size_t riga = passo.riga; riga < passo.riga + 8; ++riga) {
        testo += rigaDi(intestazione, passo.file, riga) + " ";
        const std::string chiamata = testoChiamata(testo, nome);
        if (chiamata != nome + "(...)") {
            return chiamata.substr(nome.size());
        }
    }
    return "";
}

// A call's parameters, as the call bound them: "`lista` bound to
// `#3.succ`", "`p` points to #2", "`x` is `5`".
void legamiChiamata(const Traccia& intestazione, const PassoTraccia& passo, const PerId& nodi,
                    std::vector<std::string>& parti) {
    std::string testo = "call of " + codice(passo.funzione);
    const std::string parametri = parametriScritti(intestazione, passo);
    for (const VariabileTraccia& v : passo.pila.front().variabili) {
        if (v.rif == Riferimento::campo) {
            testo += ", " + codice(v.nome) + " bound to " +
                     codice("#" + std::to_string(v.rifNodo) + "." + v.rifCampo);
        } else if (v.rif == Riferimento::variabile) {
            testo += ", " + codice(v.nome) + " bound to " +
                     (v.rifFunzione == "::" ? codice(v.rifNome)
                                            : codice(v.rifNome) + " of " + codice(v.rifFunzione));
        } else if (!v.inizializzata || v.rif != Riferimento::assente || v.nodo != 0 ||
                   !haParola(parametri, v.nome)) {
            continue;  // a local, or a node of its own, made at this step
        } else if (v.cella != CellaPuntata::assente) {
            testo += ", " + codice(v.nome) + " points to " + cellaDetta(v);
        } else if (v.punta == Bersaglio::ignoto) {
            testo += ", " + codice(v.nome) + " holds " + codice(v.valore) + ", which is no node";
        } else if (v.punta != Bersaglio::assente) {
            testo += ", " + codice(v.nome) + " points to " + bersaglioDetto(v.punta, v.puntaId) +
                     giaLiberato(v, nodi);
        } else if (diValore(v)) {
            testo += ", " + codice(v.nome) + " is " + codice(v.valore);
        }
    }
    parti.push_back(testo);
}

// A return: "ribaltaRicorsivo returned #1 (value 4) into `nuovoPrimo`".
void ritorno(const Traccia& intestazione, const PassoTraccia& passo, const PassoTraccia& prima,
             const NodiPassi& memoria, std::vector<std::string>& parti) {
    const std::string& chi = prima.pila.front().funzione;
    if (!passo.conRitorna) {
        parti.push_back(codice(chi) + " returned");
        return;
    }
    const std::string dove = destinazione(rigaDi(intestazione, passo.file, passo.riga), chi);
    parti.push_back(codice(chi) + " returned " + ritornoLeggibile(passo, &prima, memoria) +
                    (dove.empty() ? "" : " into " + codice(dove)));
}

// A file that the trace does not list counts as the program's own code.
bool diLibreria(const Traccia& intestazione, const std::string& file) {
    for (const SorgenteTraccia& sorgente : intestazione.sorgenti) {
        if (sorgente.file == file) {
            return sorgente.libreria;
        }
    }
    return false;
}

// Where a node made by a call stands in the list: "at the front", "at the
// end", "at [2]", or empty when it is not in the list.
std::string postoInLista(const std::vector<std::size_t>& ordine, std::size_t id) {
    const auto trovato = std::find(ordine.begin(), ordine.end(), id);
    if (trovato == ordine.end()) {
        return "";
    }
    const auto indice = static_cast<std::size_t>(trovato - ordine.begin());
    // Tested before the front and the end, because a single node is both. In a list of four, index
    // 2 gives "at [2]", counting from 0. The texts begin with a space, so that they can be
    // appended to the node or left empty.
    if (ordine.size() == 1) {
        return " as the list's only node";
    }
    if (indice == 0) {
        return " at the front";
    }
    if (indice + 1 == ordine.size()) {
        return " at the end";
    }
    return " at [" + std::to_string(indice) + "]";
}

std::string valoriDi(const std::vector<std::size_t>& ordine, const PerId& nodi) {
    std::string testo;
    for (std::size_t k = 0; k < ordine.size() && k < 12; ++k) {
        const std::string valori = valoriDetti(*trova(nodi, ordine[k]));
        const bool uno = valori.rfind("value ", 0) == 0;
        testo += (k == 0 ? "" : " ") + (uno ? valori.substr(6) : "(" + valori + ")");
    }
    return ordine.size() > 12 ? testo + " ..." : testo;
}

// The value members of nodes alive before and after a call that it
// changed: "`#2.valore` is now `5` (was `3`)".
void valoriCambiati(const Cambiati& cambiati, const PerId& nodiPrima,
                    std::vector<std::string>& parti) {
    membriCambiati(
        cambiati, nodiPrima,
        [](const std::string&, const NodoTraccia&, const VariabileTraccia&,
           const VariabileTraccia*) { return std::string(); },
        parti);
}

// The order of the list at passo that a folded call worked on: the one
// whose head is the caller's pointer the call names first (`InsCoda(y, 2)`:
// y's list, maybe not the program's first); else the program's list.
// The node that list heads (0 for none, or for the program's list when
// conLista is false: ordineLista's).
std::size_t testaDellaChiamata(const std::string& chiamata, const PassoTraccia& passo,
                               bool& conLista) {
    conLista = true;
    const std::size_t aperta = chiamata.find('(');
    const std::size_t inizio =
        aperta == std::string::npos ? aperta : chiamata.find_first_not_of(' ', aperta + 1);
    const std::size_t fine =
        inizio == std::string::npos ? inizio : chiamata.find_first_of(",) ", inizio);
    const VariabileTraccia* testa =
        passo.pila.empty() || fine == std::string::npos
            ? nullptr
            : variabileIn(passo.pila.front().variabili, chiamata.substr(inizio, fine - inizio));
    if (testa == nullptr || !testa->inizializzata || testa->nodo != 0 ||
        (testa->punta != Bersaglio::nullo && testa->punta != Bersaglio::nodo)) {
        conLista = false;
        const VariabileTraccia* programma = testaDi(passo);
        return programma == nullptr ? 0 : nodoDiTesta(*programma);
    }
    return testa->punta == Bersaglio::nodo ? testa->puntaId : 0;
}

std::vector<std::size_t> ordineDellaChiamata(const std::string& chiamata, const PassoTraccia& passo,
                                             const PerId& nodi) {
    bool conLista = false;
    const std::size_t testa = testaDellaChiamata(chiamata, passo, conLista);
    if (!conLista) {
        return ordineLista(passo, nodi);
    }
    if (testa == 0) {
        return {};
    }
    return catena(nodi, testa, collegamentoAvanti(nodi, testa));
}

// Whether the list a call worked on is the same at prima and at passo: the
// same head, and no node changed in between (vista sees prima from passo).
bool stessaLista(const std::string& chiamata, const PassoTraccia& prima, const PassoTraccia& passo,
                 const NodiPassi& memoria, const VistaNodi& vista) {
    bool conLista = false;
    bool conListaPrima = false;
    if (testaDellaChiamata(chiamata, passo, conLista) !=
            testaDellaChiamata(chiamata, prima, conListaPrima) ||
        conLista != conListaPrima) {
        return false;
    }
    for (const auto& [id, vecchio] : vista.copie) {
        const NodoTraccia* nodo = trova(memoria.ora, id);
        if (!vecchio || nodo == nullptr || !stessoNodo(*nodo, *vecchio)) {
            return false;
        }
    }
    return true;
}

// Where node id stands in the list of a call at passo, as postoInLista
// says it, walking the list only as far as id.
std::string postoNellaChiamata(const std::string& chiamata, const PassoTraccia& passo,
                               const PerId& nodi, std::size_t id) {
    bool conLista = false;
    const std::size_t testa = testaDellaChiamata(chiamata, passo, conLista);
    if (testa == 0) {
        return "";
    }
    // The chain as catena() walks it, a node at a time.
    const std::string campo = collegamentoAvanti(nodi, testa);
    std::unordered_set<std::size_t> visti;
    std::vector<std::size_t> ordine;
    for (std::size_t anello = testa;;) {
        const NodoTraccia* nodo = trova(nodi, anello);
        if (nodo == nullptr || liberato(nodo) || !visti.insert(anello).second) {
            break;
        }
        ordine.push_back(anello);
        if (ordine.size() >= 2 && ordine[ordine.size() - 2] == id) {
            break;  // enough to tell it is not the last
        }
        const VariabileTraccia* collega = campoDi(*nodo, campo);
        if (collega == nullptr || collega->punta != Bersaglio::nodo) {
            break;
        }
        anello = collega->puntaId;
    }
    if (ordine.size() >= 2 && ordine[ordine.size() - 2] == id) {
        // Past id, the rest of the list says nothing more.
        const std::size_t indice = ordine.size() - 2;
        return indice == 0 ? " at the front" : " at [" + std::to_string(indice) + "]";
    }
    return postoInLista(ordine, id);
}

// What a whole call did, from the program's step before it (prima, whose
// nodes vista sees) to the one after (passo): "`CALL` added #3 (value 3) at the front; `lista` now
// points to #3 (was #1)", what the call did to the list first, then each
// node member and variable that changed and the nodes lost, in the words of
// the steps of the program's own code ("`CALL`: ..." when the call did
// nothing else). errori: the memory errors the call made, in words.
std::string piegataDi(const Traccia& intestazione, const std::string& chiamata,
                      const PassoTraccia& prima, const PassoTraccia& passo,
                      const std::vector<std::string>& errori, const NodiPassi& memoria,
                      const VistaNodi& vista) {
    const PerId& nodi = memoria.ora;
    const PerId& nodiPrima = vista.perId;
    const Cambiati cambiati = cambiatiDa(nodi, vista);
    std::vector<std::size_t> fatti;
    std::vector<std::size_t> liberati;
    std::vector<std::size_t> persi;
    nodiCambiati(cambiati, nodiPrima, fatti, liberati, persi);
    std::vector<std::string> parti;
    for (const std::size_t id : fatti) {
        const std::string posto = postoNellaChiamata(chiamata, passo, nodi, id);
        parti.push_back((posto.empty() ? "made " : "added ") + nodoDetto(nodi, id) + posto +
                        garbageDi(nodi, id));
    }
    for (const std::size_t id : liberati) {
        parti.push_back("removed " + nodoDetto(nodi, id));
    }
    if (fatti.empty() && liberati.empty() && !stessaLista(chiamata, prima, passo, memoria, vista)) {
        const std::vector<std::size_t> ordine = ordineDellaChiamata(chiamata, passo, nodi);
        const std::vector<std::size_t> ordinePrima =
            ordineDellaChiamata(chiamata, prima, nodiPrima);
        if (ordine != ordinePrima && !ordine.empty()) {
            std::vector<std::size_t> rovescio(ordinePrima.rbegin(), ordinePrima.rend());
            parti.push_back(
                (ordine == rovescio ? "reversed the list, now " : "relinked the list, now ") +
                valoriDi(ordine, nodi));
        }
    }
    if (passo.conRitorna) {
        parti.push_back("returned " + ritornoLeggibile(passo, &prima, memoria));
    }
    std::vector<std::string> cambi;
    cambi.reserve(errori.size());
    for (const std::string& errore : errori) {
        cambi.push_back("memory error: " + errore);
    }
    valoriCambiati(cambiati, nodiPrima, cambi);
    if (!prima.pila.empty() && !passo.pila.empty()) {
        variabiliCambiate(intestazione, passo, prima, nodiPrima, cambi);
    }
    if (!persi.empty()) {
        cambi.push_back("lost: " + elencoNodi(persi) + ", nothing points to " +
                        (persi.size() == 1 ? "it" : "them") + " any more");
    }
    pendentiNuovi(passo, prima, memoria, vista, cambi);
    if (parti.empty() && cambi.empty()) {
        parti.emplace_back("changed nothing in the list");
    }
    std::string testo;
    for (std::size_t k = 0; k < parti.size(); ++k) {
        testo += (k == 0 ? " " : k + 1 == parti.size() ? " and " : ", ") + parti[k];
    }
    for (std::size_t k = 0; k < cambi.size(); ++k) {
        testo += (k == 0 && parti.empty() ? ": " : "; ") + cambi[k];
    }
    return errori.empty() ? frase(codice(chiamata) + testo) : fraseErrore(codice(chiamata) + testo);
}

// The program's own line at passo: the innermost frame that is not the
// library's (a call into it is at the program's line that made it).
PostoTraccia postoDelProgramma(const Traccia& intestazione, const PassoTraccia& passo) {
    for (const CorniceTraccia& cornice : passo.pila) {
        if (!diLibreria(intestazione, cornice.file)) {
            return {cornice.file, cornice.riga};
        }
    }
    return {passo.file, passo.riga};
}

// "line 7", with its file, "`main.cpp` line 7", when the trace has several
// of the program's files.
std::string postoDetto(const Traccia& intestazione, const std::string& file, std::size_t riga) {
    std::size_t propri = 0;
    for (const SorgenteTraccia& sorgente : intestazione.sorgenti) {
        propri += sorgente.libreria ? 0U : 1U;
    }
    const std::string nome = file.substr(file.rfind('/') + 1);
    return (propri > 1 || diLibreria(intestazione, file) ? codice(nome) + " " : std::string()) +
           "line " + std::to_string(riga);
}

// The pointer variable of a frame that the line's text goes through as
// "NOME->", "*NOME" or "NOME[", and the expression: "lista->succ".
bool attraversata(const std::string& testo, const std::string& nome, std::string& espressione,
                  bool& scritta) {
    for (std::size_t da = testo.find(nome); da != std::string::npos;
         da = testo.find(nome, da + 1)) {
        const std::size_t dopo = da + nome.size();
        if ((da > 0 && carattereDiNome(testo[da - 1])) ||
            (dopo < testo.size() && carattereDiNome(testo[dopo]))) {
            continue;
        }
        std::size_t fine = dopo;
        if (testo.compare(dopo, 2, "->") == 0) {
            fine = dopo + 2;
            while (fine < testo.size() && carattereDiNome(testo[fine])) {
                ++fine;
            }
        } else if (da > 0 && testo[da - 1] == '*' && (da < 2 || testo[da - 2] != '*')) {
            --da;
        } else {
            continue;
        }
        espressione = testo.substr(da, fine - da);
        std::size_t k = fine;
        while (k < testo.size() && testo[k] == ' ') {
            ++k;
        }
        scritta = k + 1 < testo.size() && testo[k] == '=' && testo[k + 1] != '=';
        return true;
    }
    return false;
}

// Whether the line's text deletes the variable nome: "delete nome",
// "delete[] nome".
bool cancellata(const std::string& testo, const std::string& nome) {
    for (std::size_t da = testo.find("delete"); da != std::string::npos;
         da = testo.find("delete", da + 1)) {
        if (da > 0 && carattereDiNome(testo[da - 1])) {
            continue;
        }
        std::size_t k = da + 6;
        if (testo.compare(k, 2, "[]") == 0) {
            k += 2;
        }
        while (k < testo.size() && testo[k] == ' ') {
            ++k;
        }
        const std::size_t dopo = k + nome.size();
        if (k > da + 6 && testo.compare(k, nome.size(), nome) == 0 &&
            (dopo >= testo.size() || !carattereDiNome(testo[dopo]))) {
            return true;
        }
    }
    return false;
}

// Why the line where the program crashed crashed, as its text and the
// frame running it show: ": `lista->succ` read through `lista`, which was
// never set", ": `delete h` on `h`, which holds `0x70b846959ac09e63`, no
// node"; empty when no pointer of the line held anything wrong.
std::string causaDi(const Traccia& intestazione, const PassoTraccia& ultimo,
                    const FineTraccia& fine) {
    const PerId nodi = perId(ultimo);
    for (const CorniceTraccia& cornice : ultimo.pila) {
        if (!fine.conPosizione || cornice.file != fine.file || cornice.riga != fine.riga) {
            continue;
        }
        const std::string& testo = rigaDi(intestazione, cornice.file, cornice.riga);
        for (const VariabileTraccia& v : cornice.variabili) {
            std::string espressione;
            bool scritta = false;
            if (v.punta == Bersaglio::assente) {
                continue;
            }
            const bool seguita = attraversata(testo, v.nome, espressione, scritta);
            if (!seguita && (v.punta == Bersaglio::nullo || !cancellata(testo, v.nome))) {
                continue;  // deleting null does nothing
            }
            std::string cosa;
            const NodoTraccia* nodo = v.punta == Bersaglio::nodo ? trova(nodi, v.puntaId) : nullptr;
            if (!v.inizializzata) {
                cosa = "which was never set";
            } else if (v.punta == Bersaglio::nullo) {
                cosa = "which is null";
            } else if (v.punta == Bersaglio::ignoto) {
                cosa = "which holds " + codice(v.valore) + ", no node";
            } else if (liberato(nodo)) {
                cosa = "which points to #" + std::to_string(v.puntaId) + ", freed at " +
                       postoDetto(intestazione, nodo->liberato.file, nodo->liberato.riga);
            } else {
                continue;
            }
            if (!seguita) {
                return ": " + codice("delete " + v.nome) + " on " + codice(v.nome) + ", " + cosa;
            }
            // The line may go through the pointer more than once (`p = p->prec) s +=
            // p->val`): which did it, the line does not show; each is named.
            std::string espressioni = codice(espressione);
            std::unordered_set<std::string> nominate{espressione};
            bool lette = !scritta;
            bool scritte = scritta;
            std::size_t dal = testo.find(espressione) + espressione.size();
            std::string altra;
            bool altraScritta = false;
            while (attraversata(testo.substr(dal), v.nome, altra, altraScritta)) {
                dal += testo.substr(dal).find(altra) + altra.size();
                if (nominate.insert(altra).second) {
                    espressioni += " or " + codice(altra);
                    lette = lette || !altraScritta;
                    scritte = scritte || altraScritta;
                }
            }
            std::string detto = ": " + espressioni;
            detto += lette && scritte ? " read or written" : scritte ? " written" : " read";
            detto += " through " + codice(v.nome);
            detto += ", " + cosa;
            return detto;
        }
    }
    return "";
}

// Whether the line's text reaches memory through the pointer nome:
// "nome[", "nome->", "*nome", "*(nome".
bool perPuntatore(const std::string& testo, const std::string& nome) {
    for (std::size_t da = testo.find(nome); da != std::string::npos;
         da = testo.find(nome, da + 1)) {
        std::size_t dopo = da + nome.size();
        if ((da > 0 && carattereDiNome(testo[da - 1])) ||
            (dopo < testo.size() && carattereDiNome(testo[dopo]))) {
            continue;
        }
        while (dopo < testo.size() && testo[dopo] == ' ') {
            ++dopo;
        }
        std::size_t prima = da;
        while (prima > 0 && (testo[prima - 1] == ' ' || testo[prima - 1] == '(')) {
            --prima;
        }
        if (testo.compare(dopo, 1, "[") == 0 || testo.compare(dopo, 2, "->") == 0 ||
            (prima > 0 && testo[prima - 1] == '*')) {
            return true;
        }
    }
    return false;
}

// The pointer a line went through, in words (" through `a`"), or empty: a
// variable of the frame that ran the line (contesto), named there as the
// way to memory, that holds an address from da to a.
std::string puntatoreTra(const Traccia& intestazione, const ErroreMemoria& errore,
                         const PassoTraccia& contesto, std::uint64_t da, std::uint64_t a) {
    const std::string& testo = rigaDi(intestazione, errore.dove.file, errore.dove.riga);
    for (const CorniceTraccia& cornice : contesto.pila) {
        for (const VariabileTraccia& v : cornice.variabili) {
            if (cornice.file != errore.dove.file || !v.inizializzata ||
                v.valore.compare(0, 2, "0x") != 0 || !perPuntatore(testo, v.nome)) {
                continue;
            }
            const std::uint64_t valore = std::strtoull(v.valore.c_str() + 2, nullptr, 16);
            if (da <= valore && valore <= a) {
                return " through " + codice(v.nome);
            }
        }
    }
    return "";
}

std::string esadecimale(std::uint64_t valore) {
    std::ostringstream testo;
    testo << "0x" << std::hex << valore;
    return testo.str();
}

// "the 12-byte block made at line 9".
std::string bloccoDetto(const Traccia& intestazione, const BloccoErrore& b) {
    std::string detto = "the " + std::to_string(b.dimensione) + "-byte block";
    if (b.conAllocato) {
        detto += " made at " + postoDetto(intestazione, b.allocato.file, b.allocato.riga);
    }
    return detto;
}

// An access that left a local array, after "line 9 wrote 8 bytes at
// `0x7ffe3a40`": " through `nodi[10]`, past the end of the 80-byte array
// `nodi`: outside any object". The index is said when the access is one
// element.
std::string arrayDetto(const ErroreMemoria& errore) {
    const ArrayErrore& a = errore.variabile;
    const bool prima = errore.indirizzo < a.inizio;
    const std::uint64_t distanza =
        prima ? a.inizio - errore.indirizzo : errore.indirizzo - a.inizio;
    std::string detto;
    if (a.elemento != 0 && errore.byte == a.elemento && distanza % a.elemento == 0) {
        detto = " through " + codice(a.nome + "[" + (prima ? "-" : "") +
                                     std::to_string(distanza / a.elemento) + "]");
    }
    detto += ", ";
    const std::string array = "the " + std::to_string(a.dimensione) + "-byte array " +
                              codice(a.nome) + ": outside any object";
    if (prima) {
        return detto + std::to_string(distanza) + (distanza == 1 ? " byte" : " bytes") +
               " before the start of " + array;
    }
    if (distanza < a.dimensione) {
        return detto + "running past the end of " + array;
    }
    const std::uint64_t oltre = distanza - a.dimensione;
    if (oltre != 0) {
        detto += std::to_string(oltre) + (oltre == 1 ? " byte " : " bytes ");
    }
    return detto + "past the end of " + array;
}

// The program's call that contesto runs inside the library, at the
// program's line: "line 14 `EstrTesta(vecchia, v)`"; empty when contesto
// is not inside the library.
std::string chiamataInLibreria(const Traccia& intestazione, const PassoTraccia& contesto) {
    for (std::size_t k = 1; k < contesto.pila.size(); ++k) {
        const CorniceTraccia& cornice = contesto.pila[k];
        if (diLibreria(intestazione, contesto.pila[k - 1].file) &&
            !diLibreria(intestazione, cornice.file)) {
            return postoDetto(intestazione, cornice.file, cornice.riga) + " " +
                   codice(testoChiamata(rigaDi(intestazione, cornice.file, cornice.riga),
                                        contesto.pila[k - 1].funzione));
        }
    }
    return "";
}

// An access outside any object in words: "line 12 wrote 4 bytes at
// `0x55555556aebc` through `a`, past the end of the 12-byte block made at
// line 9: outside any object". Of a block below and one just above, the
// one the line's pointer points into tells it (else the one below).
std::string fuoriDetto(const Traccia& intestazione, const ErroreMemoria& errore,
                       const PassoTraccia& contesto) {
    const BloccoErrore& b = errore.blocco;
    const BloccoErrore& s = errore.seguente;
    const std::string chiamata = diLibreria(intestazione, errore.dove.file)
                                     ? chiamataInLibreria(intestazione, contesto)
                                     : "";
    // The pointer it went through, or, inside the library, where it was.
    const auto tramite = [&chiamata](const std::string& via) {
        return chiamata.empty() ? via : " inside the library";
    };
    std::string detto =
        (chiamata.empty() ? postoDetto(intestazione, errore.dove.file, errore.dove.riga)
                          : chiamata) +
        (errore.scrittura ? " wrote " : " read ");
    if (errore.byte != 0) {
        detto += std::to_string(errore.byte) + (errore.byte == 1 ? " byte at " : " bytes at ");
    } else {
        detto += "at ";
    }
    detto += codice(esadecimale(errore.indirizzo));
    if (errore.conVariabile) {
        return detto + arrayDetto(errore);
    }
    const std::string viaSotto =
        errore.conBlocco ? puntatoreTra(intestazione, errore, contesto, b.inizio, errore.indirizzo)
                         : "";
    const std::string viaSopra = errore.conSeguente
                                     ? puntatoreTra(intestazione, errore, contesto,
                                                    errore.indirizzo, s.inizio + s.dimensione)
                                     : "";
    if (errore.conSeguente && (!errore.conBlocco || (viaSotto.empty() && !viaSopra.empty()))) {
        const std::uint64_t prima = s.inizio - errore.indirizzo;
        return detto + tramite(viaSopra) + ", " + std::to_string(prima) +
               (prima == 1 ? " byte" : " bytes") + " before the start of " +
               bloccoDetto(intestazione, s) + ": outside any object";
    }
    if (!errore.conBlocco) {
        return detto +
               tramite(puntatoreTra(intestazione, errore, contesto, errore.indirizzo,
                                    errore.indirizzo)) +
               ", in the heap but inside no block: outside any object";
    }
    detto += tramite(viaSotto) + ", ";
    if (b.liberato) {
        detto +=
            "inside " + bloccoDetto(intestazione, b) + (b.conAllocato ? " and freed" : ", freed");
        if (b.conLiberatoDove) {
            detto += " at " + postoDetto(intestazione, b.liberatoDove.file, b.liberatoDove.riga);
        }
        if (b.spostato != 0) {
            detto += " by realloc, which moved it to " + codice(esadecimale(b.spostato));
        }
        return detto + ": outside any object";
    }
    const std::uint64_t oltre = errore.indirizzo - b.inizio - b.dimensione;
    if (oltre != 0) {
        detto += std::to_string(oltre) + (oltre == 1 ? " byte " : " bytes ");
    }
    return detto + "past the end of " + bloccoDetto(intestazione, b) + ": outside any object";
}

// A memory error in words, from the step whose line made it (contesto) and
// the nodes as they are: "line 39 read `#5.valore` through `ultimo`, but #5
// was freed at line 30", "line 14 freed #2 again, through `lista`: it was
// freed at line 12". One the library made is told at the program's call:
// "line 14 `EstrTesta(vecchia, v)` read `#2.valore` inside the library".
std::string erroreDetto(const Traccia& intestazione, const ErroreMemoria& errore,
                        const PassoTraccia& contesto, const PerId& nodi, const StoriaNodi* storia) {
    if (errore.genere == GenereErrore::fuori) {
        return fuoriDetto(intestazione, errore, contesto);
    }
    const NodoTraccia* nodo = trova(nodi, errore.nodo);
    const std::string ghost = "#" + std::to_string(errore.nodo);
    std::string liberatoA = "freed";
    const auto proprio = storia == nullptr
                             ? std::unordered_map<std::size_t, PostoTraccia>::const_iterator()
                             : storia->liberato.find(errore.nodo);
    if (storia != nullptr && proprio != storia->liberato.end()) {
        liberatoA += " at " + postoDetto(intestazione, proprio->second.file, proprio->second.riga);
    } else if (nodo != nullptr && liberato(nodo)) {
        liberatoA += " at " + postoDetto(intestazione, nodo->liberato.file, nodo->liberato.riga);
    }
    // The pointer the line went through: one of its frame's that points to
    // the node and that the line's text names.
    std::string via;
    const std::string& testo = rigaDi(intestazione, errore.dove.file, errore.dove.riga);
    for (const CorniceTraccia& cornice : contesto.pila) {
        if (cornice.file != errore.dove.file || !via.empty()) {
            continue;
        }
        for (const VariabileTraccia& v : cornice.variabili) {
            std::string espressione;
            bool scritta = false;
            const bool nomina = errore.genere != GenereErrore::doppio
                                    ? attraversata(testo, v.nome, espressione, scritta)
                                    : chiamataIn(testo, v.nome) == std::string::npos &&
                                          testo.find(v.nome) != std::string::npos;
            if (v.punta == Bersaglio::nodo && v.puntaId == errore.nodo && nomina) {
                via = codice(v.nome);
                break;
            }
        }
    }
    std::string riga = postoDetto(intestazione, errore.dove.file, errore.dove.riga);
    std::string tramite = via.empty() ? "" : " through " + via;
    // The library's own lines and pointers are not the program's.
    if (const std::string chiamata = chiamataInLibreria(intestazione, contesto);
        diLibreria(intestazione, errore.dove.file) && !chiamata.empty()) {
        riga = chiamata;
        tramite = " inside the library";
    }
    if (errore.genere == GenereErrore::nonImpostato) {
        return riga + " read " + codice(ghost + "." + errore.campo) + tramite +
               ", which was never set";
    }
    if (errore.genere == GenereErrore::doppio) {
        return riga + " freed " + ghost + " again" + (via.empty() ? "" : ",") + tramite +
               ": it was " + liberatoA;
    }
    return riga + (errore.scrittura ? " wrote " : " read ") + codice(ghost + "." + errore.campo) +
           tramite + ", but " + ghost + " was " + liberatoA;
}
}  // namespace

std::string ritornoLeggibile(const PassoTraccia& passo, const PassoTraccia* prima) {
    NodiPassi proprio;
    std::vector<NodoTraccia> nodi = passo.nodi;
    avanzaNodi(proprio, nodi, {});
    return ritornoLeggibile(passo, prima, proprio);
}

std::string ritornoLeggibile(const PassoTraccia& passo, const PassoTraccia* prima,
                             const NodiPassi& memoria) {
    // A reference as gdb prints one, "(NodoLista *&) @0x417220: 0x417260",
    // is read by the value it refers to.
    std::string valore = passo.ritorna;
    const std::size_t riferito = valore.rfind(": ");
    if (valore.rfind('(', 0) == 0 && valore.find(") @") != std::string::npos &&
        riferito != std::string::npos) {
        valore = valore.substr(riferito + 2);
    }
    const PerId& nodi = memoria.ora;
    if (passo.ritornaPunta == Bersaglio::nodo) {
        return nodoDetto(nodi, passo.ritornaId);
    }
    if (passo.ritornaPunta == Bersaglio::nullo) {
        return "null";
    }
    for (const PassoTraccia* uno : {&passo, prima}) {
        if (uno == nullptr) {
            continue;
        }
        for (const CorniceTraccia* cornice : corniciDi(*uno)) {
            for (const VariabileTraccia& v : cornice->variabili) {
                if (!v.inizializzata || v.valore != valore) {
                    continue;
                }
                if (v.punta == Bersaglio::nodo) {
                    return nodoDetto(nodi, v.puntaId);
                }
                if (v.punta == Bersaglio::nullo) {
                    return "null";
                }
            }
        }
    }
    // A link holds the address of the node it points to: of a node not
    // freed, one node alone.
    if (const auto indirizzo = memoria.indirizzi.find(valore);
        indirizzo != memoria.indirizzi.end()) {
        for (const auto& [id, quanti] : indirizzo->second) {
            if (!liberato(trova(nodi, id))) {
                return nodoDetto(nodi, id);
            }
        }
    }
    return testoValido(passo.ritorna);
}

std::string fraseDelPasso(const Traccia& intestazione, const PassoTraccia& passo,
                          const PassoTraccia* prima, const StoriaNodi* storia,
                          const NodiPassi* seguiti) {
    std::vector<std::string> parti;
    if (prima == nullptr) {
        parti.push_back("the trace begins in " + codice(passo.funzione));
        return frase(unisci(parti));
    }
    NodiPassi proprio;
    const NodiPassi& memoria = seguiti != nullptr ? *seguiti : nodiDi(proprio, *prima, passo);
    const PerId& nodi = memoria.ora;
    const PerId& nodiPrima = memoria.prima.perId;
    const Cambiati cambiati = cambiatiDa(nodi, memoria.prima);
    for (const ErroreMemoria& errore : passo.memoria) {
        parti.push_back("memory error: " + erroreDetto(intestazione, errore, *prima, nodi, storia));
    }
    if (passo.evento == EventoTraccia::chiamata) {
        legamiChiamata(intestazione, passo, nodi, parti);
    } else if (passo.evento == EventoTraccia::ritorno && !prima->pila.empty()) {
        ritorno(intestazione, passo, *prima, memoria, parti);
    }
    std::vector<std::size_t> fatti;
    std::vector<std::size_t> liberati;
    std::vector<std::size_t> persi;
    nodiCambiati(cambiati, nodiPrima, fatti, liberati, persi);
    for (const std::size_t id : fatti) {
        // A node on the stack is named as the source names it.
        const NodoTraccia* nodo = trova(nodi, id);
        const std::string nome =
            nodo->dove != DoveNodo::heap && !nodo->nome.empty() ? codice(nodo->nome) + ", " : "";
        parti.push_back("made " + nome + nodoDetto(nodi, id) + garbageDi(nodi, id));
    }
    nodiModificati(intestazione, cambiati, *prima, nodiPrima, parti);
    variabiliCambiate(intestazione, passo, *prima, nodiPrima, parti);
    for (const std::size_t id : liberati) {
        parti.push_back("freed " + nodoDetto(nodi, id));
    }
    // A stack node whose frame, or block, ended no longer exists.
    for (const auto& [id, vecchio] : memoria.prima.copie) {
        if (vecchio && vecchio->dove == DoveNodo::pila && trova(nodi, id) == nullptr) {
            const NodoTraccia& nodo = *vecchio;
            parti.push_back("#" + std::to_string(nodo.id) + " (" + codice(nodo.nome) +
                            ") is gone: its scope ended");
        }
    }
    variabiliFinite(passo, *prima, parti);
    if (!persi.empty()) {
        parti.push_back("lost: " + elencoNodi(persi) + ", nothing points to " +
                        (persi.size() == 1 ? "it" : "them") + " any more");
    }
    pendentiNuovi(passo, *prima, memoria, memoria.prima, parti);
    if (!passo.uscita.empty()) {
        parti.push_back("wrote " + codice(visibile(passo.uscita)));
    }
    if (!passo.errori.empty()) {
        parti.push_back("wrote " + codice(visibile(passo.errori)) + " on the standard error");
    }
    if (parti.empty()) {
        parti.emplace_back("nothing in the list or its pointers changed");
    }
    return passo.memoria.empty() ? frase(unisci(parti)) : fraseErrore(unisci(parti));
}

std::string seguiLibreria(PiegaLibreria& disegno, const Traccia& intestazione,
                          const PassoTraccia& passo, const PassoTraccia* prima,
                          const StoriaNodi* storia, const NodiPassi* seguiti) {
    const bool libreria = diLibreria(intestazione, passo.file);
    if (prima == nullptr) {
        return "";
    }
    if (!disegno.inLibreria && libreria && !diLibreria(intestazione, prima->file)) {
        disegno.inLibreria = true;
        disegno.primaDellaChiamata = *prima;
        disegno.funzioneChiamata = passo.funzione;
        // This step's errors, in storia already, were made on the way in.
        disegno.erroriPrima =
            storia == nullptr
                ? 0
                : storia->errori.size() - std::min(storia->errori.size(), passo.memoria.size());
        disegno.chiamata =
            testoChiamata(rigaDi(intestazione, prima->file, prima->riga), passo.funzione);
        return "";
    }
    if (disegno.inLibreria && !libreria) {
        disegno.inLibreria = false;
        const std::vector<std::string> errori =
            storia == nullptr || disegno.erroriPrima > storia->errori.size()
                ? std::vector<std::string>()
                : std::vector<std::string>(
                      storia->errori.begin() + static_cast<std::ptrdiff_t>(disegno.erroriPrima),
                      storia->errori.end());
        if (seguiti != nullptr) {
            return piegataDi(intestazione, disegno.chiamata, disegno.primaDellaChiamata, passo,
                             errori, *seguiti, seguiti->segno);
        }
        NodiPassi proprio;
        nodiDi(proprio, disegno.primaDellaChiamata, passo);
        return piegataDi(intestazione, disegno.chiamata, disegno.primaDellaChiamata, passo, errori,
                         proprio, proprio.prima);
    }
    return "";
}

void seguiStoria(StoriaNodi& storia, const Traccia& intestazione, const PassoTraccia& passo,
                 const PassoTraccia* prima, const NodiPassi* seguiti) {
    NodiPassi proprio;
    if (seguiti == nullptr) {
        if (prima != nullptr) {
            avanzaNodiInteri(proprio, prima->nodi);
        }
        avanzaNodiInteri(proprio, passo.nodi);
    }
    const NodiPassi& memoria = seguiti != nullptr ? *seguiti : proprio;
    const PerId& nodiPrima = memoria.prima.perId;
    // Only a node that changed has anything new to tell.
    const Cambiati cambiati = cambiatiDa(memoria.ora, memoria.prima);
    for (const NodoTraccia* cambiato : cambiati) {
        const NodoTraccia& nodo = *cambiato;
        if (nodo.stato == StatoNodoTraccia::liberato && !liberato(trova(nodiPrima, nodo.id)) &&
            storia.liberato.count(nodo.id) == 0) {
            storia.liberato[nodo.id] = !diLibreria(intestazione, nodo.liberato.file)
                                           ? nodo.liberato
                                           : postoDelProgramma(intestazione, passo);
        }
    }
    if (!passo.memoria.empty()) {
        const PerId& nodi = memoria.ora;
        for (const ErroreMemoria& errore : passo.memoria) {
            storia.errori.push_back(erroreDetto(intestazione, errore,
                                                prima == nullptr ? passo : *prima, nodi, &storia));
        }
    }
    for (const NodoTraccia* cambiato : cambiati) {
        const NodoTraccia& nodo = *cambiato;
        const NodoTraccia* vecchio = trova(nodiPrima, nodo.id);
        if (vecchio == nullptr && storia.fatto.count(nodo.id) == 0) {
            storia.fatto[nodo.id] = !diLibreria(intestazione, nodo.allocato.file)
                                        ? nodo.allocato
                                        : postoDelProgramma(intestazione, passo);
        }
        if (nodo.stato != StatoNodoTraccia::perso) {
            storia.perso.erase(nodo.id);
        } else if (storia.perso.count(nodo.id) == 0) {
            storia.perso[nodo.id] = prima == nullptr ? postoDelProgramma(intestazione, passo)
                                                     : postoDelProgramma(intestazione, *prima);
        }
    }
}

std::string riepilogoDi(const Traccia& intestazione, const PassoTraccia& ultimo,
                        const FineTraccia& fine, const StoriaNodi& storia) {
    std::string voci;
    // Where the program stopped: inside the library, at the program's call.
    const std::string chiamata = fine.conPosizione && diLibreria(intestazione, fine.file)
                                     ? chiamataInLibreria(intestazione, ultimo)
                                     : "";
    const std::string fermo = !chiamata.empty() ? " at " + chiamata + ", inside the library"
                              : fine.conPosizione
                                  ? " at " + postoDetto(intestazione, fine.file, fine.riga)
                                  : std::string();
    if (fine.motivo == MotivoFine::segnale) {
        voci += "<li>" + perXml(fine.segnale) + fermo +
                (!fine.memoria.empty() ? ", after the memory error it made there"
                 : chiamata.empty()    ? causaDi(intestazione, ultimo, fine)
                                       : std::string()) +
                "; the program was killed (exit status " + std::to_string(fine.stato) + ")</li>\n";
    }
    const PerId nodi = perId(ultimo);
    std::vector<std::string> errori = storia.errori;
    for (const ErroreMemoria& errore : fine.memoria) {
        errori.push_back(erroreDetto(intestazione, errore, ultimo, nodi, &storia));
    }
    for (std::size_t k = 0; k < errori.size() && k < 50; ++k) {
        voci += "<li class=\"errore\">memory error: " + errori[k] + "</li>\n";
    }
    if (errori.size() > 50) {
        voci += "<li class=\"errore\">and " + std::to_string(errori.size() - 50) +
                " more memory errors</li>\n";
    }
    std::string persi;
    std::string tenuti;
    std::size_t quantiPersi = 0;
    std::size_t quantiTenuti = 0;
    for (const NodoTraccia& nodo : ultimo.nodi) {
        if (nodo.stato == StatoNodoTraccia::liberato || nodo.dove != DoveNodo::heap) {
            continue;
        }
        const auto fatto = storia.fatto.find(nodo.id);
        const PostoTraccia& dove = fatto != storia.fatto.end() ? fatto->second : nodo.allocato;
        const std::string daDove = "made at " + postoDetto(intestazione, dove.file, dove.riga);
        if (nodo.stato == StatoNodoTraccia::perso) {
            const auto perso = storia.perso.find(nodo.id);
            if (++quantiPersi <= 50) {
                persi +=
                    "<li>" + nodoDetto(nodi, nodo.id) + " was lost" +
                    (perso != storia.perso.end()
                         ? " at " + postoDetto(intestazione, perso->second.file, perso->second.riga)
                         : std::string()) +
                    ", never freed: " + daDove + "</li>\n";
            }
        } else if (++quantiTenuti <= 50) {
            tenuti += "<li>" + nodoDetto(nodi, nodo.id) +
                      " is still reachable at the end, never freed: " + daDove + "</li>\n";
        }
    }
    voci += persi;
    if (quantiPersi > 50) {
        voci += "<li>and " + std::to_string(quantiPersi - 50) + " more nodes lost</li>\n";
    }
    voci += tenuti;
    if (quantiTenuti > 50) {
        voci += "<li>and " + std::to_string(quantiTenuti - 50) +
                " more nodes still reachable, never freed</li>\n";
    }
    if (quantiPersi + quantiTenuti == 0 && !ultimo.nodi.empty()) {
        voci += "<li>every node was freed</li>\n";
    }
    const std::vector<const CorniceTraccia*> cornici = corniciDi(ultimo);
    for (std::size_t i = 0; i < cornici.size(); ++i) {
        for (const VariabileTraccia& v : cornici[i]->variabili) {
            if (v.inizializzata && v.punta == Bersaglio::nodo && v.rif == Riferimento::assente &&
                liberato(trova(nodi, v.puntaId))) {
                voci += "<li>" + variabileDetta(v.nome, *cornici[i], false) +
                        " was left pointing to #" + std::to_string(v.puntaId) +
                        ", which is freed</li>\n";
            }
        }
    }
    for (const NodoTraccia& nodo : ultimo.nodi) {
        for (const VariabileTraccia* campo : campiPendenti(nodo, nodi)) {
            voci += "<li>" + codice("#" + std::to_string(nodo.id) + "." + campo->nome) +
                    " was left pointing to #" + std::to_string(campo->puntaId) +
                    ", which is freed</li>\n";
        }
    }
    std::string esito;
    switch (fine.motivo) {
        case MotivoFine::uscito:
            esito = "the program exited with status " + std::to_string(fine.stato);
            break;
        case MotivoFine::segnale:  // said first
            break;
        case MotivoFine::passi:
            esito = "tracing stopped after " + std::to_string(fine.passi) +
                    " steps, the limit of --max-steps";
            break;
        case MotivoFine::tempo:
            esito = "tracing stopped at the time limit of --timeout";
            break;
    }
    if (fine.conPosizione) {
        esito += !chiamata.empty() ? "," + fermo
                                   : ", at " + codice(fine.file.substr(fine.file.rfind('/') + 1)) +
                                         " line " + std::to_string(fine.riga);
    }
    if (fine.motivo != MotivoFine::segnale) {
        voci += "<li>" + esito + "</li>\n";
    }
    return "<div class=\"riepilogo\"><p>At the end of the run:</p>\n<ul>\n" + voci + "</ul></div>";
}

std::string testoSemplice(const std::string& html) {
    std::string testo;
    testo.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const std::size_t fine = html.find('>', i);
            // A tag that is not closed drops the rest of the text: i becomes the size and the loop
            // ends.
            i = fine == std::string::npos ? html.size() : fine;
            continue;
        }
        if (html[i] == '&') {
            static const std::pair<const char*, char> entita[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
            bool letta = false;
            for (const auto& [nome, carattere] : entita) {
                const std::string_view e(nome);
                // A decoded character goes straight to the result and is not read again, so an
                // escaped ampersand cannot join the text after it to form a second entity. An
                // ampersand that starts none of the five is copied as it is.
                if (html.compare(i, e.size(), e) == 0) {
                    testo += carattere;
                    // One less than the length, because the loop's own increment takes the last
                    // character.
                    i += e.size() - 1;
                    letta = true;
                    break;
                }
            }
            if (letta) {
                continue;
            }
        }
        testo += html[i];
    }
    return testo;
}
