// A folder of sources, whose name has a comma: a header of its own.
#ifndef LISTA_MIA_H
#define LISTA_MIA_H
#include "lista.h"
#endif
