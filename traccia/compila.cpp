#include "compila.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "comando.h"
#include "processi.h"
#include "segnali.h"

namespace tracciatore {

namespace {

using comando::cercaNelPath;

// The compiler's address space, for each of its processes: ample for any
// learner's program (cc1plus takes about 200 MB for <bits/stdc++.h> with
// -g), while an #include of /dev/zero fails at once.
constexpr rlim_t memoriaCompilatore = rlim_t{1} << 30;

// Compiles the sources into eseguibile, in the work folder, with the whole
// tracing library. Returns continua, 128 + N when signal N reached the
// tracer, or 2 after saying why the sources did not compile.
int compilaSorgenti(const Opzioni& opzioni, const Percorsi& percorsi, const Lavoro& lavoro,
                    const std::string& eseguibile) {
    // The compiler: $CXX, or the one this tree was built with, or c++.
    const char* cxx = std::getenv("CXX");
    std::string compilatore = cxx != nullptr && *cxx != '\0' ? cxx : "";
    if (compilatore.empty()) {
        compilatore = access(LISTA_CXX, X_OK) == 0 ? LISTA_CXX : "c++";
    }
    // -pipe, and TMPDIR the work folder: the compiler's temporary files
    // go where they are removed with it.
    comando::Figlio compila = figlioDelTracciatore();
    compila.argomenti = {compilatore, "-std=c++17", "-g", "-O0", "-pipe", "-I" + percorsi.include};
    // clang++ leaves out of the debugging information the members of the
    // types of libraries (std::string's) that it expects another object to
    // describe: the gdb side needs them to show a value whole.
    if (compilatore.find("clang") != std::string::npos) {
        compila.argomenti.push_back("-fstandalone-debug");
    }
    compila.argomenti.insert(compila.argomenti.end(), opzioni.prima.begin(), opzioni.prima.end());
    // The whole library, even when the sources call none of it: the
    // gdb side reads the list's types from its debugging information.
    compila.argomenti.insert(compila.argomenti.end(), {"-Wl,--whole-archive", percorsi.libreria,
                                                       "-Wl,--no-whole-archive", "-o", eseguibile});
    compila.ambiente = {"TMPDIR=" + lavoro.cartella};
    compila.secondi = opzioni.secondiCompilazione;
    // Last before exec: a sanitized tracer could allocate nothing more.
    compila.limiti = {{RLIMIT_AS, memoriaCompilatore, memoriaCompilatore}};
    const comando::EsitoFiglio esito = comando::eseguiFiglio(compila);
    const int stato = esito.stato;
    switch (esito.fine) {
        case comando::Fine::interrotto:
            return stato;
        case comando::Fine::scaduto:
            return errore("the sources did not compile in " +
                          secondiScritti(opzioni.secondiCompilazione) +
                          " s (--compile-timeout): does one include a file that never ends, "
                          "such as a FIFO?");
        case comando::Fine::nonPartito:
            return errore("cannot run the compiler " + compilatore);
        case comando::Fine::finito:
            break;
    }
    if (stato != 0) {
        return errore(stato == 127 ? "cannot run the compiler " + compilatore
                                   : "the sources did not compile (" + compilatore +
                                         " -std=c++17 -g -O0, in at most 1 GiB of memory)");
    }
    return continua;
}

}  // namespace

int preparaProgramma(const Opzioni& opzioni, const Percorsi& percorsi, const Lavoro& lavoro,
                     Programma& programma) {
    if (opzioni.modo == Modo::sorgenti) {
        // The program goes in a folder of its own, so that its name, the
        // first source's whatever it is, is never one of the run's work
        // files (uscita, errori, traccia.jsonl, ...).
        const std::string cartella = lavoro.cartella + "/programma";
        if (mkdir(cartella.c_str(), 0700) != 0) {
            return errore("cannot make a folder in " + lavoro.cartella + ": " +
                          std::strerror(errno));
        }
        programma.percorso = cartella + "/" + opzioni.nome;
        const int stato = compilaSorgenti(opzioni, percorsi, lavoro, programma.percorso);
        if (stato != continua) {
            return stato;
        }
        programma.argomenti = opzioni.dopo;
    } else if (opzioni.modo == Modo::script) {
        programma.percorso = percorsi.shell;
        programma.argomenti = {opzioni.prima[0]};
    } else {
        programma.percorso = cercaNelPath(opzioni.dopo[0]);
        if (programma.percorso.empty()) {
            return errore("cannot run '" + opzioni.dopo[0] + "': no such program");
        }
        programma.argomenti.assign(opzioni.dopo.begin() + 1, opzioni.dopo.end());
    }
    return continua;
}

}  // namespace tracciatore
