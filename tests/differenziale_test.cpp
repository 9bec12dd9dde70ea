// Long random sequences of operations, each step checked against the model
// by the interpreter. The seeds are fixed, so a failure repeats exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "interprete.h"

namespace {

TEST(Differenziale, RandomSequencesAgreeWithTheModel) {
    for (std::uint32_t seme : {1u, 2u, 3u, 5u, 8u, 13u}) {
        SCOPED_TRACE("seed " + std::to_string(seme));
        std::mt19937 generatore(seme);
        std::uniform_int_distribution<int> byte(0, 255);
        std::vector<std::uint8_t> programma(120000);
        for (std::uint8_t& b : programma) {
            b = static_cast<std::uint8_t>(byte(generatore));
        }

        const Esito esito = eseguiProgramma(programma.data(), programma.size());

        EXPECT_EQ(esito.errore, "") << "after " << esito.passi << " steps";
        EXPECT_GT(esito.passi, 20000u);
        EXPECT_GT(esito.lunghezzaMassima, 20u) << "the lists stayed too short to test positions";
    }
}

}  // namespace
