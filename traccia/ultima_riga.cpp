#include "ultima_riga.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tracciatore {

namespace {

// The JSON record quale lines from the end of a trace (0: the last one), or
// a discarded value.
nlohmann::json recordDalFondo(const std::string& testo, std::size_t quale) {
    std::size_t fine = testo.size();
    if (fine > 0 && testo[fine - 1] == '\n') {
        --fine;
    }
    for (;; --quale) {
        const std::size_t inizio = fine == 0 ? std::string::npos : testo.rfind('\n', fine - 1);
        const std::size_t da = inizio == std::string::npos ? 0 : inizio + 1;
        if (quale == 0) {
            return nlohmann::json::parse(testo.begin() + static_cast<std::ptrdiff_t>(da),
                                         testo.begin() + static_cast<std::ptrdiff_t>(fine), nullptr,
                                         false);
        }
        if (inizio == std::string::npos) {
            return nlohmann::json::value_t::discarded;
        }
        fine = inizio;
    }
}

// The line that says, as a compiler would, where and why a run that did not
// exit 0 ended, from the trace's last record; dove names the output that
// shows the steps, empty when there is none to name.
std::string comeFinita(const nlohmann::json& fine, const Opzioni& opzioni,
                       const std::string& dove) {
    std::string testo;
    if (fine.value("file", nlohmann::json()).is_string()) {
        testo = fine["file"].get<std::string>();
        if (fine.value("riga", nlohmann::json()).is_number_integer()) {
            testo += ":" + std::to_string(fine["riga"].get<long>());
        }
        testo += ": ";
    }
    const std::string come = fine.value("fine", "");
    const long passi = fine.value("passi", 0L);
    const std::string ultimo = passi > 0 ? " at step " + std::to_string(passi - 1) : "";
    const std::string prima = dove.empty() ? "" : "; " + dove + " shows the steps before it";
    if (come == "segnale") {
        testo += "the program was killed by " + fine.value("segnale", std::string("a signal")) +
                 ultimo + prima;
    } else if (come == "passi") {
        testo += "stopped after " + std::to_string(passi) + " steps (--max-steps)" +
                 (dove.empty() ? "" : "; " + dove + " shows them");
    } else if (come == "tempo") {
        testo +=
            "stopped after " + secondiScritti(opzioni.secondi) + " s (--timeout)" + ultimo + prima;
    } else {
        testo += "the program exited with status " + std::to_string(fine.value("stato", 0)) +
                 " after " + std::to_string(passi) + " steps" +
                 (dove.empty() ? "" : "; " + dove + " shows them");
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
    nlohmann::json fine = recordDalFondo(coda, 0);
    if (fine.is_object() && fine.value("file", nlohmann::json()).is_null()) {
        // Where it exited: at its last step's line.
        const nlohmann::json ultimo = recordDalFondo(coda, 1);
        if (ultimo.is_object() && ultimo.contains("passo")) {
            fine["file"] = ultimo.value("file", nlohmann::json());
            fine["riga"] = ultimo.value("riga", nlohmann::json());
        }
    }
    if (stato != 0 && fine.is_object() && fine.contains("fine")) {
        std::fprintf(stderr, "ListaTraccia: %s\n", comeFinita(fine, opzioni, dove).c_str());
    } else if (opzioni.predefinito) {
        std::fprintf(stderr, "ListaTraccia: wrote %s\n", opzioni.filePagina.c_str());
    }
}

}  // namespace tracciatore
