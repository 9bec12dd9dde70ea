/*
 * Turns text fed in pieces into one zlib stream held in memory, and writes bytes out as base64.
 * Each piece passes through comprimi, which starts the stream when there is none and hands the
 * text to aggiungi; chiudiCompressione ends the stream and gives back its bytes. The build picks
 * one of two sets of avvia, aggiungi and finisci: real deflate, or stored blocks when zlib is
 * absent. Both keep their working state in compressione.stato and append to compressione.byte, so
 * the callers below are the same for either.
 */
#include "comprimi.h"

#include <algorithm>
#include <cstdint>
#include <new>

#ifdef LISTA_CON_ZLIB

#include <zlib.h>

struct StatoZlib {
    // Zeroed, so that zlib finds null allocator hooks and uses its own. The stream must stay at
    // one address once initialised, because zlib's internal state points back to it.
    z_stream flusso{};
};

void ChiudiZlib::operator()(StatoZlib* stato) const {
    deflateEnd(&stato->flusso);
    delete stato;
}

namespace {

// Runs deflate over what is in the stream's input, growing byte as needed.
void spremi(Compressione& compressione, int modo) {
    z_stream& flusso = compressione.stato->flusso;
    int esito = Z_OK;
    // A full output buffer means deflate may hold more, so the loop goes round again. With 20,000
    // bytes pending, the first pass takes 16,384 and the second 3,616, and the resize drops the
    // unused 12,768. Z_FINISH must also reach Z_STREAM_END.
    do {
        const std::size_t prima = compressione.byte.size();
        compressione.byte.resize(prima + 16384);
        flusso.next_out = reinterpret_cast<Bytef*>(&compressione.byte[prima]);
        flusso.avail_out = 16384;
        esito = deflate(&flusso, modo);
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
    // Held with the plain deleter until deflateInit2 succeeds, so a failure frees the memory
    // without calling deflateEnd on a stream that never started.
    std::unique_ptr<StatoZlib> nuovo(new StatoZlib);
    // Level 9 with the widest window and the most memory: the steps repeat one
    // another at a distance of one step.
    if (deflateInit2(&nuovo->flusso, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    compressione.stato.reset(nuovo.release());
}

void aggiungi(Compressione& compressione, std::string_view pezzo) {
    z_stream& flusso = compressione.stato->flusso;
    flusso.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pezzo.data()));
    flusso.avail_in = static_cast<uInt>(pezzo.size());
    spremi(compressione, Z_NO_FLUSH);
}

void finisci(Compressione& compressione) {
    compressione.stato->flusso.avail_in = 0;
    spremi(compressione, Z_FINISH);
}

}  // namespace

#else

// Without zlib the stream is still a zlib stream, that any inflater reads:
// its data go in stored blocks, uncompressed, of 65,535 bytes at most, with
// their Adler-32 at the end.
struct StatoZlib {
    std::uint32_t a = 1;  // the two sums of Adler-32
    std::uint32_t b = 0;
    std::string blocco;  // the block not written yet
};

void ChiudiZlib::operator()(StatoZlib* stato) const { delete stato; }

namespace {

constexpr std::size_t bloccoMassimo = 65535;

void scriviBlocco(Compressione& compressione, bool ultimo) {
    std::string& blocco = compressione.stato->blocco;
    const auto lunghezza = static_cast<std::uint32_t>(blocco.size());
    const std::uint32_t complemento = ~lunghezza & 0xFFFFu;
    // The header of a stored block: the last-block flag, then the length and its complement, low
    // byte first. A last block of 5 bytes gives 01 05 00 FA FF.
    const char testa[] = {static_cast<char>(ultimo ? 1 : 0), static_cast<char>(lunghezza & 0xFFu),
                          static_cast<char>(lunghezza >> 8), static_cast<char>(complemento & 0xFFu),
                          static_cast<char>(complemento >> 8)};
    compressione.byte.append(testa, sizeof testa).append(blocco);
    blocco.clear();
}

void avvia(Compressione& compressione) {
    if (!compressione.stato) {
        compressione.stato.reset(new StatoZlib);
        compressione.byte.append("\x78\x01", 2);  // deflate, a 32 KiB window, no dictionary
    }
}

void aggiungi(Compressione& compressione, std::string_view pezzo) {
    StatoZlib& stato = *compressione.stato;
    for (const char c : pezzo) {
        // The cast keeps bytes above 127 from being added as negative numbers.
        stato.a = (stato.a + static_cast<unsigned char>(c)) % 65521u;
        stato.b = (stato.b + stato.a) % 65521u;
        stato.blocco.push_back(c);
        if (stato.blocco.size() == bloccoMassimo) {
            scriviBlocco(compressione, false);
        }
    }
}

void finisci(Compressione& compressione) {
    // Written even when blocco is empty, as after exactly 65,535 bytes: a reader needs a block
    // flagged as last.
    scriviBlocco(compressione, true);
    // b is the high half, and the sum goes out high byte first: the text "a" leaves both sums at
    // 98, hence 00 62 00 62.
    const std::uint32_t somma = compressione.stato->b << 16 | compressione.stato->a;
    for (int k = 24; k >= 0; k -= 8) {
        compressione.byte.push_back(static_cast<char>((somma >> k) & 0xFFu));
    }
}

}  // namespace

#endif

void comprimi(Compressione& compressione, std::string_view testo) {
    avvia(compressione);
    while (!testo.empty()) {
        // zlib counts its input in an unsigned int: a long text goes in pieces.
        const std::size_t pezzo = std::min<std::size_t>(testo.size(), std::size_t{1} << 30);
        aggiungi(compressione, testo.substr(0, pezzo));
        testo.remove_prefix(pezzo);
        compressione.entrati += pezzo;
    }
}

const std::string& chiudiCompressione(Compressione& compressione) {
    if (!compressione.chiusa) {
        // With no text added, this still yields a valid stream of nothing. Later calls skip the
        // block and return the same bytes, by reference into compressione.
        avvia(compressione);
        finisci(compressione);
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
        const unsigned long gruppo =
            static_cast<unsigned long>(static_cast<unsigned char>(byte[i])) << 16 |
            static_cast<unsigned long>(static_cast<unsigned char>(byte[i + 1])) << 8 |
            static_cast<unsigned char>(byte[i + 2]);
        // Four groups of 6 bits, highest first: "Man" is 4D 61 6E, giving 19, 22, 5, 46, or
        // "TWFu".
        for (int k = 18; k >= 0; k -= 6) {
            metti(alfabeto[(gruppo >> k) & 63u]);
        }
    }
    const std::size_t resto = byte.size() - i;
    if (resto > 0) {
        // One or two bytes left over are padded with zero bits and "=": "M" becomes "TQ==", "Ma"
        // becomes "TWE=".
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
