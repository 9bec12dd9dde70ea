/*
 * Turns a libxml2 tree into a flat vector of Elemento, which the other functions then search by
 * class or attribute. leggiXml parses the text and passes the root to raccogli, which walks the
 * tree depth first and carries down the offset summed so far. Everything is copied into standard
 * strings, so nothing in the result depends on the tree once it is freed.
 */
#include "xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

std::string testoDi(const xmlChar* testo) {
    return testo == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(testo));
}

// Recursive over the children: as deep as the document, a few levels.
// NOLINTNEXTLINE(misc-no-recursion)
void raccogli(xmlNode* nodo, std::vector<Elemento>& elementi, double dx, double dy) {
    for (; nodo != nullptr; nodo = nodo->next) {
        if (nodo->type != XML_ELEMENT_NODE) {
            continue;
        }
        Elemento elemento;
        elemento.nome = testoDi(nodo->name);
        for (xmlAttr* attributo = nodo->properties; attributo != nullptr;
             attributo = attributo->next) {
            // libxml2 allocates this string for the caller, so it is freed once testoDi has copied
            // it.
            xmlChar* valore = xmlNodeListGetString(nodo->doc, attributo->children, 1);
            elemento.attributi[testoDi(attributo->name)] = testoDi(valore);
            xmlFree(valore);
        }
        // The [] adds an empty class attribute when there is none, so attributi holds that key for
        // every element.
        std::istringstream classi(elemento.attributi["class"]);
        for (std::string classe; classi >> classe;) {
            elemento.classi.push_back(classe);
        }
        xmlChar* testo = xmlNodeGetContent(nodo);
        elemento.testo = testoDi(testo);
        xmlFree(testo);
        elemento.dx = dx;
        elemento.dy = dy;
        const auto trasformazione = elemento.attributi.find("transform");
        if (trasformazione != elemento.attributi.end()) {
            const std::string& t = trasformazione->second;
            // Matches only at the start of the value; 10 is the length of "translate(". Inside a
            // parent at (5, 5), "translate(10,20)" gives (15, 25), and "translate(10)" moves x
            // alone.
            if (t.rfind("translate(", 0) == 0) {
                char* fine = nullptr;
                elemento.dx += std::strtod(t.c_str() + 10, &fine);
                elemento.dy += *fine == ',' ? std::strtod(fine + 1, nullptr) : 0;
            }
        }
        // Stored before the recursion, which keeps document order.
        elementi.push_back(elemento);
        raccogli(nodo->children, elementi, elemento.dx, elemento.dy);
    }
}

}  // namespace

bool leggiXml(const std::string& xml, std::vector<Elemento>& elementi, std::string& errore) {
    elementi.clear();
    // Without the recover option, malformed input yields a null document. The flags silence
    // printing, yet the last error can still be read.
    xmlDoc* documento =
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "passo.svg", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (documento == nullptr) {
        const xmlError* ultimo = xmlGetLastError();
        errore = ultimo != nullptr && ultimo->message != nullptr ? ultimo->message : "not XML";
        return false;
    }
    raccogli(xmlDocGetRootElement(documento), elementi, 0, 0);
    xmlFreeDoc(documento);
    return true;
}

bool haClasse(const Elemento& elemento, const std::string& classe) {
    // Compares whole names, so a longer class that merely contains classe does not match.
    return std::find(elemento.classi.begin(), elemento.classi.end(), classe) !=
           elemento.classi.end();
}

std::vector<Elemento> conClasse(const std::vector<Elemento>& elementi, const std::string& classe) {
    std::vector<Elemento> scelti;
    std::copy_if(elementi.begin(), elementi.end(), std::back_inserter(scelti),
                 [&](const Elemento& elemento) { return haClasse(elemento, classe); });
    return scelti;
}

double numero(const Elemento& e, const std::string& nome) {
    const auto trovato = e.attributi.find(nome);
    // Text that does not start with a number also gives 0, and a trailing unit is ignored: "12px"
    // gives 12.
    return trovato == e.attributi.end() ? 0 : std::strtod(trovato->second.c_str(), nullptr);
}
