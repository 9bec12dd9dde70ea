// Builds 1, 2, 3 by head insertion and one reversal, reads it back, and
// empties it. Prints "1 2 3" and exits 0 when the library behaved.
#include <lista.h>

#include <cstdio>

int main() {
    NodoLista* lista;
    InitLista(lista);
    for (int v = 3; v >= 1; --v) {
        InsTesta(lista, v);
    }
    ribaltaIterativo(lista);
    ribaltaIterativo(lista);
    int primo = 0;
    int secondo = 0;
    int ultimo = 0;
    EstrTesta(lista, primo);
    EstrPos(lista, secondo, 1);
    EstrCoda(lista, ultimo);
    std::printf("%d %d %d\n", primo, secondo, ultimo);
    const int rimossi = eliminaElemPostoPari(lista) + eliminaElemPostoDispari(lista);
    DelTesta(lista);
    return primo == 1 && secondo == 2 && ultimo == 3 && rimossi == 2 && lista == nullptr ? 0 : 1;
}
