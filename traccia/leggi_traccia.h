// Reading the JSON lines that the gdb side of ListaTraccia writes (version
// 3, doc/traccia.md) into the plain records of dati_traccia/dati_traccia.h,
// checking every record as it goes. A step's nodes are read whole: the
// reader keeps each node's last record, as the JSON gives only those that
// changed.
#ifndef LISTA_TRACCIA_LEGGI_TRACCIA_H
#define LISTA_TRACCIA_LEGGI_TRACCIA_H

#include <functional>
#include <istream>
#include <string>

#include "dati_traccia.h"

// Reads a whole trace: the header, the steps and the last record, one JSON
// object a line, each checked against the contract (doc/traccia.md). On a
// malformed trace, returns false with one line in errore as a compiler
// writes it: "NAME:LINE: error: /JSON/POINTER: what is wrong", with the
// column too when the line is not JSON at all; traccia keeps what was read
// before.
bool leggiTraccia(std::istream& ingresso, Traccia& traccia, std::string& errore,
                  const std::string& nome = "trace");

// The same, a record at a time, holding no more than one step: the header
// and the last record go into traccia, each step, once checked, to ogni
// (traccia.passi stays empty), so that a long trace is drawn as it is read.
// With soloCambiati, each step holds only the nodes it recorded (its
// soloCambiati, rimossi and quantiNodi), as nodi_passi.h follows them, so
// that a step costs what it changed.
bool leggiTracciaAPassi(std::istream& ingresso, Traccia& traccia,
                        const std::function<void(PassoTraccia& passo)>& ogni, std::string& errore,
                        const std::string& nome = "trace", bool soloCambiati = false);

// The last record of a trace from coda, the trace's last lines (at least
// the last one; the last step's before it), without reading the header or
// the steps: into fine, and where the last step was into ultimoPasso (empty
// when coda has no step). A place is not checked against the sources. False,
// with errore, when the last line is not a last record.
bool leggiFineDallaCoda(const std::string& coda, FineTraccia& fine, PostoTraccia& ultimoPasso,
                        std::string& errore);

#endif
