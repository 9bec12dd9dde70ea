#include "sotto_gdb.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "comando.h"
#include "operazioni.h"
#include "processi.h"
#include "segnali.h"

#ifndef LISTA_SANITIZZATA
#define LISTA_SANITIZZATA 0
#endif

namespace tracciatore {

namespace {

using comando::cercaNelPath;

// The gdb side left a line of progress on the terminal (see
// cancellaAvanzamento).
bool rigaDiAvanzamento = false;

// The files of a run, in its work folder.
struct FileCorsa {
    std::string traccia;  // the trace, one JSON record a line
    std::string esito;    // what the gdb side says of the run
    std::string config;   // what it is to do
    std::string diario;   // gdb's own messages
    std::string uscita;   // the program's output, as recorded
};

FileCorsa fileCorsa(const Lavoro& lavoro) {
    return {lavoro.cartella + "/traccia.jsonl", lavoro.cartella + "/esito.json",
            lavoro.cartella + "/config.json", lavoro.cartella + "/gdb.log",
            lavoro.cartella + "/uscita"};
}

std::string leggiFile(const std::string& nome) {
    std::ifstream file(nome, std::ios::binary);
    std::ostringstream testo;
    testo << file.rdbuf();
    return testo.str();
}

bool scriviFile(const std::string& nome, const std::string& testo, std::string& messaggio) {
    std::ofstream file(nome, std::ios::binary | std::ios::trunc);
    if (file) {
        file << testo;
        file.close();
    }
    if (!file) {
        messaggio = "cannot write " + nome + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// What the gdb side is to do.
nlohmann::json configurazione(const Opzioni& opzioni, const Percorsi& percorsi,
                              const Programma& programma, const FileCorsa& file) {
    nlohmann::json config;
    config["programma"] = programma.percorso;
    config["argomenti"] = programma.argomenti;
    config["nome"] = opzioni.modo == Modo::programma ? opzioni.dopo[0] : opzioni.prima[0];
    config["sorgenti"] = nlohmann::json::array();
    if (opzioni.modo == Modo::sorgenti) {
        for (const std::string& s : opzioni.prima) {
            config["sorgenti"].push_back({{"file", s}, {"percorso", s}});
        }
    }
    config["scopri"] = opzioni.modo == Modo::programma;
    if (opzioni.modo == Modo::script) {
        config["script"] = {{"file", opzioni.prima[0]}, {"percorso", opzioni.prima[0]}};
    } else {
        config["script"] = nullptr;
    }
    config["libreria_testo"] = percorsi.listaCpp;
    config["funzioni_libreria"] = nlohmann::json::array();
    for (const operazioni::Voce& voce : operazioni::voci) {
        config["funzioni_libreria"].push_back(std::string(voce.nome));
    }
    config["solo_libreria"] = opzioni.soloLibreria || opzioni.modo == Modo::script;
    config["max_passi"] = opzioni.maxPassi;
    config["timeout"] = opzioni.secondi;
    config["traccia"] = file.traccia;
    config["esito"] = file.esito;
    config["uscita_programma"] = file.uscita;
    // With --json - the standard output is the trace's: the program's own
    // output is only recorded.
    config["fd_uscita"] = opzioni.jsonSuStdout ? nlohmann::json(nullptr) : nlohmann::json(3);
    config["fd_errori"] = 4;
    // On a terminal, a line that counts the steps while the program runs, and
    // then says what comes next; null elsewhere.
    if (isatty(STDERR_FILENO) != 0) {
        const bool disegna =
            !opzioni.jsonSuStdout && (!opzioni.filePagina.empty() || !opzioni.cartellaSvg.empty());
        config["avanzamento"] = !disegna                     ? ""
                                : opzioni.filePagina.empty() ? "drawing the pictures"
                                                             : "drawing the page";
    } else {
        config["avanzamento"] = nullptr;
    }
    // The program's output unbuffered, so that each write is seen at its
    // step; the shell hands its output over in blocks of its own, and a
    // sanitized one must load its sanitizer first.
    const std::string stdbuf =
        opzioni.modo == Modo::script ? std::string() : cercaNelPath("stdbuf");
    config["stdbuf"] = stdbuf.empty() ? nlohmann::json(nullptr) : nlohmann::json(stdbuf);
    config["ambiente"] = nlohmann::json::object();
    // The speed benchmark's floor (bench/traccia_velocita.py).
    config["pavimento"] = std::getenv("LISTA_TRACCIA_PAVIMENTO") != nullptr;
    if (opzioni.modo == Modo::script && LISTA_SANITIZZATA) {
        // The shell of a sanitized build: no leak check under the debugger.
        config["ambiente"]["ASAN_OPTIONS"] = "detect_leaks=0";
    }
    return config;
}

// Runs gdb in batch on the configuration; fine says how it ended.
// Returns continua, 128 + N when signal N reached the tracer, or 2.
int eseguiGdb(const Opzioni& opzioni, const Percorsi& percorsi, const Programma& programma,
              const std::string& gdb, const FileCorsa& file, comando::Fine& fine) {
    // gdb: its own messages into the log; descriptor 3 is where the program's
    // output is passed through, 4 where its errors go.
    std::fflush(stdout);
    const int diario = open(file.diario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (diario < 0) {
        return errore("cannot write " + file.diario + ": " + std::strerror(errno));
    }
    comando::Figlio sottoGdb = figlioDelTracciatore();
    sottoGdb.argomenti = {
        gdb,      "-nx",
        "-batch", "-q",
        "-iex",   "set debuginfod enabled off",
        "-ex",    "python LISTA_TRACCIA_CONFIG = " + nlohmann::json(file.config).dump(),
        "-x",     percorsi.python};
    sottoGdb.redirezioni = {
        {4, STDERR_FILENO, ""}, {STDOUT_FILENO, diario, ""}, {STDERR_FILENO, diario, ""}};
    if (!opzioni.jsonSuStdout) {
        sottoGdb.redirezioni.insert(sottoGdb.redirezioni.begin(), {3, STDOUT_FILENO, ""});
    }
    // The program's arguments reach it through the environment, byte for
    // byte: the gdb side has the shell that starts the program expand
    // "$LISTA_TRACCIA_ARG_1"..., which no quoting of a command line could
    // carry when they hold newlines.
    for (std::size_t i = 0; i < programma.argomenti.size(); ++i) {
        sottoGdb.ambiente.push_back("LISTA_TRACCIA_ARG_" + std::to_string(i + 1) + "=" +
                                    programma.argomenti[i]);
    }
    sottoGdb.secondi = opzioni.secondi + 60;
    const comando::EsitoFiglio esito = comando::eseguiFiglio(sottoGdb);
    close(diario);
    fine = esito.fine;
    return fine == comando::Fine::interrotto ? esito.stato : continua;
}

// Reads what the gdb side said of the run into stato, the program's status;
// returns continua, or 2 after saying why there is no trace.
int leggiEsito(const Programma& programma, const FileCorsa& file, comando::Fine fine, int& stato) {
    nlohmann::json esito;
    {
        std::ifstream letto(file.esito);
        esito = nlohmann::json::parse(letto, nullptr, false);
    }
    const std::string diarioGdb = leggiFile(file.diario);
    if (esito.is_discarded() || !esito.is_object()) {
        if (diarioGdb.find("Python scripting is not supported") != std::string::npos) {
            return errore("this gdb has no Python support, which ListaTraccia needs");
        }
        std::fprintf(stderr, "%s", diarioGdb.c_str());
        return errore(fine == comando::Fine::scaduto ? "gdb did not end in time"
                                                     : "gdb ended without a trace");
    }
    if (esito.contains("errore")) {
        const std::string testo = esito["errore"].get<std::string>();
        if (testo.find("ptrace") != std::string::npos ||
            testo.find("Operation not permitted") != std::string::npos ||
            diarioGdb.find("ptrace: Operation not permitted") != std::string::npos) {
            return errore("gdb may not trace programs here (ptrace: " + testo +
                          "); in a container, run it with --cap-add=SYS_PTRACE, or set "
                          "kernel.yama.ptrace_scope to 0 or 1");
        }
        std::fprintf(stderr, "%s", diarioGdb.c_str());
        return errore("gdb could not trace " + programma.percorso + ": " + testo);
    }
    if (esito.contains("avvisi")) {
        for (const auto& avviso : esito["avvisi"]) {
            std::fprintf(stderr, "ListaTraccia: warning: the gdb side failed in a callback:\n%s",
                         avviso.get<std::string>().c_str());
        }
    }
    stato = esito.value("stato", 2);
    rigaDiAvanzamento = esito.value("avanzamento", false);
    return continua;
}

}  // namespace

void cancellaAvanzamento() {
    if (rigaDiAvanzamento) {
        std::fputs("\r\033[K", stderr);
        rigaDiAvanzamento = false;
    }
}

std::string trovaGdb() {
    const char* gdbScelto = std::getenv("LISTA_GDB");
    return cercaNelPath(gdbScelto != nullptr ? gdbScelto : "gdb");
}

int tracciaSottoGdb(const Opzioni& opzioni, const Percorsi& percorsi, const Lavoro& lavoro,
                    const Programma& programma, const std::string& gdb, std::string& fileTraccia,
                    int& stato) {
    const FileCorsa file = fileCorsa(lavoro);
    std::string messaggio;
    if (!scriviFile(file.config, configurazione(opzioni, percorsi, programma, file).dump(),
                    messaggio)) {
        return errore(messaggio);
    }
    comando::Fine fine = comando::Fine::finito;
    const int corsa = eseguiGdb(opzioni, percorsi, programma, gdb, file, fine);
    if (corsa != continua) {
        return corsa;
    }
    fileTraccia = file.traccia;
    return leggiEsito(programma, file, fine, stato);
}

}  // namespace tracciatore
