// A NodoLista of its own, with its members the other way round: a right
// InsTesta for it is not the InsTesta of lista.h.
struct NodoLista {
    NodoLista* succ;
    int valore;
};

void InsTesta(NodoLista*& lista, int valore) { lista = new NodoLista{lista, valore}; }
