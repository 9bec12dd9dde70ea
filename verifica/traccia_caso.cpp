#include "traccia_caso.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "casi.h"
#include "comando.h"
#include "interroga_traccia.h"
#include "isolamento.h"
#include "leggi_traccia.h"
#include "traccia_pagina.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Lookup that tolerates a missing key or a value that is not an object: both give a shared null,
// so calls can be nested without checks. The null is static because a reference to it is returned;
// otherwise the reference points inside oggetto, which must outlive it. Calling get<std::string>()
// on that null throws, so the callers that read "nome" this way need it to be present.
const json& campo(const json& oggetto, const char* nome) {
    static const json nulla;
    if (!oggetto.is_object()) {
        return nulla;
    }
    const auto trovato = oggetto.find(nome);
    return trovato == oggetto.end() ? nulla : *trovato;
}

// An int as a C++ literal: INT_MIN has none of its own.
std::string letterale(const json& valore) {
    // Covers the null that campo gives for a missing argument too, so the generated program still
    // gets a valid int.
    if (!valore.is_number_integer()) {
        return "0";
    }
    const long long numero = valore.get<long long>();
    return numero == INT_MIN ? std::string("-2147483647 - 1") : std::to_string(numero);
}

// A file that cannot be opened reads as empty text, which callers take as no message.
std::string leggiFile(const std::string& nome) {
    std::ifstream file(nome, std::ios::binary);
    std::ostringstream testo;
    testo << file.rdbuf();
    return testo.str();
}

// The last line of a tool's messages, for the page.
std::string ultimaRiga(const std::string& testo) {
    std::string riga;
    std::istringstream righe(testo);
    for (std::string r; std::getline(righe, r);) {
        // Blank lines are passed over, so "a\nb\n\n" gives "b"; text with nothing but blank lines
        // gives an empty string.
        if (!r.empty()) {
            riga = r;
        }
    }
    return riga;
}

// A result without a page: presente keeps its default of false, which is what marks motivo as the
// field to read.
TracciaCaso senza(const std::string& funzione, const std::string& motivo) {
    TracciaCaso caso;
    caso.funzione = funzione;
    caso.motivo = motivo;
    return caso;
}

}  // namespace

bool trovaStrumentiTraccia(StrumentiTraccia& strumenti, std::string& motivo) {
    const char* cxx = std::getenv("CXX");
    strumenti.compilatore = cxx != nullptr && *cxx != '\0' ? cxx : "";
    if (strumenti.compilatore.empty()) {
        strumenti.compilatore = access(LISTA_CXX, X_OK) == 0 ? LISTA_CXX : "c++";
    }
    // Installed: the tracer beside this program, the rest at fixed places
    // relative to it.
    const std::string qui = comando::cartellaEseguibile();
    std::error_code codice;
    if (!qui.empty() && fs::exists(fs::path(qui) / LISTA_INST_LIBRERIA_TRACCIA, codice) &&
        fs::exists(fs::path(qui) / "ListaTraccia", codice)) {
        strumenti.listaTraccia = (fs::path(qui) / "ListaTraccia").string();
        strumenti.libreria =
            (fs::path(qui) / LISTA_INST_LIBRERIA_TRACCIA).lexically_normal().string();
        strumenti.include = (fs::path(qui) / LISTA_INST_INCLUDE).lexically_normal().string();
        return true;
    }
    if (fs::exists(LISTA_BUILD_TRACCIA, codice) &&
        fs::exists(LISTA_BUILD_LIBRERIA_TRACCIA, codice)) {
        strumenti.listaTraccia = LISTA_BUILD_TRACCIA;
        strumenti.libreria = LISTA_BUILD_LIBRERIA_TRACCIA;
        strumenti.include = LISTA_BUILD_INCLUDE;
        return true;
    }
    motivo = "ListaTraccia, the tracer, was not found beside ListaVerifica";
    return false;
}

std::string programmaCaso(const json& funzione) {
    const std::string nome = campo(funzione, "nome").get<std::string>();
    const json& caso = campo(funzione, "controesempio");
    const json& lista = campo(caso, "lista");
    const json& argomenti = campo(caso, "argomenti");
    std::string testo =
        "// The case ListaVerifica found, made into a program to trace: the list\n"
        "// " +
        testoLista(lista) +
        " built node by node, then the call.\n"
        "#include \"lista.h\"\n\nint main() {\n";
    // From the head, so that the trace numbers the nodes as the pictures
    // do: #1 the head, #2 the next...
    const std::size_t n = lista.is_array() ? lista.size() : 0;
    if (n == 0) {
        testo += "    NodoLista* lista = nullptr;\n";
    } else {
        testo += "    NodoLista* lista = new NodoLista{" + letterale(lista[0]) + ", nullptr};\n";
    }
    // In a block of its own, so that during the call nothing but the list
    // holds its nodes: a node the call loses shows as lost.
    if (n > 1) {
        testo += "    {\n        NodoLista* ultimo = lista;\n";
    }
    for (std::size_t i = 1; i < n; ++i) {
        testo += "        ultimo = ultimo->succ = new NodoLista{" + letterale(lista[i]) +
                 ", nullptr};\n";
    }
    if (n > 1) {
        testo += "    }\n";
    }
    // The functions that take valore by reference get a variable: esiste
    // reads it, the Estr ones leave it or write it.
    std::string chiamata = chiamataCaso(funzione);
    const bool perRif =
        nome == "esiste" || nome == "EstrTesta" || nome == "EstrCoda" || nome == "EstrPos";
    if (perRif) {
        testo += "    int valore = " + letterale(campo(argomenti, "valore")) + ";\n";
        chiamata = nome + "(lista, valore" +
                   (nome == "EstrPos" ? ", " + letterale(campo(argomenti, "pos")) : std::string()) +
                   ")";
    }
    testo += "    " + chiamata + ";\n";
    // What the call left reachable is freed, so that the trace's summary
    // names only what the function itself leaked: as many nodes from the
    // head as the check walked (up to a cycle's return, or a link to a freed
    // node), which are all live and distinct.
    const json& ottenuto = campo(caso, "ottenuto");
    const json& rimasti = campo(ottenuto, "lista");
    if (rimasti.is_array() && !rimasti.empty()) {
        testo +=
            "    // The case's own end: it frees the nodes the call left in the list.\n"
            "    for (int i = 0; i < " +
            std::to_string(rimasti.size()) +
            "; ++i) {\n"
            "        NodoLista* via = lista;\n"
            "        lista = lista->succ;\n"
            "        delete via;\n"
            "    }\n";
    }
    testo += "    return 0;\n}\n";
    return testo;
}

Traccia tagliaAllaChiamata(const Traccia& traccia, const std::string& funzione) {
    std::size_t inizio = 0;
    bool trovata = false;
    for (; inizio < traccia.passi.size(); ++inizio) {
        const PassoTraccia& passo = traccia.passi[inizio];
        if (passo.evento == EventoTraccia::chiamata && passo.funzione == funzione &&
            passo.pila.size() == 2) {
            trovata = true;
            break;
        }
    }
    if (!trovata) {
        return traccia;
    }
    std::size_t fine = inizio + 1;
    while (fine < traccia.passi.size() && !(traccia.passi[fine].evento == EventoTraccia::ritorno &&
                                            traccia.passi[fine].pila.size() == 1)) {
        ++fine;
    }
    Traccia tagliata;
    tagliata.programma = traccia.programma;
    tagliata.sorgenti = traccia.sorgenti;
    tagliata.conFine = traccia.conFine;
    tagliata.fine = traccia.fine;
    const std::size_t ultimo = std::min(fine + 1, traccia.passi.size());
    tagliata.passi.assign(traccia.passi.begin() + static_cast<std::ptrdiff_t>(inizio),
                          traccia.passi.begin() + static_cast<std::ptrdiff_t>(ultimo));
    // The run's last step, where the case's own end has freed what the call
    // left: the nodes are as the summary tells them.
    if (ultimo < traccia.passi.size()) {
        tagliata.passi.push_back(traccia.passi.back());
    }
    for (std::size_t i = 0; i < tagliata.passi.size(); ++i) {
        tagliata.passi[i].passo = i;
    }
    return tagliata;
}

std::vector<int> nodiAttesiDi(const json& funzione) {
    const json& nome = campo(funzione, "nome");
    const verifica::Firma* firma = nome.is_string() ? verifica::firmaPerNome(nome) : nullptr;
    const json& caso = campo(funzione, "controesempio");
    if (firma == nullptr || !campo(caso, "lista").is_array()) {
        return {};
    }
    verifica::Caso c;
    for (const json& v : campo(caso, "lista")) {
        c.lista.push_back(v.is_number_integer() ? v.get<int>() : 0);
    }
    const json& argomenti = campo(caso, "argomenti");
    c.valore =
        campo(argomenti, "valore").is_number_integer() ? campo(argomenti, "valore").get<int>() : 0;
    c.pos = campo(argomenti, "pos").is_number_integer() ? campo(argomenti, "pos").get<int>() : 0;
    // ribaltaRicorsivo on a node's succ: "lista->succ" is the call at pos 2.
    const json& collegamento = campo(argomenti, "lista");
    if (collegamento.is_string()) {
        const std::string testo = collegamento.get<std::string>();
        int dopo = 0;
        for (std::size_t i = testo.find("->"); i != std::string::npos;
             i = testo.find("->", i + 2)) {
            ++dopo;
        }
        c.pos = dopo + 1;
    }
    return verifica::nodiAttesi(firma->funzione, c);
}

namespace {

// The ids of the nodes the expected list keeps: the case numbers them as the
// trace does, #1 the head, #2 the next.
std::set<std::size_t> nodiTenuti(const json& funzione) {
    std::set<std::size_t> tenuti;
    for (const int indice : nodiAttesiDi(funzione)) {
        if (indice >= 0) {
            tenuti.insert(static_cast<std::size_t>(indice) + 1);
        }
    }
    return tenuti;
}

// The node's first member that is not a link: its value.
const VariabileTraccia* valoreDi(const NodoTraccia& nodo) {
    for (const VariabileTraccia& m : nodo.campi) {
        if (!collegamento(m)) {
            return &m;
        }
    }
    return nullptr;
}

std::string diesis(std::size_t id) { return "#" + std::to_string(id); }

// What goes wrong at one step, for each check in order: empty when it holds.
constexpr std::size_t numeroControlli = 4;
using Problemi = std::vector<std::string>;

Problemi problemiDi(const PassoTraccia& passo, const std::set<std::size_t>& tenuti,
                    const std::map<std::size_t, std::string>& valori) {
    Problemi problemi(numeroControlli);
    const PerId nodi = perId(passo);
    for (const std::size_t id : tenuti) {
        const NodoTraccia* nodo = trova(nodi, id);
        if (nodo != nullptr && nodo->stato != StatoNodoTraccia::raggiungibile) {
            problemi[0] = diesis(id) +
                          (nodo->stato == StatoNodoTraccia::liberato
                               ? " was freed"
                               : " was lost: nothing points to it any more") +
                          ", but the list still needs it";
            break;
        }
    }
    // A cycle: a walk along the links from some node that comes back.
    for (const NodoTraccia& inizio : passo.nodi) {
        std::set<std::size_t> visti;
        std::size_t id = inizio.id;
        while (problemi[1].empty()) {
            const NodoTraccia* nodo = trova(nodi, id);
            if (nodo == nullptr || liberato(nodo)) {
                break;
            }
            visti.insert(id);
            const VariabileTraccia* succ = nullptr;
            for (const VariabileTraccia& m : nodo->campi) {
                if (m.punta == Bersaglio::nodo) {
                    succ = &m;
                    break;
                }
            }
            if (succ == nullptr) {
                break;
            }
            if (visti.count(succ->puntaId) != 0) {
                problemi[1] = "the list closes into a cycle: the " + succ->nome + " of " +
                              diesis(id) + " points back to " + diesis(succ->puntaId);
            }
            id = succ->puntaId;
        }
    }
    // A link to a freed node: a live node's, or a pointer of main's.
    const auto pendente = [&](const VariabileTraccia& v, const std::string& chi) {
        if (problemi[2].empty() && v.punta == Bersaglio::nodo && liberato(trova(nodi, v.puntaId))) {
            problemi[2] = chi + " is left pointing to " + diesis(v.puntaId) + ", which is freed";
        }
    };
    for (const NodoTraccia& nodo : passo.nodi) {
        if (!liberato(&nodo)) {
            for (const VariabileTraccia& m : nodo.campi) {
                pendente(m, "the " + m.nome + " of " + diesis(nodo.id));
            }
        }
    }
    if (!passo.pila.empty()) {
        for (const VariabileTraccia& v : passo.pila.back().variabili) {
            pendente(v, v.nome);
        }
    }
    for (const auto& [id, era] : valori) {
        const NodoTraccia* nodo = trova(nodi, id);
        const VariabileTraccia* ora = nodo == nullptr || liberato(nodo) ? nullptr : valoreDi(*nodo);
        if (ora != nullptr && testoCampo(*ora) != era) {
            problemi[3] = "the " + ora->nome + " of " + diesis(id) + " was overwritten (" + era +
                          ", now " + testoCampo(*ora) + "), but the list keeps it as it was";
            break;
        }
    }
    return problemi;
}

// A memory error as the trace's sentences say it.
std::string erroreInParole(const ErroreMemoria& errore) {
    const std::string nodo = diesis(errore.nodo);
    switch (errore.genere) {
        case GenereErrore::nonImpostato:
            return "it read `" + nodo + "." + errore.campo + "`, which was never set";
        case GenereErrore::doppio:
            return "it freed " + nodo + " again";
        case GenereErrore::fuori:
            return std::string("it ") + (errore.scrittura ? "wrote" : "read") +
                   " outside any object, in the heap but inside no live block";
        case GenereErrore::liberato:
            break;
    }
    return std::string("it ") + (errore.scrittura ? "wrote" : "read") + " `" + nodo + "." +
           errore.campo + "`, but " + nodo + " was freed";
}

// The learner's line that the check's crash names ("it crashed at mio.cpp:9:
// UndefinedBehaviorSanitizer: ..."), and the words after it; false when the
// call did not crash at a line of sorgenti.
bool rigaDelCrash(const json& funzione, const std::vector<std::string>& sorgenti, std::string& file,
                  std::size_t& riga, std::string& parole) {
    const json& caso = campo(funzione, "controesempio");
    const json& motivo = campo(caso, "motivo");
    const std::string prefisso = "it crashed at ";
    if (campo(caso, "tipo") != "crash" || !motivo.is_string()) {
        return false;
    }
    const std::string testo = motivo.get<std::string>();
    for (const std::string& sorgente : sorgenti) {
        const std::string inizio = prefisso + sorgente + ":";
        std::size_t i = inizio.size();
        std::size_t numero = 0;
        while (testo.rfind(inizio, 0) == 0 && i < testo.size() && testo[i] >= '0' &&
               testo[i] <= '9' && numero < 1000000) {
            numero = numero * 10 + static_cast<std::size_t>(testo[i] - '0');
            ++i;
        }
        if (numero > 0 && testo.compare(i, 2, ": ") == 0) {
            file = sorgente;
            riga = numero;
            parole = testo.substr(i + 2);
            return true;
        }
    }
    return false;
}

// Where a call traced from main ends: the step of its return into main, or
// the last step when it does not return. passi is not empty.
struct FineChiamata {
    std::size_t passo;
    bool ritorna;
};

FineChiamata fineDellaChiamata(const std::vector<PassoTraccia>& passi) {
    const auto inMain = [](const PassoTraccia& p) {
        return p.evento == EventoTraccia::ritorno && p.pila.size() == 1;
    };
    std::size_t fine = 0;
    while (fine + 1 < passi.size() && !inMain(passi[fine])) {
        ++fine;
    }
    return {fine, inMain(passi[fine])};
}

// doveSbagliata's search in the trace, run without the sanitizers; file is
// left empty where no line of the learner's led to the step. True when it is
// a memory error that the tracer caught.
bool doveNellaTraccia(const Traccia& tagliata, const json& funzione,
                      const std::vector<std::string>& sorgenti, TracciaCaso& caso) {
    const std::vector<PassoTraccia>& passi = tagliata.passi;
    // A trace that holds no call (it reached its limit of steps while the
    // case built a long list) says nothing of where the call went wrong.
    const json& nome = campo(funzione, "nome");
    if (passi.empty() || passi[0].evento != EventoTraccia::chiamata || passi[0].pila.size() != 2 ||
        nome != passi[0].funzione) {
        return false;
    }
    // The call's steps: up to its return into main, or to the end.
    const FineChiamata chiamata = fineDellaChiamata(passi);
    const std::size_t fine = chiamata.passo;
    const bool ritorna = chiamata.ritorna;
    const std::set<std::size_t> tenuti = nodiTenuti(funzione);
    std::map<std::size_t, std::string> valori;
    const PerId primi = perId(passi[0]);
    for (const std::size_t id : tenuti) {
        const NodoTraccia* nodo = trova(primi, id);
        if (nodo != nullptr && valoreDi(*nodo) != nullptr) {
            valori[id] = testoCampo(*valoreDi(*nodo));
        }
    }
    // Each check counts from the step where it starts to hold to the call's
    // end: a link or a value that the call puts right later is no mistake.
    // Of a call that stops (a crash, a limit), what holds only at the step
    // where it stops is not known to stay: its next line might have put it
    // right (a node freed, then the link to it set to null).
    std::vector<Problemi> problemi;
    for (std::size_t s = 0; s <= fine; ++s) {
        problemi.push_back(problemiDi(passi[s], tenuti, valori));
    }
    std::size_t passo = fine + 1;
    std::string nota;
    for (std::size_t k = 0; k < numeroControlli; ++k) {
        std::size_t s = fine + 1;
        while (s > 0 && !problemi[s - 1][k].empty()) {
            --s;
        }
        if (s < passo && (ritorna || s < fine)) {
            passo = s;
            nota = problemi[s][k];
        }
    }
    // The line that led to step passo: the last of the learner's before it.
    const auto delDiscente = [&](const std::string& file) {
        for (const std::string& sorgente : sorgenti) {
            if (fs::path(file).filename() == fs::path(sorgente).filename()) {
                return sorgente;
            }
        }
        return std::string();
    };
    const auto rigaPrima = [&](std::size_t s) {
        for (std::size_t t = s; t-- > 0;) {
            if (!delDiscente(passi[t].file).empty()) {
                caso.file = delDiscente(passi[t].file);
                caso.riga = passi[t].riga;
                return;
            }
        }
        caso.file.clear();
        caso.riga = 0;
    };
    // The first memory error; of a call that stops, one that the trace's
    // end caught after its last step (a node freed twice) too.
    const auto erroreA = [&](std::size_t s, const ErroreMemoria& errore) {
        caso.passo = s;
        caso.file = delDiscente(errore.dove.file);
        caso.riga = errore.dove.riga;
        if (caso.file.empty()) {
            // Made in the library's code: the learner's line that led there.
            rigaPrima(s + 1);
        }
        caso.nota = "here " + erroreInParole(errore);
    };
    // A local array left is not one: the check's sanitizer stops there, and
    // its crash says it in its own words (the index, the array's type).
    const auto primo = [](const std::vector<ErroreMemoria>& errori) -> const ErroreMemoria* {
        for (const ErroreMemoria& errore : errori) {
            if (!errore.conVariabile) {
                return &errore;
            }
        }
        return nullptr;
    };
    for (std::size_t s = 0; s < std::min(passo, fine + 1); ++s) {
        if (const ErroreMemoria* errore = primo(passi[s].memoria); errore != nullptr) {
            erroreA(s, *errore);
            return true;
        }
    }
    if (!ritorna && passo > fine && tagliata.conFine) {
        if (const ErroreMemoria* errore = primo(tagliata.fine.memoria); errore != nullptr) {
            erroreA(fine, *errore);
            return true;
        }
    }
    if (passo <= fine) {
        caso.passo = passo;
        rigaPrima(passo);
        caso.nota = "here " + nota;
        return false;
    }
    caso.passo = fine;
    // A call that stops (a crash, a limit of the tracer's) stops at its last
    // step's own line; one that returns, at the line it returns from.
    if (!ritorna && !delDiscente(passi[fine].file).empty()) {
        caso.file = delDiscente(passi[fine].file);
        caso.riga = passi[fine].riga;
    } else {
        rigaPrima(fine);
    }
    const std::string motivo =
        campo(campo(funzione, "controesempio"), "motivo").is_string()
            ? campo(campo(funzione, "controesempio"), "motivo").get<std::string>()
            : std::string();
    // A call that the check saw crash or time out may return under the
    // tracer (a sleep, a read that the sanitizers alone catch).
    const json& tipo = campo(campo(funzione, "controesempio"), "tipo");
    const bool finita = tipo != "crash" && tipo != "tempo";
    caso.nota = std::string(!ritorna ? "here it stops"
                            : finita ? "here it returns"
                                     : "here it returns, but in the check") +
                (motivo.empty() ? "" : (finita || !ritorna ? ": " : " ") + motivo);
    return false;
}

// The crash that the check saw, in place of what doveNellaTraccia found,
// when it came first.
void primaIlCrash(const Traccia& tagliata, const json& funzione,
                  const std::vector<std::string>& sorgenti, bool diMemoria, TracciaCaso& caso) {
    std::string file;
    std::size_t riga = 0;
    std::string parole;
    if (caso.nota.empty() || !rigaDelCrash(funzione, sorgenti, file, riga, parole)) {
        return;
    }
    // The check's run stopped at some visit of the crash's line, and the
    // trace, run without the sanitizers, went the same way up to there:
    // when the call visits that line only before the step found (strictly:
    // at that step it is still to run), the crash came first. A memory error
    // that the tracer caught at that very line is the crash in its words.
    const std::vector<PassoTraccia>& passi = tagliata.passi;
    const FineChiamata chiamata = fineDellaChiamata(passi);
    const std::size_t fine = chiamata.passo;
    const bool ritorna = chiamata.ritorna;
    std::vector<std::size_t> visite;
    for (std::size_t s = 0; s <= fine; ++s) {
        if (passi[s].riga == riga && !passi[s].file.empty() &&
            fs::path(passi[s].file).filename() == fs::path(file).filename()) {
            visite.push_back(s);
        }
    }
    const bool stessaRiga =
        caso.riga == riga && fs::path(caso.file).filename() == fs::path(file).filename();
    // A call that returns crashed before it returned; of one that stops
    // without visiting the line, the trace may have ended before the crash.
    if ((!visite.empty() && visite.back() >= caso.passo) || (visite.empty() && !ritorna) ||
        (diMemoria && stessaRiga)) {
        return;
    }
    if (!visite.empty()) {
        caso.passo = visite.back();
    }
    caso.file = file;
    caso.riga = riga;
    caso.nota = "here it crashed: " + parole;
}

}  // namespace

void doveSbagliata(const Traccia& tagliata, const json& funzione,
                   const std::vector<std::string>& sorgenti, TracciaCaso& caso) {
    const bool diMemoria = doveNellaTraccia(tagliata, funzione, sorgenti, caso);
    primaIlCrash(tagliata, funzione, sorgenti, diMemoria, caso);
    // A note names a line of the learner's sources, or is not given (never
    // the case's own program, nor the library's code).
    if (!caso.nota.empty() && caso.file.empty()) {
        caso.nota.clear();
        caso.motivo = "no line of the sources led to where it went wrong";
    }
}

namespace {

// The options of every compilation for tracing.
std::vector<std::string> opzioniTraccia(const StrumentiTraccia& strumenti) {
    // The compiler comes first because it is the command itself. -g and -O0 keep the source lines
    // and variables visible to the debugger, and -w silences warnings so that they do not crowd
    // the messages ultimaRiga picks from.
    return {strumenti.compilatore, "-std=c++17", "-g", "-O0", "-w", "-I" + strumenti.include};
}

// Compiles the learner's sources for tracing into cartella, once for all the
// traces: the objects, by their index; false with the compiler's last line.
bool compilaPerTraccia(const StrumentiTraccia& strumenti, const std::vector<std::string>& sorgenti,
                       const fs::path& cartella, std::vector<std::string>& oggetti,
                       std::string& motivo) {
    std::error_code codice;
    fs::create_directories(cartella, codice);
    for (std::size_t i = 0; i < sorgenti.size(); ++i) {
        // A main of the learner's is left out: the case has its own.
        Esecuzione una;
        una.errori = (cartella / "compilatore.txt").string();
        una.limiti.secondi = 120;
        una.ambiente = ambientePulito(cartella.string(), {});
        una.argomenti = opzioniTraccia(strumenti);
        una.argomenti.insert(
            una.argomenti.end(),
            {"-Dmain=lista_verifica_main_del_file", "-c", comando::comeFile(sorgenti[i]), "-o",
             (cartella / ("sorgente" + std::to_string(i) + ".o")).string()});
        if (eseguiLimitato(una) != 0) {
            motivo =
                "the sources did not compile for tracing: " + ultimaRiga(leggiFile(una.errori));
            return false;
        }
        oggetti.push_back(una.argomenti.back());
    }
    return true;
}

// The trace of funzione's case, linked with the learner's objects.
TracciaCaso tracciaOggetti(const StrumentiTraccia& strumenti,
                           const std::vector<std::string>& sorgenti,
                           const std::vector<std::string>& oggetti, const json& funzione,
                           const std::string& cartella) {
    const std::string nome = campo(funzione, "nome").get<std::string>();
    std::error_code codice;
    const fs::path qui = fs::path(cartella) / ("traccia-" + nome);
    fs::create_directories(qui, codice);
    const std::string programma = (qui / ("caso_" + nome + ".cpp")).string();
    {
        std::ofstream file(programma, std::ios::binary);
        file << programmaCaso(funzione);
        if (!file) {
            return senza(nome, "cannot write " + programma);
        }
    }
    // The library first, so that its file is the one the tracer reads as the
    // library's; the learner's functions take the place of its own, which are
    // weak.
    const std::string& libreria = strumenti.libreria;
    // Named after the function: the trace's page is titled by it.
    const std::string eseguibile = (qui / nome).string();
    Esecuzione compila;
    compila.errori = (qui / "compilatore.txt").string();
    compila.limiti.secondi = 120;
    compila.ambiente = ambientePulito(qui.string(), {});
    const std::vector<std::string> opzioni = opzioniTraccia(strumenti);
    Esecuzione lega = compila;
    lega.argomenti = opzioni;
    lega.argomenti.insert(lega.argomenti.end(),
                          {programma, "-Wl,--whole-archive", libreria, "-Wl,--no-whole-archive"});
    lega.argomenti.insert(lega.argomenti.end(), oggetti.begin(), oggetti.end());
    lega.argomenti.insert(lega.argomenti.end(), {"-o", eseguibile});
    if (eseguiLimitato(lega) != 0) {
        return senza(nome,
                     "the case did not build for tracing: " + ultimaRiga(leggiFile(lega.errori)));
    }
    const std::string fileTraccia = (qui / "traccia.jsonl").string();
    Esecuzione traccia;
    // Steps enough for any right call on a short list; an endless loop
    // shows itself long before the limit. A call that the check saw wait
    // on the clock (a sleep) shows it in 3 s as well as in 10.
    const bool aspetta = campo(campo(funzione, "controesempio"), "tipo") == "tempo";
    traccia.argomenti = {strumenti.listaTraccia, "--json", fileTraccia, "--max-steps", "400"};
    traccia.argomenti.insert(traccia.argomenti.end(),
                             {"--timeout", aspetta ? "3" : "10", "--", eseguibile});
    traccia.errori = (qui / "traccia.txt").string();
    traccia.uscita = (qui / "uscita.txt").string();
    traccia.limiti.secondi = 90;
    traccia.ambiente = ambientePulito(qui.string(), {"LISTA_GDB"});
    const int stato = eseguiLimitato(traccia);
    if (stato < 0) {
        return senza(nome, "cannot run " + strumenti.listaTraccia);
    }
    std::ifstream ingresso(fileTraccia);
    Traccia letta;
    std::string motivo;
    if (!ingresso || !leggiTraccia(ingresso, letta, motivo, fileTraccia) || letta.passi.empty()) {
        std::string messaggio = ultimaRiga(leggiFile(traccia.errori));
        const std::string prefisso = "ListaTraccia: ";
        if (messaggio.compare(0, prefisso.size(), prefisso) == 0) {
            messaggio.erase(0, prefisso.size());
        }
        return senza(nome, messaggio.empty() ? "the tracer wrote no trace" : messaggio);
    }
    const Traccia tagliata = tagliaAllaChiamata(letta, nome);
    TracciaCaso caso;
    doveSbagliata(tagliata, funzione, sorgenti, caso);
    if (caso.nota.empty() && caso.motivo.empty()) {
        const json& lista = campo(campo(funzione, "controesempio"), "lista");
        caso.motivo =
            "the trace ended before the call (it holds at most 400 steps; the case's "
            "list has " +
            std::to_string(lista.is_array() ? lista.size() : 0) + " nodes)";
    }
    std::ostringstream pagina;
    scriviPaginaTraccia(pagina, tagliata, 24, false, caso.passo);
    caso.funzione = nome;
    caso.presente = true;
    caso.pagina = pagina.str();
    return caso;
}

}  // namespace

TracciaCaso tracciaCaso(const StrumentiTraccia& strumenti, const std::vector<std::string>& sorgenti,
                        const json& funzione, const std::string& cartella) {
    std::vector<std::string> oggetti;
    std::string motivo;
    if (!compilaPerTraccia(strumenti, sorgenti, fs::path(cartella) / "oggetti", oggetti, motivo)) {
        return senza(campo(funzione, "nome").get<std::string>(), motivo);
    }
    return tracciaOggetti(strumenti, sorgenti, oggetti, funzione, cartella);
}

std::vector<TracciaCaso> tracceDi(const json& esito, const std::vector<std::string>& sorgenti,
                                  const std::string& cartella, std::string& motivo) {
    std::vector<TracciaCaso> tracce;
    StrumentiTraccia strumenti;
    if (!trovaStrumentiTraccia(strumenti, motivo)) {
        return tracce;
    }
    // The sources are compiled once, for every trace, when a trace is needed.
    std::vector<std::string> oggetti;
    std::string perCompilare;
    bool compilati = false;
    const json& funzioni = campo(esito, "funzioni");
    for (const json& funzione : funzioni.is_array() ? funzioni : json::array()) {
        if (campo(funzione, "esito") == "sbagliata" &&
            campo(funzione, "controesempio").is_object()) {
            if (!compilati) {
                compilati = true;
                if (!compilaPerTraccia(strumenti, sorgenti, fs::path(cartella) / "oggetti", oggetti,
                                       perCompilare)) {
                    oggetti.clear();
                }
            }
            tracce.push_back(perCompilare.empty()
                                 ? tracciaOggetti(strumenti, sorgenti, oggetti, funzione, cartella)
                                 : senza(campo(funzione, "nome").get<std::string>(), perCompilare));
        }
    }
    return tracce;
}
