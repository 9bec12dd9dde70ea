// The exact bytes StampaLista writes, and that it flushes after the newline.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "lista.h"
#include "supporto.h"

// Defined in ListaMain.cpp, which this test binary compiles without its
// program entry.
void StampaLista(NodoLista*& lista);

namespace {

// Collects what is written to it and remembers how much had been written at
// each flush.
class Registratore : public std::streambuf {
public:
    std::string testo;
    std::vector<std::size_t> flush;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            testo.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        testo.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        flush.push_back(testo.size());
        return 0;
    }
};

// Runs StampaLista on a list of the given values with std::cout captured.
Registratore stampa(const std::vector<int>& valori) {
    Registratore registratore;
    NodoLista* lista = costruisci(valori);
    const auto nodi = nodiDi(lista);
    std::streambuf* precedente = std::cout.rdbuf(&registratore);
    StampaLista(lista);
    std::cout.rdbuf(precedente);
    EXPECT_EQ(nodiDi(lista), nodi);
    libera(lista);
    return registratore;
}

TEST(StampaLista, WritesEachValueAndATabThenANewlineAndFlushes) {
    struct Caso {
        std::vector<int> valori;
        std::string atteso;
    };
    const Caso casi[] = {
        {{}, "\n"},
        {{1}, "1\t\n"},
        {{-7}, "-7\t\n"},
        {{3, 2, 1, 6, 4}, "3\t2\t1\t6\t4\t\n"},
        {{0, INT_MIN, INT_MAX}, "0\t-2147483648\t2147483647\t\n"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(::testing::PrintToString(caso.valori));
        const Registratore r = stampa(caso.valori);
        EXPECT_EQ(r.testo, caso.atteso);
        ASSERT_FALSE(r.flush.empty()) << "the line must be flushed";
        EXPECT_EQ(r.flush.back(), r.testo.size()) << "the flush must follow the newline";
    }
}

}  // namespace
