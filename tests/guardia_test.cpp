// The library's header keeps a guard of its own: a learner's lista.h that
// defines LISTA_H, included first, leaves the library's declarations in
// place. Compiling this file is most of the test.

// The course's header must come first.
// clang-format off
#include "guardia/corso/lista.h"
#include <lista.h>
// clang-format on

#include <gtest/gtest.h>

namespace {

TEST(Intestazione, ALearnersListaHGuardedByListaHDoesNotHideTheLibrary) {
    NodoLista* lista;
    InitLista(lista);
    InsTesta(lista, corsoDoppio(2));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->valore, 4);
    DelTesta(lista);
    EXPECT_EQ(lista, nullptr);
}

}  // namespace
