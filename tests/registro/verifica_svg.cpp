// Checks the structure of step pictures, for the tests that run ListaShell:
//   verifica_svg FILE...
// Exits 1 at the first file that is not well-formed XML or breaks the
// contract of classes and data- attributes, 0 when every file keeps it.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "xml.h"

namespace {

// Returns an empty string when the picture keeps the contract, else what is wrong.
std::string verifica(const std::string& svg) {
    std::vector<Elemento> elementi;
    std::string errore;
    if (!leggiXml(svg, elementi, errore)) {
        return "not well-formed XML: " + errore;
    }
    // leggiXml stores a parent before its children, so index 0 is the root; the check of invariato
    // below relies on this too.
    if (elementi.empty() || elementi[0].nome != "svg") {
        return "the root is not svg";
    }
    if (conClasse(elementi, "testa").size() != 1) {
        return "not exactly one element of class testa";
    }
    if (conClasse(elementi, "elisi").size() > 1) {
        return "more than one elision mark";
    }
    if (conClasse(elementi, "letto").size() > 1 || conClasse(elementi, "valore").size() > 1) {
        return "more than one node read, or more than one valore";
    }
    // Only the first desc counts: if it is empty the picture fails, even when a later one has
    // text.
    const auto desc = std::find_if(elementi.begin(), elementi.end(),
                                   [](const Elemento& e) { return e.nome == "desc"; });
    if (desc == elementi.end() || desc->testo.empty()) {
        return "no desc that says what the picture shows";
    }
    std::vector<std::string> ordine;  // data-id of the nodes, in document order
    std::set<std::string> visti;
    // -1 means that no nodo has been met yet; it also makes the count after the loop come out
    // right for an empty list.
    long long indicePrima = -1;
    for (const Elemento& e : elementi) {
        if (e.attributi.count("textLength") != 0) {
            return "a text squeezed with textLength";
        }
        // Compares addresses, which works because e is a reference into elementi; with a copy in
        // the loop, the root itself would be refused.
        if (haClasse(e, "invariato") && &e != &elementi[0]) {
            return "invariato on an element that is not the root";
        }
        if (haClasse(e, "letto") && !haClasse(e, "nodo")) {
            return "letto on an element that is not a nodo";
        }
        if (haClasse(e, "sostituito") && (e.nome != "g" || e.attributi.count("data-da") == 0 ||
                                          e.attributi.count("data-a") == 0)) {
            return "a sostituito that is not a g with data-da and data-a";
        }
        if (haClasse(e, "valore") && (e.nome != "g" || e.attributi.count("data-valore") == 0)) {
            return "a valore that is not a g with data-valore";
        }
        if (haClasse(e, "nota") && e.nome != "text") {
            return "a nota that is not a text";
        }
        if (haClasse(e, "nodo")) {
            if (e.attributi.count("data-indice") == 0) {
                return "a nodo without data-indice";
            }
            const long long indice = std::stoll(e.attributi.at("data-indice"));
            // Gaps pass here and are judged after the loop: 0, 1, 5 is accepted, while 1, 2 fails
            // at its first node and 0, 2, 2 at its last.
            if (indice <= indicePrima || (indicePrima == -1 && indice != 0)) {
                return "the nodes' data-indice do not rise from 0 in list order";
            }
            indicePrima = indice;
        }
        const bool nodo = haClasse(e, "nodo");
        // Nodes freed or lost are drawn but stand outside the list: they need no data-indice, do
        // not enter ordine, and their data-id is not compared with the others.
        const bool fuori = haClasse(e, "liberato") || haClasse(e, "perso");
        if (nodo || fuori) {
            // Also guarantees that data-id exists before at() reads it further down, where a
            // missing key would throw.
            if (e.nome != "g" || e.attributi.count("data-id") == 0 ||
                e.attributi.count("data-valore") == 0) {
                return "a node that is not a g with data-id and data-valore";
            }
        }
        if (nodo && fuori) {
            return "a node both linked and freed or lost";
        }
        if (haClasse(e, "nuovo") && !nodo) {
            return "nuovo on an element that is not a nodo";
        }
        if (haClasse(e, "ricollegato") && !haClasse(e, "collegamento")) {
            return "ricollegato on an element that is not a collegamento";
        }
        if (haClasse(e, "elisi") && e.attributi.count("data-quanti") == 0) {
            return "an elision mark without data-quanti";
        }
        if (nodo) {
            // insert gives false in second when the identity is already in the set.
            if (!visti.insert(e.attributi.at("data-id")).second) {
                return "the identity " + e.attributi.at("data-id") + " drawn twice";
            }
            ordine.push_back(e.attributi.at("data-id"));
        }
    }
    // The indices start at 0 and rise strictly, so the last one plus 1 equals the number of nodes
    // only when none is skipped. Indices 0, 1, 3 give 4 against 3 nodes and fail; with no nodes
    // both sides are 0. An elision mark permits the gap.
    if (conClasse(elementi, "elisi").empty() &&
        indicePrima + 1 != static_cast<long long>(ordine.size())) {
        return "the nodes' data-indice skip an index, with no elision mark";
    }
    std::set<std::pair<std::string, std::string>> adiacenti;
    // Writing i + 1 < size() rather than i < size() - 1 keeps an empty ordine from wrapping
    // around. Nodes a, b, c give the pairs (a, b) and (b, c), so a link from b to a is refused.
    // The nodes on either side of an elision count as neighbours.
    for (std::size_t i = 0; i + 1 < ordine.size(); ++i) {
        adiacenti.insert({ordine[i], ordine[i + 1]});
    }
    for (const Elemento& e : conClasse(elementi, "collegamento")) {
        // The order of the tests matters: both attributes are known to exist before at() reads
        // them.
        if (e.attributi.count("data-da") == 0 || e.attributi.count("data-a") == 0 ||
            adiacenti.count({e.attributi.at("data-da"), e.attributi.at("data-a")}) == 0) {
            return "a collegamento that does not join two nodes next to each other";
        }
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // With no arguments the vector is empty, and the program reports 0 pictures and exits 0.
    const std::vector<std::string> file(argv + 1, argv + argc);
    for (const std::string& nome : file) {
        std::ifstream ingresso(nome, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string svg((std::istreambuf_iterator<char>(ingresso)),
                              std::istreambuf_iterator<char>());
        // The iterators read the buffer directly and leave the stream's state alone, so ingresso
        // is false here when the open failed. An empty file still goes to verifica.
        const std::string errore = ingresso ? verifica(svg) : "cannot read it";
        if (!errore.empty()) {
            std::cerr << nome << ": " << errore << '\n';
            return 1;
        }
    }
    std::cout << file.size() << " pictures keep the contract\n";
    return 0;
}
