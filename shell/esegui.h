// Running a command on the shell's one real list. Every list command calls
// the library operation of the same name; the shell keeps no model of its
// own, only what the library leaves in the head and in valore.
#ifndef LISTA_SHELL_ESEGUI_H
#define LISTA_SHELL_ESEGUI_H

#include <cstddef>
#include <string>
#include <vector>

#include "analizza.h"
#include "lista.h"

// The stack that ListaShell asks for the thread that runs the commands, and
// the longest list that ribaltaRicorsivo is allowed to reverse on a stack:
// 512 bytes a node. The deepest frame measured for ribaltaRicorsivo is 208
// bytes a node (clang++ with AddressSanitizer; 16 with g++ -O2, 64 in a debug
// build); allowing 512 leaves more than twice that, and the rest of the stack
// for everything else.
constexpr std::size_t pilaComandi = std::size_t{512} << 20;  // 512 MiB
constexpr std::size_t pilaPerNodo = 512;
constexpr std::size_t limiteRicorsione = pilaComandi / pilaPerNodo;  // 1,048,576 nodes

// The size of the stack of the calling thread, as the system gave it (the
// main thread's is its limit, often 8 MiB).
std::size_t pilaDelFilo();

// The longest list ribaltaRicorsivo may reverse on a stack of that size: at
// most limiteRicorsione.
constexpr std::size_t limitePerPila(std::size_t pila) {
    return pila / pilaPerNodo < limiteRicorsione ? pila / pilaPerNodo : limiteRicorsione;
}

// The state of a session: one list and one int that the Estr operations
// write into, as in the demonstration program, and the chains of nodes that
// InitLista made unreachable, kept only so that they are freed at the end.
// limite is the longest list ribaltaRicorsivo may reverse: it comes from the
// stack of the thread that makes the session, which is the one that runs it.
struct Sessione {
    NodoLista* lista = nullptr;
    int valore = 0;
    std::vector<NodoLista*> perse;
    std::size_t limite = limitePerPila(pilaDelFilo());
};

// What a command produced, for the shell to report.
struct Risposta {
    std::string risultato;  // result line without its newline; empty when none
    std::string nota;       // note for the learner, without "note: "; empty when none
    std::string errore;     // non-empty when the command was refused; the list is unchanged
};

// Makes the session's list empty with InitLista, as at the start.
void avviaSessione(Sessione& sessione);

// Runs one list command (not help or exit). A failed allocation is caught
// and reported as the error "out of memory", and the list is as it was: the
// library allocates a node before it links it, and the report's own strings
// are allocated before the library is called.
Risposta eseguiSullaLista(Sessione& sessione, const ComandoAnalizzato& comando);

// Frees every node still allocated: the list's and the unreachable chains'.
void chiudiSessione(Sessione& sessione);

// Appends the list line: each value followed by a tab, then a newline.
void scriviRigaLista(std::string& uscita, const NodoLista* lista);

#endif
