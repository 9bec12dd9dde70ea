// Force-included (-include) when lista.cpp is built for programs that link a
// learner's own definitions of some of the list's functions: every function
// is declared weak, so that a learner's definition takes the place of the
// library's, and the library supplies the rest. The declarations are those
// of the table of the operations, which repeat lista.h's: only the attribute
// is new.
#ifndef LISTA_DEBOLE_H
#define LISTA_DEBOLE_H

#include "lista.h"
#include "operazioni.h"

// NOLINTBEGIN(readability-redundant-declaration)
#define LISTA_DEBOLE(nome, ritorno, parametri, ...) __attribute__((weak)) ritorno nome parametri;
LISTA_OPERAZIONI(LISTA_DEBOLE)
#undef LISTA_DEBOLE
// NOLINTEND(readability-redundant-declaration)

#endif
