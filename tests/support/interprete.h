// An interpreter that reads a sequence of bytes as list operations and
// applies each one both to a real list and to the reference model, checking
// after every step that the two agree: the values in the list, the values
// read, the counts returned, and what the call allocated and freed. The
// randomised tests feed it bytes from a seeded generator; the fuzz target
// feeds it the fuzzer's bytes.
#ifndef LISTA_TEST_INTERPRETE_H
#define LISTA_TEST_INTERPRETE_H

#include <cstddef>
#include <cstdint>
#include <string>

struct Esito {
    std::string errore;                // empty when every step agreed with the model
    std::size_t passi = 0;             // steps run
    std::size_t lunghezzaMassima = 0;  // longest list reached
};

// Runs the whole sequence on a fresh list and frees the list at the end (the
// final frees are checked too). Stops at the first disagreement.
Esito eseguiProgramma(const std::uint8_t* dati, std::size_t dimensione);

#endif
