// The tracer's last line on the standard error: where and why a run that
// did not exit 0 ended, read from the trace's last records, or which page it
// wrote when none was asked for.
#ifndef LISTA_TRACCIA_ULTIMA_RIGA_H
#define LISTA_TRACCIA_ULTIMA_RIGA_H

#include <cstddef>
#include <string>

#include "opzioni.h"

namespace tracciatore {

// The last quante lines of file nome, read from its end: the last records
// of a trace, without reading the steps before them.
std::string ultimeRighe(const std::string& nome, std::size_t quante);

// Writes the last line for a run that ended with stato, from coda (the
// trace's last two lines, ultimeRighe); dove names the output that shows
// the steps, empty when there is none to name.
void scriviUltimaRiga(const std::string& coda, int stato, const Opzioni& opzioni,
                      const std::string& dove);

}  // namespace tracciatore

#endif
