// The program that bench/traccia_velocita.py traces: a few thousand steps of
// the library's walks, calls and recursion on lists of ten nodes, the size a
// learner traces.
#include "lista.h"

int main() {
    bool trovato = true;
    for (int volta = 0; volta < 12; ++volta) {
        NodoLista* lista;
        InitLista(lista);
        for (int v = 0; v < 10; ++v) {
            InsCoda(lista, v);
        }
        ribaltaRicorsivo(lista);
        ribaltaIterativo(lista);
        int valore = 9;
        trovato = trovato && esiste(lista, valore);
        eliminaElemPostoDispari(lista);
        while (lista != nullptr) {
            DelTesta(lista);
        }
    }
    return trovato ? 0 : 1;
}
