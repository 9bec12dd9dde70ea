// The page that steps through a run of the shell: one self-contained HTML
// file holding the script, every recorded step with its picture, the legend
// and how the run ended. Its HTML, CSS and JavaScript are the files of
// pagine/web/, built into the program and written with scriviDocumento;
// the steps go in as one zlib stream, in base64, that the page inflates.
#ifndef LISTA_PAGINE_PAGINA_H
#define LISTA_PAGINE_PAGINA_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "comprimi.h"

// One recorded step, as the page shows it.
struct PassoPagina {
    std::size_t riga = 0;   // 0 for the start
    std::string comando;    // any bytes, as read
    std::string risultato;  // the result line, or empty
    std::string nota;       // the note for the learner, or empty
    std::string rigaLista;  // the list line without its newline, elided as the picture is
};

// What the page will show, as the run goes.
struct DatiPagina {
    std::vector<std::string> righe;  // the script's lines, any bytes
    Compressione passi;              // the steps, as a JSON array, compressed
    std::size_t quantiPassi = 0;
    bool conErrore = false;  // the script stopped at an error
    std::size_t rigaErrore = 0;
    std::size_t colonnaErrore = 0;
    std::string messaggioErrore;
};

// Adds a step and its picture (as disegnaPasso draws it, and --svg writes
// it) to the page's compressed steps.
void aggiungiPasso(DatiPagina& dati, const PassoPagina& passo, const std::string& svg);

// How recording ended: rigaFermata is the line of the first step that
// --max-steps did not allow, 0 when every step was recorded.
struct FineRegistro {
    std::size_t rigaFermata = 0;
    std::size_t maxPassi = 0;
};

// Writes the whole page. The steps' stream is closed: nothing can be added
// after.
void scriviPagina(std::ostream& uscita, DatiPagina& dati, const FineRegistro& fine);

#endif
