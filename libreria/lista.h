// lista: a singly linked list of int, as plain records and free functions.
//
// A list is designated by a pointer to its first node; a null pointer is the
// empty list. There is no header record, no stored length and no tail pointer:
// every operation receives the head by reference (NodoLista*&) and may change
// which node comes first. The trade-off is the classic one: work at the head
// (InsTesta, EstrTesta, DelTesta) costs O(1), while everything that needs the
// tail, a position or the length walks from the head and costs O(n). A long
// list is built cheaply by head insertions followed by one ribaltaIterativo,
// not by repeated InsCoda, which costs O(n^2) in all.
//
// Positions are 0-based indices counted from the head, as a signed int. Each
// positional operation says below what it does with a position that is
// negative, zero or beyond the end; every int, INT_MIN and INT_MAX included,
// is a safe position.
//
// Ownership: each node is one heap allocation (new NodoLista), made by the
// insertion that links it and released (delete) by the removal that unlinks
// it. Nothing frees a whole list; a caller that is done with one removes its
// nodes, for example with DelTesta until the head is null. What a contract
// below says an operation allocates or frees is what the call leaves: the
// blocks still allocated when it returns, and the list's nodes it freed.
// Scratch memory that a call allocates and frees again before it returns (a
// std::vector of its own, say) is allowed, and counts for neither.
//
// Nothing here reports errors or throws, except that node allocation may
// throw std::bad_alloc; every insertion allocates before it changes a link,
// so the list is left as it was. An operation that cannot apply (empty list,
// position beyond the end) does nothing and leaves its out-parameter as it
// was. Not thread-safe: one caller at a time per list.
#ifndef LISTA_LIBRERIA_LISTA_H
#define LISTA_LIBRERIA_LISTA_H

// One element of a list. The last node has succ == nullptr.
struct NodoLista {
    int valore;
    NodoLista* succ;
};

// --- Insertion -------------------------------------------------------------

// Makes the list empty by setting the head to null. O(1). Frees nothing: the
// nodes the head designated, if any, are no longer reachable through it.
void InitLista(NodoLista*& lista);

// Inserts valore as the first element. O(1). Allocates one node.
void InsTesta(NodoLista*& lista, int valore);

// Inserts valore as the last element. O(n): walks to the tail. Allocates one
// node, on every call. Building a list of n values this way costs O(n^2);
// InsTesta in reverse order, or InsTesta then one ribaltaIterativo, costs O(n).
void InsCoda(NodoLista*& lista, int valore);

// Inserts valore after the node at index pos - 1, so that it lands at index
// pos; any pos <= 1 inserts at index 1, right after the first element. Never
// inserts at index 0 (use InsTesta). On an empty list, or with pos greater
// than the length, does nothing and allocates nothing. O(min(pos, n)).
// Allocates one node when it inserts.
void InsPos(NodoLista*& lista, int valore, int pos);

// --- Reading ---------------------------------------------------------------
// The Estr operations never change the head or any node. On an empty list, or
// at a position past the end, they leave valore as it was.

// Copies the first element into valore. O(1).
void EstrTesta(NodoLista*& lista, int& valore);

// Copies the last element into valore. O(n).
void EstrCoda(NodoLista*& lista, int& valore);

// Copies the element at index pos into valore; any pos <= 0 reads the first
// element; pos >= length leaves valore unchanged. O(min(pos, n)).
void EstrPos(NodoLista*& lista, int& valore, int pos);

// --- Removal ---------------------------------------------------------------
// Each removal unlinks and frees exactly one node, or does nothing (and frees
// nothing) on an empty list or a position past the end.

// Removes and frees the first node. O(1).
void DelTesta(NodoLista*& lista);

// Removes and frees the last node; a one-element list becomes empty. O(n).
void DelCoda(NodoLista*& lista);

// Removes and frees the node at index pos; any pos <= 0 removes the first
// node; pos >= length does nothing. O(min(pos, n)).
void DelPos(NodoLista*& lista, int pos);

// --- Reversal --------------------------------------------------------------
// Both variants relink the existing nodes in place: afterwards the head
// designates the former last node and the former first node ends the list.
// Lists of zero or one element are left unchanged. They allocate and free
// nothing.

// Reverses the list with a loop. O(n) time, O(1) extra space.
void ribaltaIterativo(NodoLista*& lista);

// Reverses the list by recursion and returns the reference it was given,
// which then designates the new first node. lista may be any link: a head
// variable or a node's succ field (which reverses the rest of the list after
// that node). O(n) time; the recursion depth is the length minus one, so the
// stack bounds the length: with an 8 MiB stack, about 520,000 nodes when
// built with g++ -O2 (16 bytes of stack a node), 260,000 with clang++ -O2
// and 130,000 in a debug build; a longer list overflows the stack. It is also
// slower than ribaltaIterativo on long lists. Prefer ribaltaIterativo for
// lists of unbounded length.
NodoLista*& ribaltaRicorsivo(NodoLista*& lista);

// --- Search and alternate-position removal ----------------------------------

// Returns true when some node holds valore. Reads valore and never writes
// it; walks with a cursor of its own and changes neither the head nor any
// node. O(n). An empty list gives false.
bool esiste(NodoLista*& lista, int& valore);

// Removes and frees the nodes at the odd indices (1, 3, 5, ...) and returns
// how many it removed: n / 2, rounded down. Never changes the head. O(n).
// An empty list gives 0.
int eliminaElemPostoDispari(NodoLista*& lista);

// Removes and frees the nodes at the even indices (0, 2, 4, ...) and returns
// how many it removed: n / 2, rounded up. The head then designates the
// former second node (null for a list of one). O(n). An empty list gives 0.
int eliminaElemPostoPari(NodoLista*& lista);

#endif  // LISTA_LIBRERIA_LISTA_H
