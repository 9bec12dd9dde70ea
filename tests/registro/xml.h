// A strict XML reading of a picture, for the tests: the elements in document
// order with their classes and attributes.
#ifndef LISTA_TEST_XML_H
#define LISTA_TEST_XML_H

#include <map>
#include <string>
#include <vector>

struct Elemento {
    std::string nome;
    std::vector<std::string> classi;
    std::map<std::string, std::string> attributi;
    std::string testo;  // all the text inside it
    // Where its own coordinates start in the picture: the sum of the
    // translate() transforms of the element and the elements around it.
    double dx = 0;
    double dy = 0;
};

// The number in attribute nome of e, 0 when it has none.
double numero(const Elemento& e, const std::string& nome);

// Parses xml with libxml2, with no network and no entity expansion. Returns
// false, with libxml2's message in errore, on any error.
bool leggiXml(const std::string& xml, std::vector<Elemento>& elementi, std::string& errore);

bool haClasse(const Elemento& elemento, const std::string& classe);

// The elements that have classe, in document order.
std::vector<Elemento> conClasse(const std::vector<Elemento>& elementi, const std::string& classe);

#endif
