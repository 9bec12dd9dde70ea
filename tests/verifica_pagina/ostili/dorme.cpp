// A submission whose static initialisation never ends: it sleeps.
#include <unistd.h>

#include "lista.h"

namespace {

[[maybe_unused]] const unsigned dormito = sleep(3600);

}  // namespace

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{valore, lista}; }
