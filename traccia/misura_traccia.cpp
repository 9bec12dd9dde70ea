/*
 * Folds each step into misure as soon as it is read.
 */
#include "misura_traccia.h"

#include "leggi_traccia.h"

bool misuraTraccia(std::istream& ingresso, MisureTraccia& misure, std::string& errore,
                   const std::string& nome) {
    Traccia traccia;
    // On failure, misure may already include the steps before the error.
    return leggiTracciaAPassi(
        ingresso, traccia, [&](PassoTraccia& passo) { misuraPasso(misure, passo); }, errore, nome,
        true);
}
