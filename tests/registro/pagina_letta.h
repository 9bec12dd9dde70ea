// Reading back a page that the pictures wrote, for the tests: its data, its
// steps (inflated from their zlib stream, as the page's script does), its
// inline scripts and styles, and its Content-Security-Policy.
#ifndef LISTA_TEST_PAGINA_LETTA_H
#define LISTA_TEST_PAGINA_LETTA_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// nlohmann::json's members may throw when they are built; a test that runs
// out of memory there may end.
struct PaginaLetta {                  // NOLINT(bugprone-exception-escape)
    nlohmann::json dati;              // the element dati
    nlohmann::json passi;             // the steps, an array
    std::vector<std::string> script;  // the text of each script that runs
    std::vector<std::string> stili;   // the text of each style element
    std::string politica;             // the Content-Security-Policy
};

// Returns false, with why in errore, when the page is not as written.
bool leggiPagina(const std::string& html, PaginaLetta& pagina, std::string& errore);

// The text of the element that opens with apertura, up to the next chiusura.
std::string contenuto(const std::string& html, const std::string& apertura,
                      const std::string& chiusura = "</script>");

#endif
