// The tracer's outputs: --json and --html, opened before anything runs and
// renamed into place once written whole, and the --svg folder; the
// pictures and the page, drawn from the trace a line at a time.
#ifndef LISTA_TRACCIA_USCITE_H
#define LISTA_TRACCIA_USCITE_H

#include <cstddef>
#include <istream>
#include <string>

#include "opzioni.h"
#include "registra.h"
#include "scrittura.h"

namespace tracciatore {

// An output file (--json, --html), opened before anything runs: the bytes go
// to a temporary file beside it, renamed into place at the end (see
// scrittura/scrittura.h), so that a run that stops early leaves it as it was.
// posto is its place in temporanei, for the signal handler.
struct Uscita {
    FileNuovo file;
    bool aperta = false;
    std::size_t posto = 0;
    Uscita() = default;
    Uscita(const Uscita&) = delete;
    Uscita& operator=(const Uscita&) = delete;
    ~Uscita() { chiudi(); }
    // Removes the temporary file, unless it has been renamed into place.
    void chiudi();
    // The handler no longer removes its temporary file: it has been renamed
    // into place, or removed.
    void dimentica();
};

// The --svg folder, checked and held open from the start, made or emptied
// of an earlier run's pictures only once there are pictures to write.
struct CartellaAperta {
    CartellaSvg svg;
    CartellaAperta() = default;
    CartellaAperta(const CartellaAperta&) = delete;
    CartellaAperta& operator=(const CartellaAperta&) = delete;
    ~CartellaAperta() { chiudiCartella(svg.cartella); }
};

// The outputs of a run; dove names the one that shows the steps, for the last
// line, empty when there is none to name.
struct Uscite {
    Uscita json;
    Uscita pagina;
    CartellaAperta svg;
    std::string dove;
};

// Opens the outputs that opzioni ask for and checks the --svg folder, before
// anything runs. Returns continua, or 2 after saying why one cannot be
// written (two outputs into one file among the reasons).
int apriUscite(const Opzioni& opzioni, Uscite& uscite);

// Writes the outputs from the trace: --json copied from traccia, the --svg
// pictures and the --html page drawn from disegno (the same file, opened
// again). Returns continua, or 2 after saying why one could not be written.
int scriviUscite(const Opzioni& opzioni, Uscite& uscite, std::istream& traccia,
                 std::istream& disegno);

}  // namespace tracciatore

#endif
