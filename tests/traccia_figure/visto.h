// A trace's picture read back from its XML, for the tests: its frames,
// variables, arrows, nodes and their places. Every box is checked to lie
// inside the picture, and no text is squeezed with textLength.
#ifndef LISTA_TEST_VISTO_H
#define LISTA_TEST_VISTO_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "xml.h"

// What a picture shows, read back from its XML.
struct Visto {
    std::vector<Elemento> tutti;
    std::vector<std::pair<std::string, std::string>> cornici;   // data-funzione, data-livello
    std::vector<std::string> correnti;                          // data-livello of cornice corrente
    std::map<std::string, std::vector<std::string>> variabili;  // by data-livello, data-nome
    std::set<std::string> puntatori;                            // "livello:da>a"
    std::set<std::string> riferimenti;                          // "livello:da>a"
    std::set<std::string> pendenti;                        // "livello:da>a" of the dangling ones
    std::set<std::string> nodi;                            // data-id of nodo
    std::set<std::string> liberati;                        // data-id of liberato
    std::set<std::string> persi;                           // data-id of perso
    std::set<std::pair<std::string, std::string>> legami;  // collegamento data-da, data-a
    std::set<std::pair<std::string, std::string>> sostituiti;
    std::map<std::string, std::pair<long, long>> posti;  // node id -> its box's x, y
};

Visto leggi(const std::string& svg);

// The arrows of a picture that run through a node's box other than the ones
// they leave from or go to, each as "CLASS da>a through #ID".
std::vector<std::string> attraversamenti(const Visto& visto);

#endif
