#include "pagina_verifica.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>

#include "disegna.h"
#include "documento.h"
#include "fotografia.h"
#include "operazioni.h"
#include "testo.h"
#include "traccia.h"
#include "traccia_caso.h"
#include "traccia_pagina.h"

namespace {

using nlohmann::json;

// Strings come out bare, where dump would put quotes around them; numbers go through dump.
std::string testoValore(const json& valore) {
    if (valore.is_null()) {
        return "nothing";
    }
    if (valore.is_boolean()) {
        return valore.get<bool>() ? "true" : "false";
    }
    if (valore.is_array()) {
        return testoLista(valore);
    }
    return valore.is_string() ? valore.get<std::string>() : valore.dump();
}

// The result is a reference into oggetto, or to one shared null that lives as long as the program,
// so oggetto must outlive it. As null is not an object either, calls can be nested: campo(campo(f,
// "controesempio"), "lista") is null when either member is missing.
const json& campo(const json& oggetto, const char* nome) {
    static const json nulla;
    if (!oggetto.is_object()) {
        return nulla;
    }
    const auto trovato = oggetto.find(nome);
    return trovato == oggetto.end() ? nulla : *trovato;
}

std::string stringa(const json& oggetto, const char* nome) {
    const json& valore = campo(oggetto, nome);
    return valore.is_string() ? valore.get<std::string>() : std::string();
}

// Both conditions are needed: what runs after this test reads the counterexample as an object. The
// table, the count, the sections and rigaVerdetto all use it, so they agree on which functions are
// wrong.
bool sbagliata(const json& funzione) {
    return stringa(funzione, "esito") == "sbagliata" &&
           campo(funzione, "controesempio").is_object();
}

// A returned value in words, as ListaVerifica prints it.
std::string ritornato(const std::string& nome, const json& ritorna) {
    // For this function the JSON holds a word about the reference returned, not a value: lista
    // means the very argument.
    if (nome == "ribaltaRicorsivo") {
        return ritorna == "lista" ? "the reference it was given" : "another reference";
    }
    return testoValore(ritorna);
}

// What a call gave, in the words of its kind of failure, as ListaVerifica
// prints it.
std::string dato(const std::string& tipo, const json& r, const std::string& motivo, bool ottenuto) {
    if (tipo == "valore") {
        return "valore " + testoValore(campo(r, "valore"));
    }
    std::string lista = testoLista(campo(r, "lista"));
    // A list that the call closed into a cycle: the values up to where it
    // comes back, then an ellipsis; one that links something other than a
    // node: the values up to there, then a question mark.
    std::string coda;
    if (ottenuto && tipo == "lista" && motivo.rfind("the list has a cycle", 0) == 0) {
        coda = "...";
    } else if (ottenuto && tipo == "lista" &&
               (motivo.find("that is not one of the list's nodes") != std::string::npos ||
                motivo.find("memory that is not a node of the list") != std::string::npos)) {
        coda = "?";
    }
    if (!coda.empty()) {
        lista.insert(lista.size() - 1, (campo(r, "lista").empty() ? "" : " ") + coda);
    }
    if (tipo == "memoria") {
        return lista + " allocating " + campo(r, "allocati").dump() + " and freeing " +
               campo(r, "liberati").dump();
    }
    return lista;
}

// What the case gave, against what it should have: the words after the call.
std::string confronto(const std::string& nome, const json& caso) {
    const std::string tipo = stringa(caso, "tipo");
    const json& atteso = campo(caso, "atteso");
    const json& ottenuto = campo(caso, "ottenuto");
    // The order matters: a crash and a missing return are named by tipo first, so the test on
    // ottenuto below gives its wording only to the other cases that have no result.
    if (tipo == "crash") {
        return "crashed";
    }
    if (tipo == "tempo") {
        return "did not return";
    }
    if (!ottenuto.is_object()) {
        return "ran out of memory";
    }
    if (tipo == "ritorna") {
        return "returned " + ritornato(nome, campo(ottenuto, "ritorna")) + ", expected " +
               ritornato(nome, campo(atteso, "ritorna"));
    }
    // motivo goes to both sides, but dato uses it only for the obtained one.
    const std::string motivo = stringa(caso, "motivo");
    return "gave " + dato(tipo, ottenuto, motivo, true) + ", expected " +
           dato(tipo, atteso, motivo, false);
}

// The picture of a list of values, as the shell draws one, with caption: for
// a result without nodes (one written by hand, or a function unknown).
std::string disegnaValori(const json& valori, const std::string& didascalia, const json& valore) {
    // Built at its full size and never grown, because the nodes point at each other's places in
    // the vector. A value that is not an integer is drawn as 0.
    std::vector<NodoLista> nodi(valori.is_array() ? valori.size() : 0);
    for (std::size_t i = 0; i < nodi.size(); ++i) {
        nodi[i].valore = valori[i].is_number_integer() ? valori[i].get<int>() : 0;
        nodi[i].succ = i + 1 < nodi.size() ? &nodi[i + 1] : nullptr;
    }
    MemoriaFoto memoria;
    // An empty vector has no first node to point at, so the empty list is passed as null, as
    // lista.h's lists end.
    Fotografia foto = fotografa(memoria, nodi.empty() ? nullptr : nodi.data(), {});
    // None of them is new: the picture shows a list, not a step.
    for (NodoFoto& nodo : foto.collegati) {
        nodo.nuovo = false;
        nodo.ricollegato = false;
    }
    foto.testaCambiata = false;
    Didascalia testo;
    // These two numbers must match prefisso below, which is cut out of the finished drawing.
    testo.passo = 0;
    testo.riga = 1;
    testo.comando = didascalia;
    if (valore.is_number_integer()) {
        testo.conValore = true;
        testo.valore = valore.get<int>();
    }
    std::string svg = disegnaPasso(foto, testo, 24);
    // The caption says what the picture is, not a step of a script.
    const std::string prefisso = "step 0, line 1: ";
    // The search resumes at the same place, since erase has moved the rest of the text there. It
    // goes on until no copy of the prefix is left; if the drawing words it differently, nothing is
    // cut.
    for (std::size_t dove = svg.find(prefisso); dove != std::string::npos;
         dove = svg.find(prefisso, dove)) {
        svg.erase(dove, prefisso.size());
    }
    return svg;
}

// A node pointer as the trace records one: to a node by id, null, or to
// memory that is no node ("ignoto" in the result).
VariabileTraccia puntatore(const std::string& nome, const json& a) {
    VariabileTraccia v;
    v.nome = nome;
    v.tipo = "NodoLista *";
    if (a.is_number_integer() && a.get<long long>() > 0) {
        v.punta = Bersaglio::nodo;
        v.puntaId = a.get<std::size_t>();
        v.valore = "#" + a.dump();
    } else if (a.is_null()) {
        v.punta = Bersaglio::nullo;
        v.valore = "nullptr";
    } else {
        v.punta = Bersaglio::ignoto;
        v.valore = "?";
    }
    return v;
}

// A node of a picture; valore not a number: one whose memory could not be
// read, drawn with a question mark.
NodoTraccia nodoTraccia(std::size_t id, const json& valore, const json& succ,
                        StatoNodoTraccia stato) {
    NodoTraccia nodo;
    nodo.id = id;
    nodo.tipo = "NodoLista";
    nodo.stato = stato;
    VariabileTraccia v;
    v.nome = "valore";
    v.tipo = "int";
    v.valore = valore.is_number_integer() ? valore.dump() : "?";
    nodo.campi = {v, puntatore("succ", succ)};
    return nodo;
}

// The step of a picture: main's lista (and valore, when the result has one)
// and the nodes.
PassoTraccia passoLista(std::size_t passo, const json& testa, const json& valore,
                        std::vector<NodoTraccia> nodi) {
    PassoTraccia p;
    p.passo = passo;
    p.funzione = "main";
    CorniceTraccia main;
    main.funzione = "main";
    main.variabili.push_back(puntatore("lista", testa));
    if (valore.is_number_integer()) {
        VariabileTraccia v;
        v.nome = "valore";
        v.tipo = "int";
        v.valore = valore.dump();
        main.variabili.push_back(v);
    }
    p.pila.push_back(main);
    std::sort(nodi.begin(), nodi.end(),
              [](const NodoTraccia& a, const NodoTraccia& b) { return a.id < b.id; });
    p.nodi = std::move(nodi);
    return p;
}

// The ids of the nodes the list holds after the call (the result's testa and
// nodi, from the head along succ) that are not the nodes the expected list
// holds at their index (attesi, as nodiAttesiDi gives them; n the case's
// length, so that a node the call made has an id above n).
std::vector<std::size_t> nodiInattesi(const std::vector<int>& attesi, std::size_t n,
                                      const json& ottenuto) {
    std::map<std::size_t, json> succ;
    for (const json& r : campo(ottenuto, "nodi")) {
        if (campo(r, "id").is_number_unsigned() && stringa(r, "stato") != "liberato") {
            succ[campo(r, "id").get<std::size_t>()] = campo(r, "succ");
        }
    }
    std::vector<std::size_t> inattesi;
    json p = campo(ottenuto, "testa");
    for (std::size_t i = 0; i < attesi.size() && p.is_number_integer() && p.get<long long>() > 0;
         ++i) {
        const std::size_t id = p.get<std::size_t>();
        const auto trovato = succ.find(id);
        if (trovato == succ.end()) {
            break;
        }
        const bool giusto = attesi[i] < 0 ? id > n : id == static_cast<std::size_t>(attesi[i]) + 1;
        if (!giusto && std::find(inattesi.begin(), inattesi.end(), id) == inattesi.end()) {
            inattesi.push_back(id);
        }
        p = trovato->second;
    }
    return inattesi;
}

// Adds the class inatteso to the box of node id, drawn as a reachable node.
void marcaInatteso(std::string& svg, std::size_t id) {
    const std::string attributo = "\" data-id=\"" + std::to_string(id) + "\"";
    for (std::size_t fine = svg.find(attributo); fine != std::string::npos;
         fine = svg.find(attributo, fine + 1)) {
        const std::size_t inizio = svg.rfind("<g class=\"", fine);
        if (inizio != std::string::npos && svg.compare(inizio, 14, "<g class=\"nodo") == 0 &&
            svg.find('"', inizio + 10) == fine) {
            svg.insert(fine, " inatteso");
            return;
        }
    }
}

// The nodes the contract leaves, recorded as the result records the nodes a
// call left (testa and nodi, numbered as the case numbers them): the nodes
// the expected list holds (nodiAttesiDi: the case's by index, #1 its head, a
// node the call must make numbered after the case's), linked in its order;
// then each of the case's nodes the list no longer holds, freed, or lost
// where the contract frees fewer nodes than it drops (InitLista forgets
// them). atteso gains them; false, and atteso as it was, for a function
// unknown.
bool nodiDelContratto(const json& funzione, json& atteso) {
    const json& caso = campo(funzione, "controesempio");
    const json& valori = campo(caso, "lista");
    if (operazioni::voceDi(stringa(funzione, "nome")) == nullptr || !valori.is_array() ||
        !atteso.is_object()) {
        return false;
    }
    const std::size_t n = valori.size();
    const std::vector<int> attesi = nodiAttesiDi(funzione);
    const json& lista = campo(atteso, "lista");
    std::vector<std::size_t> ids;
    std::vector<bool> tenuto(n, false);
    std::size_t nuovi = 0;
    for (const int indice : attesi) {
        if (indice >= 0 && static_cast<std::size_t>(indice) < n) {
            tenuto[static_cast<std::size_t>(indice)] = true;
            ids.push_back(static_cast<std::size_t>(indice) + 1);
        } else {
            ids.push_back(n + ++nuovi);
        }
    }
    json nodi = json::array();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const json& valore = i < lista.size() ? lista[i] : valori[ids[i] - 1];
        nodi.push_back({{"id", ids[i]},
                        {"valore", valore},
                        {"stato", "collegato"},
                        {"succ", i + 1 < ids.size() ? json(ids[i + 1]) : json(nullptr)}});
    }
    const std::size_t tolti =
        static_cast<std::size_t>(std::count(tenuto.begin(), tenuto.end(), false));
    const json& liberati = campo(atteso, "liberati");
    const bool libera =
        liberati.is_number_integer() && liberati.get<long long>() >= static_cast<long long>(tolti);
    for (std::size_t i = 0; i < n; ++i) {
        if (!tenuto[i]) {
            json nodo = {
                {"id", i + 1}, {"valore", valori[i]}, {"stato", libera ? "liberato" : "perso"}};
            if (!libera) {
                nodo["succ"] = i + 1 < n ? json(i + 2) : json(nullptr);
            }
            nodi.push_back(nodo);
        }
    }
    atteso["testa"] = ids.empty() ? json(nullptr) : json(ids.front());
    atteso["nodi"] = nodi;
    return true;
}

// The picture of the nodes of risultato (its testa and nodi: those a call
// left, or those the contract leaves), drawn as the trace draws a step after
// the case's list: the nodes the call made are new, the links it set are
// marked, a freed node is a ghost that the links still reaching it point to,
// a node nothing reaches is lost, and a cycle is drawn as the links go. A
// node at an index where the expected list holds another node (a copy where
// a node should have been relinked, or another of the case's nodes) is
// marked inatteso. parola names the picture in its caption ("expected",
// "obtained"). Empty when risultato has no nodes. After a crash (quando
// says when it crashed) the nodes are those of a call that did not end, and
// none is marked inatteso: the expected list is what the call should end
// with.
std::string disegnaRimasti(const json& funzione, const json& risultato, const std::string& parola,
                           const std::string& quando = {}) {
    const json& caso = campo(funzione, "controesempio");
    const json& rimasti = campo(risultato, "nodi");
    if (!rimasti.is_array()) {
        return {};
    }
    const json& valori = campo(caso, "lista");
    const std::size_t n = valori.is_array() ? valori.size() : 0;
    std::vector<NodoTraccia> prima;
    for (std::size_t i = 0; i < n; ++i) {
        const json succ = i + 1 < n ? json(i + 2) : json(nullptr);
        prima.push_back(nodoTraccia(i + 1, valori[i], succ, StatoNodoTraccia::raggiungibile));
    }
    std::vector<NodoTraccia> dopo;
    for (const json& r : rimasti) {
        const std::string stato = stringa(r, "stato");
        const json& id = campo(r, "id");
        const json& valore = campo(r, "valore");
        // A node whose memory could not be read (ignoto) has no value, and its
        // link is unknown.
        const bool ignoto = stato == "ignoto";
        if (!id.is_number_unsigned() || !(ignoto || valore.is_number_integer())) {
            continue;
        }
        dopo.push_back(nodoTraccia(id.get<std::size_t>(), valore,
                                   ignoto ? json("ignoto") : campo(r, "succ"),
                                   stato == "liberato" ? StatoNodoTraccia::liberato
                                   : stato == "perso"  ? StatoNodoTraccia::perso
                                                       : StatoNodoTraccia::raggiungibile));
    }
    // valore, for the functions whose result has it: as it was before the
    // call, and after.
    const json& valore = campo(risultato, "valore");
    const json& valorePrima =
        valore.is_number_integer() ? campo(campo(caso, "argomenti"), "valore") : valore;
    Traccia traccia;
    traccia.programma = "caso";
    traccia.tipi.push_back(
        TipoNodo{"NodoLista", {{"valore", "int", false}, {"succ", "NodoLista *", true}}});
    traccia.passi.push_back(
        passoLista(0, n > 0 ? json(1) : json(nullptr), valorePrima, std::move(prima)));
    traccia.passi.push_back(passoLista(1, campo(risultato, "testa"), valore, std::move(dopo)));
    // Without a style of its own: the page holds the trace pictures' styles.
    std::string svg = disegnaPassoTraccia(traccia, 1, 24, false);
    // The caption says what the picture is, not a step of a program.
    const std::string dove = "step 1: in main,  line 0";
    for (std::size_t i = svg.find(dove); i != std::string::npos; i = svg.find(dove, i)) {
        svg.replace(i, dove.size(),
                    parola + ": the nodes " + (quando.empty() ? "after the call" : quando));
    }
    if (!quando.empty()) {
        return svg;
    }
    for (const std::size_t id : nodiInattesi(nodiAttesiDi(funzione), n, risultato)) {
        marcaInatteso(svg, id);
    }
    return svg;
}

// When a call crashed, as its reason says: "when it crashed at mio.cpp:9",
// or "when it crashed" when the reason names no place.
std::string quandoCrash(const std::string& motivo) {
    const std::string prefisso = "it crashed at ";
    const std::size_t fine = motivo.find(": ", prefisso.size());
    if (motivo.rfind(prefisso, 0) != 0 || fine == std::string::npos) {
        return "when it crashed";
    }
    return "when it crashed at " + motivo.substr(prefisso.size(), fine - prefisso.size());
}

// disegni gains the pictures drawn from nodes, for the legend.
void scriviFunzione(std::ostream& o, const json& funzione, const std::vector<TracciaCaso>& tracce,
                    const std::string& nessunaTraccia, std::string& disegni) {
    const std::string nome = stringa(funzione, "nome");
    const json& caso = campo(funzione, "controesempio");
    const std::string chiamata = chiamataCaso(funzione);
    o << "<section class=\"funzione\" id=\"" << perXml(ancoraFunzione(nome))
      << "\" aria-labelledby=\"titolo-" << perXml(ancoraFunzione(nome)) << "\">\n<h2 id=\"titolo-"
      << perXml(ancoraFunzione(nome)) << "\">" << perXml(nome) << " is wrong</h2>\n";
    o << "<p class=\"verdetto\"><code>" << perXml(rigaVerdetto(funzione)) << "</code></p>\n";
    o << "<p class=\"motivo\">" << perXml(stringa(caso, "motivo")) << "</p>\n";
    o << "<p><a href=\"#" << perXml(ancoraTraccia(nome)) << "\">Step through " << perXml(nome)
      << " on this case, line by line</a></p>\n";
    // The case as a program of its own, the one that is traced.
    const std::string idProgramma = "programma-" + ancoraFunzione(nome);
    o << "<details class=\"programma\">\n<summary>The case as a program to compile and "
         "run</summary>\n<p>Save it beside your file as <code>caso.cpp</code>, then build it "
         "with your file, leaving out your own <code>main</code> (<code>g++ -std=c++17 -g "
         "caso.cpp "
      << perXml(stringa(funzione, "file"))
      << "</code>), and run it, or trace it with ListaTraccia.</p>\n<pre id=\""
      << perXml(idProgramma) << "\"><code>" << perXml(programmaCaso(funzione))
      << "</code></pre>\n<button type=\"button\" class=\"copia\" data-programma=\""
      << perXml(idProgramma) << "\" hidden>Copy the program</button>\n</details>\n";
    o << "<div class=\"confronto\">\n";
    const json& atteso = campo(caso, "atteso");
    const json& ottenuto = campo(caso, "ottenuto");
    // Both drawn by one code, from nodes numbered alike: what the contract
    // leaves, and what the call left.
    json attesoNodi = atteso;
    const std::string previsti = nodiDelContratto(funzione, attesoNodi)
                                     ? disegnaRimasti(funzione, attesoNodi, "expected")
                                     : std::string();
    o << "<figure class=\"atteso\">\n<figcaption>Expected</figcaption>\n";
    if (!previsti.empty()) {
        o << "<div class=\"figura rimasti\" tabindex=\"0\" role=\"group\" aria-label=\"The "
             "nodes the contract leaves\">"
          << previsti << "</div>\n";
        disegni += previsti;
    } else {
        o << "<div class=\"figura\" tabindex=\"0\" role=\"group\" aria-label=\"The expected "
             "list\">"
          << disegnaValori(campo(atteso, "lista"),
                           "expected: " + testoLista(campo(atteso, "lista")),
                           campo(atteso, "valore"))
          << "</div>\n";
    }
    o << "</figure>\n";
    // A crash: the nodes as they were when it crashed, if the check has them.
    const json& crash = campo(caso, "crash");
    const std::string quando = quandoCrash(stringa(caso, "motivo"));
    o << "<figure class=\"ottenuto" << (crash.is_object() ? " crash" : "")
      << "\">\n<figcaption>Obtained</figcaption>\n";
    // A call on the empty list that allocated nothing left no nodes: the
    // result then records none, and the picture draws none.
    json ottenutoNodi = ottenuto;
    if (ottenuto.is_object() && !ottenuto.contains("nodi") && campo(ottenuto, "lista").empty() &&
        campo(caso, "lista").empty() && campo(ottenuto, "allocati") == 0) {
        ottenutoNodi["testa"] = nullptr;
        ottenutoNodi["nodi"] = json::array();
    }
    const std::string rimasti = crash.is_object()
                                    ? disegnaRimasti(funzione, crash, "obtained", quando)
                                    : disegnaRimasti(funzione, ottenutoNodi, "obtained");
    if (crash.is_object()) {
        o << "<p class=\"avviso crash\">" << perXml(nome) << " crashed: the nodes "
          << perXml(quando) << ".</p>\n";
    }
    if (!rimasti.empty()) {
        o << "<div class=\"figura rimasti\" tabindex=\"0\" role=\"group\" aria-label=\"The "
          << (crash.is_object() ? "nodes when the call crashed" : "nodes the call left") << "\">"
          << rimasti << "</div>\n";
        disegni += rimasti;
    } else if (ottenuto.is_object()) {
        o << "<div class=\"figura\" tabindex=\"0\" role=\"group\" aria-label=\"The obtained list\">"
          << disegnaValori(campo(ottenuto, "lista"),
                           "obtained: " + testoLista(campo(ottenuto, "lista")),
                           campo(ottenuto, "valore"))
          << "</div>\n";
    } else {
        o << "<p class=\"avviso\">Nothing: " << perXml(nome) << " "
          << (stringa(caso, "tipo") == "tempo" ? "did not return" : "did not finish") << " on "
          << perXml(testoLista(campo(caso, "lista"))) << ".</p>\n";
    }
    o << "</figure>\n</div>\n";
    const auto traccia = std::find_if(tracce.begin(), tracce.end(),
                                      [&](const TracciaCaso& t) { return t.funzione == nome; });
    o << "<section class=\"traccia\" id=\"" << perXml(ancoraTraccia(nome))
      << "\" aria-labelledby=\"titolo-" << perXml(ancoraTraccia(nome)) << "\">\n<h3 id=\"titolo-"
      << perXml(ancoraTraccia(nome)) << "\">" << perXml(chiamata) << " on "
      << perXml(testoLista(campo(caso, "lista"))) << ", line by line</h3>\n";
    // Where it went wrong (the result's "dove"): the trace opens at that step.
    if (const json& dove = campo(funzione, "dove"); dove.is_object()) {
        o << "<p class=\"punto-sbagliato\"><code>"
          << perXml(stringa(dove, "file") + ":" +
                    std::to_string(campo(dove, "riga").get<std::size_t>()) +
                    ": note: " + stringa(dove, "nota"))
          << "</code> (the trace opens at step " << campo(dove, "passo").get<std::size_t>()
          << ")</p>\n";
    }
    if (traccia != tracce.end() && traccia->presente) {
        o << "<iframe class=\"traccia\" title=\"" << perXml(nome)
          << ", line by line, on its counterexample\" sandbox=\"allow-scripts\" srcdoc=\""
          << perXml(traccia->pagina) << "\"></iframe>\n";
    } else {
        const std::string motivo = traccia != tracce.end() ? traccia->motivo : nessunaTraccia;
        o << "<p class=\"avviso nessuna-traccia\">No trace: " << perXml(motivo) << "</p>\n";
    }
    o << "</section>\n</section>\n";
}

void scriviCorpo(std::ostream& o, const json& esito, const std::vector<TracciaCaso>& tracce,
                 const std::string& nessunaTraccia) {
    const json& funzioni = campo(esito, "funzioni");
    o << "<section id=\"tabella\" aria-labelledby=\"titolo-tabella\">\n"
      << "<h2 id=\"titolo-tabella\">Each function</h2>\n"
      << "<div class=\"scorre\" tabindex=\"0\" role=\"group\" aria-labelledby=\"titolo-tabella\">\n"
      // The verdict and why come first after the name, so that a narrow
      // screen shows them without scrolling.
      // On a narrow screen each row is a block of its own (verifica.css);
      // the roles keep it a table for screen readers.
      << "<table class=\"verdetti\" role=\"table\">\n<thead role=\"rowgroup\"><tr role=\"row\">"
      << "<th scope=\"col\" role=\"columnheader\">Function</th>"
      << "<th scope=\"col\" role=\"columnheader\">Verdict</th>"
      << "<th scope=\"col\" role=\"columnheader\">Why</th>"
      << "<th scope=\"col\" role=\"columnheader\">Cases</th>"
      << "<th scope=\"col\" role=\"columnheader\">Where</th></tr></thead>\n"
      << "<tbody role=\"rowgroup\">\n";
    for (const json& funzione : funzioni.is_array() ? funzioni : json::array()) {
        const std::string nome = stringa(funzione, "nome");
        const bool errata = sbagliata(funzione);
        o << "<tr role=\"row\" class=\"" << (errata ? "sbagliata" : "giusta")
          << "\"><th scope=\"row\" role=\"rowheader\">" << perXml(nome)
          << "</th><td role=\"cell\" data-nome=\"Verdict\">";
        if (errata) {
            o << "<a href=\"#" << perXml(ancoraFunzione(nome))
              << "\">wrong<span class=\"solo-lettore\">: " << perXml(nome) << "</span></a>";
        } else {
            o << "right";
        }
        o << "</td><td role=\"cell\" class=\"perche\" data-nome=\"Why\">";
        if (errata) {
            o << perXml(stringa(campo(funzione, "controesempio"), "motivo")) << " <a href=\"#"
              << perXml(ancoraTraccia(nome)) << "\">trace of " << perXml(nome) << "</a>";
        }
        o << "</td><td role=\"cell\" data-nome=\"Cases\">" << campo(funzione, "casi").dump()
          << "</td><td role=\"cell\" class=\"dove\" data-nome=\"Where\">"
          << perXml(stringa(funzione, "file")) << ":" << campo(funzione, "riga").dump()
          << "</td></tr>\n";
    }
    o << "</tbody>\n</table>\n</div>\n</section>\n";
    std::string disegni;
    for (const json& funzione : funzioni.is_array() ? funzioni : json::array()) {
        if (sbagliata(funzione)) {
            scriviFunzione(o, funzione, tracce, nessunaTraccia, disegni);
        }
    }
    if (disegni.empty()) {
        return;
    }
    // The marks of the pictures drawn from nodes, those they use.
    std::vector<VoceLegenda> usate;
    for (VoceLegenda& voce : legendaPaginaTraccia()) {
        if (voce.segno.empty() || disegni.find(voce.segno) != std::string::npos) {
            usate.push_back(std::move(voce));
        }
    }
    o << "<section class=\"legenda-rimasti\" aria-labelledby=\"titolo-legenda\">\n"
      << "<h2 id=\"titolo-legenda\">What the pictures of the nodes show</h2>\n"
      << "<p>Expected shows the nodes the contract leaves, Obtained the nodes the call "
         "left. Each is drawn as the trace draws the step after the call, the nodes "
         "numbered alike: #1 the list's head, #2 the next, then the nodes the call made. "
         "The step is the whole call: what the legend says the step inserted, set or "
         "freed, the call did, or should have done. For a call that crashed, Obtained is "
         "the call up to the crash, and a node drawn with ? could not be read.</p>\n";
    scriviLegenda(o, usate);
    o << "</section>\n";
}

}  // namespace

// Values are separated by single spaces, as in [1 2 3]. Whatever is not an array, a missing member
// included, gives [].
std::string testoLista(const json& valori) {
    std::string testo = "[";
    for (std::size_t i = 0; valori.is_array() && i < valori.size(); ++i) {
        testo += (i == 0 ? "" : " ") + valori[i].dump();
    }
    return testo + "]";
}

std::string chiamataCaso(const json& funzione) {
    const std::string nome = stringa(funzione, "nome");
    const json& argomenti = campo(campo(funzione, "controesempio"), "argomenti");
    const operazioni::Voce* voce = operazioni::voceDi(nome);
    const json& collegamento = campo(argomenti, "lista");
    std::string testo =
        nome + "(" + (collegamento.is_string() ? collegamento.get<std::string>() : "lista");
    if (voce != nullptr && voce->valore != operazioni::Valore::nessuno) {
        testo += voce->scriveValore ? std::string(", valore")
                                    : ", " + testoValore(campo(argomenti, "valore"));
    }
    if (voce != nullptr && voce->pos) {
        testo += ", " + testoValore(campo(argomenti, "pos"));
    }
    return testo + ")";
}

std::string rigaVerdetto(const json& funzione) {
    const json& riga = campo(funzione, "riga");
    const std::string dove = stringa(funzione, "file") +
                             (riga.is_number_integer() ? ":" + riga.dump() : std::string()) + ": ";
    const std::string nome = stringa(funzione, "nome");
    if (!sbagliata(funzione)) {
        return dove + nome + " is right (" + campo(funzione, "casi").dump() + " cases)";
    }
    const json& caso = campo(funzione, "controesempio");
    // The check's own words, when the result holds them.
    if (campo(caso, "frase").is_string()) {
        return dove + nome + " is wrong: " + stringa(caso, "frase");
    }
    std::string testo = dove + nome + " is wrong: " + chiamataCaso(funzione) + " on " +
                        testoLista(campo(caso, "lista"));
    const operazioni::Voce* voce = operazioni::voceDi(nome);
    if (voce != nullptr && voce->scriveValore) {
        testo += " with valore " + testoValore(campo(campo(caso, "argomenti"), "valore"));
    }
    return testo + " " + confronto(nome, caso);
}

// Table links and section ids both come from here and from ancoraTraccia, so changing a prefix
// changes both ends. The two prefixes must differ, because each wrong function has both ids on one
// page.
std::string ancoraFunzione(const std::string& nome) { return "funzione-" + nome; }

std::string ancoraTraccia(const std::string& nome) { return "traccia-" + nome; }

std::string politicaPaginaVerifica() {
    std::vector<std::string_view> stili = stiliDi("verifica.html");
    std::vector<std::string_view> script = scriptDi("verifica.html");
    // The tracer's pages inside it are documents of their own, under this
    // policy too.
    for (const std::string_view nome : stiliDi("traccia.html")) {
        // A style that both templates use is listed once; the scripts below are joined the same
        // way.
        if (std::find(stili.begin(), stili.end(), nome) == stili.end()) {
            stili.push_back(nome);
        }
    }
    for (const std::string_view nome : scriptDi("traccia.html")) {
        if (std::find(script.begin(), script.end(), nome) == script.end()) {
            script.push_back(nome);
        }
    }
    return politicaSicurezza(stili, script);
}

void scriviPaginaVerifica(std::ostream& uscita, const json& esito, const std::string& titolo,
                          const std::vector<TracciaCaso>& tracce,
                          const std::string& nessunaTraccia) {
    const json& funzioni = campo(esito, "funzioni");
    std::size_t giuste = 0;
    std::size_t tutte = 0;
    for (const json& funzione : funzioni.is_array() ? funzioni : json::array()) {
        ++tutte;
        giuste += sbagliata(funzione) ? 0U : 1U;
    }
    const std::string riepilogo = std::to_string(giuste) + " of " + std::to_string(tutte) +
                                  " functions right, on the small cases and " +
                                  campo(esito, "casi").dump() + " random ones each at most (seed " +
                                  campo(esito, "seme").dump() + ")";
    scriviDocumento(
        uscita, "verifica.html",
        {
            {"politica",
             [](std::ostream& o) {
                 o << "<meta http-equiv=\"Content-Security-Policy\" content=\""
                   << politicaPaginaVerifica() << "\">";
             }},
            {"titolo", [&](std::ostream& o) { o << "ListaVerifica: " << perXml(titolo); }},
            {"intestazione", [&](std::ostream& o) { o << perXml(titolo) << ", checked"; }},
            {"riepilogo", [&](std::ostream& o) { o << perXml(riepilogo); }},
            {"corpo", [&](std::ostream& o) { scriviCorpo(o, esito, tracce, nessunaTraccia); }},
        });
}
