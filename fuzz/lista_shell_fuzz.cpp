// libFuzzer entry point for ListaShell: the fuzzer's bytes are a script, run
// by the shell's own loop on a real list, as `ListaShell -q` would run a file.
// Every other input also records the steps and writes the page (to
// /dev/null), with few nodes drawn, so that the snapshots, the drawing and the
// escaping of the script's text run too. Any crash, sanitizer report or leak
// is a finding; so is a status other than 0 (ran to the end) or 1 (stopped at
// a bad line).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "leggi.h"
#include "registra.h"
#include "shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t dimensione) {
    const std::string_view testo(reinterpret_cast<const char*>(dati), dimensione);
    static std::FILE* const scarico = std::fopen("/dev/null", "w");
    if (scarico == nullptr) {
        std::abort();
    }
    Lettore lettore;
    apriLettoreTesto(lettore, testo);
    OpzioniShell opzioni;
    opzioni.silenzioso = dimensione % 2 == 0;
    opzioni.nome = "fuzz";
    Registro registro;
    if (dimensione % 2 == 1) {
        OpzioniRegistro disegno;
        disegno.filePagina = "/dev/null";
        disegno.maxNodi = 4;
        std::string errore;
        if (!apriRegistro(registro, disegno, errore)) {
            std::fprintf(stderr, "%s\n", errore.c_str());
            std::abort();
        }
    }
    int stato = eseguiShell(lettore, opzioni, registro, scarico, scarico);
    std::string errore;
    if (registroAttivo(registro) && !chiudiRegistro(registro, errore)) {
        std::fprintf(stderr, "%s\n", errore.c_str());
        stato = -1;
    }
    chiudiLettore(lettore);
    if (stato != 0 && stato != 1) {
        std::fprintf(stderr, "ListaShell's loop returned %d\n", stato);
        std::abort();
    }
    return 0;
}
