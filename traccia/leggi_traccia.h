// Reading the JSON lines that the gdb side of ListaTraccia writes into the
// plain records of figure/traccia.h, checking every record as it goes.
#ifndef LISTA_TRACCIA_LEGGI_TRACCIA_H
#define LISTA_TRACCIA_LEGGI_TRACCIA_H

#include <istream>
#include <string>

#include "traccia.h"

// Reads a whole trace: the header, the steps and the last record, one JSON
// object a line. On a malformed trace, returns false with a message in
// errore that begins with nome and the line, as "NAME:LINE: error: ...",
// and leaves traccia as far as it was read.
bool leggiTraccia(std::istream& ingresso, Traccia& traccia, std::string& errore,
                  const std::string& nome = "trace");

#endif
