// Compression for the pages: the steps of a run go into one zlib stream as
// they are recorded, so that a page holds, and the producer keeps, only the
// compressed bytes. The page inflates them with the browser's own
// DecompressionStream("deflate"), and carries them in base64.
#ifndef LISTA_PAGINE_COMPRIMI_H
#define LISTA_PAGINE_COMPRIMI_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

struct StatoZlib;  // zlib's state, in comprimi.cpp
struct ChiudiZlib {
    void operator()(StatoZlib* stato) const;
};

// One zlib stream being written. Deflate's window spans 32 KiB, so a step
// that repeats much of the one before it costs little.
struct Compressione {
    std::unique_ptr<StatoZlib, ChiudiZlib> stato;  // made by the first comprimi
    std::string byte;                              // the compressed stream so far
    std::size_t entrati = 0;                       // bytes given to comprimi
    bool chiusa = false;
};

// Adds testo to the stream. Throws std::bad_alloc when zlib cannot get memory.
void comprimi(Compressione& compressione, std::string_view testo);

// Ends the stream (an empty one when nothing was given) and returns it; later
// calls return the same bytes.
const std::string& chiudiCompressione(Compressione& compressione);

// Writes byte in base64, as atob() reads it.
void scriviBase64(std::ostream& uscita, std::string_view byte);

#endif
