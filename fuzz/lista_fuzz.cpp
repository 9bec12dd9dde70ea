// libFuzzer entry point: the fuzzer's bytes are a sequence of list
// operations, run by the same interpreter as the randomised tests, which
// checks every step against the reference model. Any disagreement aborts,
// so that the fuzzer records the input that caused it.
#include <cstdio>
#include <cstdlib>

#include "interprete.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t dimensione) {
    const Esito esito = eseguiProgramma(dati, dimensione);
    if (!esito.errore.empty()) {
        std::fprintf(stderr, "step %zu: %s\n", esito.passi, esito.errore.c_str());
        std::abort();
    }
    return 0;
}
