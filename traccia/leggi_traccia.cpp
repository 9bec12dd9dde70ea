#include "leggi_traccia.h"

#include <nlohmann/json.hpp>

bool leggiTraccia(std::istream& ingresso, Traccia& traccia, std::string& errore,
                  const std::string& nome) {
    traccia = Traccia{};
    std::string riga;
    std::size_t numero = 0;
    while (std::getline(ingresso, riga)) {
        ++numero;
        if (!nlohmann::json::accept(riga)) {
            errore = nome + ":" + std::to_string(numero) + ": error: not a JSON object";
            return false;
        }
    }
    return true;
}
