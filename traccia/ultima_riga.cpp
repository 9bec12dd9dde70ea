#include "ultima_riga.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "leggi_traccia.h"

namespace tracciatore {

namespace {

// The line that says, as a compiler would, where and why a run that did not
// exit 0 ended, from the trace's last record; dove names the output that
// shows the steps, empty when there is none to name.
std::string comeFinita(const FineTraccia& fine, const Opzioni& opzioni, const std::string& dove) {
    std::string testo;
    if (fine.conPosizione) {
        testo = fine.file + ":" + std::to_string(fine.riga) + ": ";
    }
    const std::size_t passi = fine.passi;
    const std::string ultimo = passi > 0 ? " at step " + std::to_string(passi - 1) : "";
    const std::string prima = dove.empty() ? "" : "; " + dove + " shows the steps before it";
    switch (fine.motivo) {
        case MotivoFine::segnale:
            testo += "the program was killed by " + fine.segnale + ultimo + prima;
            break;
        case MotivoFine::passi:
            testo += "stopped after " + std::to_string(passi) + " steps (--max-steps)" +
                     (dove.empty() ? "" : "; " + dove + " shows them");
            break;
        case MotivoFine::tempo:
            testo += "stopped after " + secondiScritti(opzioni.secondi) + " s (--timeout)" +
                     ultimo + prima;
            break;
        case MotivoFine::uscito:
            testo += "the program exited with status " + std::to_string(fine.stato) + " after " +
                     std::to_string(passi) + " steps" +
                     (dove.empty() ? "" : "; " + dove + " shows them");
            break;
    }
    return testo;
}

}  // namespace

std::string ultimeRighe(const std::string& nome, std::size_t quante) {
    std::ifstream file(nome, std::ios::binary | std::ios::ate);
    std::streamoff inizio = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    std::string coda;  // the end of the file, read so far
    while (inizio > 0) {
        const std::streamoff da = std::max<std::streamoff>(0, inizio - 65536);
        std::string letto(static_cast<std::size_t>(inizio - da), '\0');
        file.seekg(da);
        file.read(&letto[0], static_cast<std::streamsize>(letto.size()));
        coda.insert(0, letto);
        inizio = da;
        // The line ends before the last line's own.
        const std::size_t ultima = coda.back() == '\n' ? coda.size() - 1 : coda.size();
        if (static_cast<std::size_t>(std::count(
                coda.begin(), coda.begin() + static_cast<std::ptrdiff_t>(ultima), '\n')) >=
            quante) {
            std::size_t dove = ultima;
            for (std::size_t k = 0; k < quante; ++k) {
                dove = coda.rfind('\n', dove - 1);
            }
            return coda.substr(dove + 1);
        }
    }
    return coda;
}

void scriviUltimaRiga(const std::string& coda, int stato, const Opzioni& opzioni,
                      const std::string& dove) {
    FineTraccia fine;
    PostoTraccia ultimo;
    std::string errore;
    const bool letta = leggiFineDallaCoda(coda, fine, ultimo, errore);
    if (letta && !fine.conPosizione && ultimo.riga > 0) {
        // Where it exited: at its last step's line.
        fine.conPosizione = true;
        fine.file = ultimo.file;
        fine.riga = ultimo.riga;
    }
    if (stato != 0 && letta) {
        std::fprintf(stderr, "ListaTraccia: %s\n", comeFinita(fine, opzioni, dove).c_str());
    } else if (opzioni.predefinito) {
        std::fprintf(stderr, "ListaTraccia: wrote %s\n", opzioni.filePagina.c_str());
    }
}

}  // namespace tracciatore
