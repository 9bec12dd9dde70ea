// A course's own header named lista.h, guarded by LISTA_H as such headers
// often are: included before the library's, it must not hide it.
#ifndef LISTA_H
#define LISTA_H

// The course's own helper, beside the library's functions.
inline int corsoDoppio(int valore) { return 2 * valore; }

#endif
