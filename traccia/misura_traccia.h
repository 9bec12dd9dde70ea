// The sizes that every picture of a trace shares (figure/traccia.h's
// MisureTraccia), measured over a whole trace read from its JSON lines,
// before any picture is drawn.
#ifndef LISTA_TRACCIA_MISURA_TRACCIA_H
#define LISTA_TRACCIA_MISURA_TRACCIA_H

#include <istream>
#include <string>

#include "traccia.h"

// Measures every step of the trace that ingresso holds (misuraPasso),
// reading it as leggiTracciaAPassi does; false, with errore as it gives
// it, on a malformed trace.
bool misuraTraccia(std::istream& ingresso, MisureTraccia& misure, std::string& errore,
                   const std::string& nome = "trace");

#endif
