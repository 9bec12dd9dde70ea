// The table of the operations (operazioni/) against lista.h itself: each
// row's declaration, mangled name and kinds are the header's, and a call by
// the row does what the direct call does.
#include "operazioni.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "chiamata.h"
#include "lista.h"
#include "supporto.h"

namespace {

// The type of each function as lista.h declares it, in the mangling of
// typeid: "F" + return type + parameters + "E".
std::string tipoDichiarato(operazioni::Id id) {
    switch (id) {
#define LISTA_TIPO(nome, ...)  \
    case operazioni::Id::nome: \
        return typeid(decltype(nome)).name();
        LISTA_OPERAZIONI(LISTA_TIPO)
#undef LISTA_TIPO
    }
    return {};
}

const char* codiceRitorno(operazioni::Restituisce r) {
    switch (r) {
        case operazioni::Restituisce::niente:
            return "v";
        case operazioni::Restituisce::booleano:
            return "b";
        case operazioni::Restituisce::intero:
            return "i";
        case operazioni::Restituisce::riferimento:
            return "RP9NodoLista";
    }
    return "";
}

TEST(Operazioni, EachRowIsListaHsDeclaration) {
    std::size_t i = 0;
    for (const operazioni::Voce& v : operazioni::voci) {
        EXPECT_EQ(static_cast<std::size_t>(v.id), i++) << v.nome;
        EXPECT_EQ(&operazioni::voce(v.id), &v) << v.nome;
        EXPECT_EQ(operazioni::voceDi(v.nome), &v) << v.nome;
        // The mangled name's parameters are the declared type's, and so is
        // what it returns.
        const std::string simbolo = operazioni::simbolo(v);
        const std::string prefisso = "_Z" + std::to_string(v.nome.size()) + std::string(v.nome);
        ASSERT_EQ(simbolo.compare(0, prefisso.size(), prefisso), 0) << simbolo;
        std::string parametri = simbolo.substr(prefisso.size());
        if (v.restituisce == operazioni::Restituisce::riferimento) {
            // The list's type, already written as the return type, is
            // written again as its substitution.
            parametri.replace(0, std::string("RP9NodoLista").size(), "S1_");
        }
        EXPECT_EQ(tipoDichiarato(v.id),
                  std::string("F") + codiceRitorno(v.restituisce) + parametri + "E")
            << v.nome;
        EXPECT_TRUE(!v.scriveValore || v.valore == operazioni::Valore::perRiferimento) << v.nome;
        EXPECT_FALSE(v.descrizione.empty()) << v.nome;
    }
    EXPECT_EQ(operazioni::voceDi("instesta"), nullptr);
    EXPECT_EQ(operazioni::simbolo(operazioni::voce(operazioni::Id::EstrPos)),
              "_Z7EstrPosRP9NodoListaRii");
}

// A call by the row passes valore and pos where the function takes them and
// gives back what it returned.
TEST(Operazioni, ChiamaPassesWhatEachRowTakes) {
    // The fields in the order a case reads, padding and all.
    struct Caso {  // NOLINT(clang-analyzer-optin.performance.Padding)
        operazioni::Id id;
        int valore;
        int pos;
        std::vector<int> lista;  // after the call on 1 2 3
        int valoreDopo;
        long long numero;
    };
    const Caso casi[] = {
        {operazioni::Id::InsTesta, 9, 0, {9, 1, 2, 3}, 9, 0},
        {operazioni::Id::InsPos, 9, 2, {1, 2, 9, 3}, 9, 0},
        {operazioni::Id::EstrPos, 0, 1, {1, 2, 3}, 2, 0},
        {operazioni::Id::DelPos, 7, 1, {1, 3}, 7, 0},
        {operazioni::Id::esiste, 3, 0, {1, 2, 3}, 3, 1},
        {operazioni::Id::eliminaElemPostoDispari, 0, 0, {1, 3}, 0, 1},
    };
    for (const Caso& c : casi) {
        NodoLista* lista = costruisci({1, 2, 3});
        int valore = c.valore;
        const operazioni::Ritorno r = operazioni::chiama(c.id, lista, valore, c.pos);
        EXPECT_EQ(valoriDi(lista), c.lista) << operazioni::voce(c.id).nome;
        EXPECT_EQ(valore, c.valoreDopo) << operazioni::voce(c.id).nome;
        EXPECT_EQ(r.numero, c.numero) << operazioni::voce(c.id).nome;
        libera(lista);
    }
    NodoLista* lista = costruisci({1, 2});
    int valore = 0;
    EXPECT_EQ(operazioni::chiama(operazioni::Id::ribaltaRicorsivo, lista, valore, 0).riferimento,
              &lista);
    libera(lista);
}

}  // namespace
