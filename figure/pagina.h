// The page that steps through a run: one self-contained HTML file holding
// the script, every recorded step with its picture, and how the run ended.
// Its HTML, CSS and JavaScript are the files of figure/pagina/, built into
// the program; the data go in as JSON.
#ifndef LISTA_FIGURE_PAGINA_H
#define LISTA_FIGURE_PAGINA_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// One recorded step, as the page shows it.
struct PassoPagina {
    std::size_t riga = 0;   // 0 for the start
    std::string comando;    // any bytes, as read
    std::string risultato;  // the result line, or empty
    std::string rigaLista;  // the list line, without its newline
    std::string svg;        // the picture, as disegnaPasso draws it without style
};

struct DatiPagina {
    std::vector<std::string> righe;  // the script's lines, any bytes
    std::vector<PassoPagina> passi;
    bool conErrore = false;  // the script stopped at an error
    std::size_t rigaErrore = 0;
    std::size_t colonnaErrore = 0;
    std::string messaggioErrore;
    bool fermato = false;  // recording stopped at --max-steps
    std::size_t rigaFermata = 0;
    std::size_t maxPassi = 0;
};

// Writes the whole page, a piece at a time: the pictures are not copied
// into one more string.
void scriviPagina(std::ostream& uscita, const DatiPagina& dati);

#endif
