/*
 * Compresses text piece by piece into a zlib stream held in memory, and writes bytes out as
 * base64. The first comprimi opens the stream through avvia, and spremi moves deflate's output
 * into byte. Text must go in before chiudiCompressione, which ends the stream and releases zlib's
 * state.
 */
#include "comprimi.h"

#include <zlib.h>

#include <new>

struct StatoZlib {
    // Zeroed, so zlib finds null allocator fields and uses its own defaults.
    z_stream flusso{};
};

// deflateEnd must come first, since it frees what zlib allocated through flusso.
void ChiudiZlib::operator()(StatoZlib* stato) const {
    deflateEnd(&stato->flusso);
    delete stato;
}

namespace {

// Runs deflate over what is in the stream's input, growing byte as needed.
void spremi(Compressione& compressione, int modo) {
    z_stream& flusso = compressione.stato->flusso;
    int esito = Z_OK;
    do {
        const std::size_t prima = compressione.byte.size();
        compressione.byte.resize(prima + 16384);
        // Taken again on each pass, because resize may have moved the buffer.
        flusso.next_out = reinterpret_cast<Bytef*>(&compressione.byte[prima]);
        flusso.avail_out = 16384;
        esito = deflate(&flusso, modo);
        // Drops the unused tail: if deflate wrote 100 bytes, avail_out is 16284 and the size
        // becomes prima + 100.
        compressione.byte.resize(prima + 16384 - flusso.avail_out);
        if (esito == Z_MEM_ERROR) {
            throw std::bad_alloc();
        }
    } while (flusso.avail_out == 0 || (modo == Z_FINISH && esito != Z_STREAM_END));
}

void avvia(Compressione& compressione) {
    if (compressione.stato) {
        return;
    }
    // A plain unique_ptr until deflateInit2 succeeds, so that a failure deletes the struct without
    // calling deflateEnd on a stream never opened.
    std::unique_ptr<StatoZlib> nuovo(new StatoZlib);
    // Level 9 with the widest window and the most memory: the steps repeat one
    // another at a distance of one step.
    if (deflateInit2(&nuovo->flusso, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    compressione.stato.reset(nuovo.release());
}

}  // namespace

void comprimi(Compressione& compressione, std::string_view testo) {
    avvia(compressione);
    z_stream& flusso = compressione.stato->flusso;
    while (!testo.empty()) {
        // avail_in is an unsigned int: give a long text in pieces.
        const std::size_t pezzo = std::min<std::size_t>(testo.size(), 1u << 30);
        flusso.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(testo.data()));
        flusso.avail_in = static_cast<uInt>(pezzo);
        spremi(compressione, Z_NO_FLUSH);
        testo.remove_prefix(pezzo);
        compressione.entrati += pezzo;
    }
}

const std::string& chiudiCompressione(Compressione& compressione) {
    if (!compressione.chiusa) {
        // With no text given, this still opens a stream, so the result is a valid empty one.
        avvia(compressione);
        compressione.stato->flusso.avail_in = 0;
        spremi(compressione, Z_FINISH);
        compressione.stato.reset();
        compressione.chiusa = true;
    }
    return compressione.byte;
}

void scriviBase64(std::ostream& uscita, std::string_view byte) {
    static const char alfabeto[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char riga[4096];
    std::size_t pieno = 0;
    const auto metti = [&](char c) {
        riga[pieno++] = c;
        if (pieno == sizeof riga) {
            uscita.write(riga, static_cast<std::streamsize>(pieno));
            pieno = 0;
        }
    };
    std::size_t i = 0;
    for (; i + 3 <= byte.size(); i += 3) {
        // Going through unsigned char keeps bytes above 127 from spreading sign bits over the
        // group. "Man" is 0x4D616E, cut into 19, 22, 5, 46: "TWFu".
        const unsigned long gruppo =
            static_cast<unsigned long>(static_cast<unsigned char>(byte[i])) << 16 |
            static_cast<unsigned long>(static_cast<unsigned char>(byte[i + 1])) << 8 |
            static_cast<unsigned char>(byte[i + 2]);
        for (int k = 18; k >= 0; k -= 6) {
            metti(alfabeto[(gruppo >> k) & 63u]);
        }
    }
    // One or two bytes left over are padded to four characters: "M" gives "TQ==", "Ma" gives
    // "TWE=".
    const std::size_t resto = byte.size() - i;
    if (resto > 0) {
        unsigned long gruppo = static_cast<unsigned long>(static_cast<unsigned char>(byte[i]))
                               << 16;
        if (resto == 2) {
            gruppo |= static_cast<unsigned long>(static_cast<unsigned char>(byte[i + 1])) << 8;
        }
        metti(alfabeto[(gruppo >> 18) & 63u]);
        metti(alfabeto[(gruppo >> 12) & 63u]);
        metti(resto == 2 ? alfabeto[(gruppo >> 6) & 63u] : '=');
        metti('=');
    }
    uscita.write(riga, static_cast<std::streamsize>(pieno));
}
