// Recording the steps of a run for the pictures: after every accepted
// command the shell hands the real list to registraPasso, which walks it once
// and draws it once, as one SVG picture (--svg DIR) and one step of the page
// (--html FILE). The recording reads the nodes and never changes them.
#ifndef LISTA_PAGINE_REGISTRA_H
#define LISTA_PAGINE_REGISTRA_H

#include <cstddef>
#include <string>
#include <vector>

#include "fotografia.h"
#include "lista.h"
#include "pagina.h"
#include "scrittura.h"

// What the command line asked of the pictures.
struct OpzioniRegistro {
    std::string cartellaSvg;   // --svg DIR; empty when not asked
    std::string filePagina;    // --html FILE; empty when not asked
    std::size_t maxNodi = 24;  // --max-nodes: longer lists are drawn elided
    // --max-steps: commands recorded at most, after the picture of the start
    std::size_t maxPassi = 1000;
    // The script's open descriptor, or -1: an --svg folder that holds the
    // script under a picture's name is refused, since the run would remove it.
    int copione = -1;
};

// The name of step passo's picture: step-NNNN.svg, four digits at least.
std::string nomeImmagine(std::size_t passo);

// An --svg folder between its check and its preparation.
struct CartellaSvg {
    Cartella cartella;                 // open once it exists
    bool daFare = false;               // it is missing, and its parent takes it
    std::vector<std::string> vecchie;  // the pictures an earlier run left in it
};

// Checks an --svg folder, changing nothing: an existing one (its own name no
// link) is opened, must be the user's alone (see cartellaProtetta), must take
// a new file, and may hold under the pictures' names only regular files and
// links, the script (the open descriptor copione, -1 for none) not among
// them; a missing one needs its parent. Returns false, with a message for the
// user in errore, when it is refused.
bool controllaCartellaSvg(CartellaSvg& svg, const std::string& percorso, int copione,
                          std::string& errore);

// After controllaCartellaSvg: makes the missing folder (its parent is not
// made, so that a mistyped path is refused), or removes the pictures an
// earlier run left in it; nothing else in it is touched.
bool preparaCartellaSvg(CartellaSvg& svg, const std::string& percorso, std::string& errore);

// What the producer says of one step: the command written on line riga
// (riga 0 and an empty comando for the start), its result line (empty when
// it gives none), the note it gave the learner (empty when none), the node
// it read or found (null when none), and the variable valore after it.
struct Passo {
    std::size_t riga = 0;
    std::string comando;
    std::string risultato;
    std::string nota;
    const NodoLista* letto = nullptr;
    bool conValore = false;
    int valore = 0;
};

// The state of a recording. With --html it keeps the page's steps
// compressed until the page is written at the end, and the script's lines.
struct Registro {
    OpzioniRegistro opzioni;
    MemoriaFoto memoria;          // identities and the previous step's snapshot
    DatiPagina pagina;            // what the page will show; filled with --html only
    CartellaSvg svg;              // the --svg folder, open from apriRegistro on
    FileNuovo filePagina;         // the page's new file, opened by apriRegistro
    std::size_t passi = 0;        // steps recorded, the start included
    bool fermato = false;         // a command past maxPassi came, and was not recorded
    std::size_t rigaFermata = 0;  // its line
    bool valoreVisto = false;     // valorePrima holds the previous step's valore
    int valorePrima = 0;
    std::string erroreScrittura;  // the first write that failed; no picture is written after it
    bool erroreDetto = false;     // the caller has reported erroreScrittura already
};

// True when a picture or a page was asked for.
bool registroAttivo(const Registro& registro);

// True while steps are still being recorded: a picture or a page was asked
// for and --max-steps is not reached. Past that, registraPasso does nothing.
bool registraAncora(const Registro& registro);

// Prepares the outputs before any command runs. First it checks and opens
// everything, changing nothing: the --svg folder (its own name no link; an
// existing one must be the user's alone, see cartellaProtetta, must take a
// new file, and may hold under the pictures' names only regular files and
// links, the script not among them), and the --html page's new file (not a
// folder, not a picture's name in the --svg folder). Only then does it make
// the --svg folder (not its parent, so that a mistyped path is refused) or
// remove the step-NNNN.svg pictures an earlier run left in it; nothing else
// in it is touched. Returns false, with a message for the user in errore,
// when anything is refused; a refusal in the checks leaves the disk as it
// was.
bool apriRegistro(Registro& registro, const OpzioniRegistro& opzioni, std::string& errore);

// Every line the shell reads, without its newline, in order (line 1 first),
// comments and blank lines included, so that the page can show the script.
void registraRiga(Registro& registro, const std::string& testo);

// Records one step, the start (passo.riga 0) and then one for each of at
// most maxPassi commands: the list reached from testa after passo. perse are
// the heads of the chains that InitLista made unreachable, still allocated;
// the list only grows. It walks the list once, and each chain of perse once
// in the step that brings it, draws the step once, and with --svg writes it
// as DIR/step-NNNN.svg (the step's number, 4 digits at least), step 0 the
// start, each under a temporary name renamed into place. When that write
// fails, erroreScrittura says why, no half-written picture is left, and no
// later picture is written.
void registraPasso(Registro& registro, const NodoLista* testa, const std::vector<NodoLista*>& perse,
                   const Passo& passo);

// The error that stopped a script, for the page.
void registraErrore(Registro& registro, std::size_t riga, std::size_t colonna,
                    const std::string& messaggio);

// Writes what is left to write (the page, under a temporary name renamed
// over the earlier page at once, whole) and closes the outputs. Returns
// false, with a message in errore, when a write failed, now or earlier.
bool chiudiRegistro(Registro& registro, std::string& errore);

#endif
