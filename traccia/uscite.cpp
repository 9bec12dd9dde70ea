#include "uscite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "leggi_traccia.h"
#include "misura_traccia.h"
#include "segnali.h"
#include "traccia.h"
#include "traccia_pagina.h"

namespace tracciatore {

namespace {

namespace fs = std::filesystem;

bool apriUscita(Uscita& uscita, std::size_t posto, const std::string& opzione,
                const std::string& nome, std::string& messaggio) {
    std::string motivo;
    uscita.posto = posto;
    if (!apriFileNuovo(uscita.file, nome, motivo)) {
        messaggio = opzione + " " + nome + ": " + motivo;
        return false;
    }
    uscita.aperta = true;
    Temporaneo& t = temporanei[posto];
    if (!uscita.file.diretto && uscita.file.temporaneo.size() < sizeof t.nome) {
        t.cartella = fcntl(uscita.file.cartella, F_DUPFD_CLOEXEC, 0);
        std::memcpy(t.nome, uscita.file.temporaneo.c_str(), uscita.file.temporaneo.size() + 1);
        temporaneoAttivo[posto] = t.cartella >= 0 ? 1 : 0;
    }
    return true;
}

// Reads da to its end a piece at a time, handing each to scrivi; false when
// scrivi returned false or da could not be read.
template <typename Scrivi>
bool aPezzi(std::istream& da, Scrivi scrivi) {
    std::string pezzo(std::size_t{1} << 20, '\0');
    while (da) {
        da.read(&pezzo[0], static_cast<std::streamsize>(pezzo.size()));
        const auto letti = static_cast<std::size_t>(da.gcount());
        if (letti > 0 && !scrivi(std::string_view(pezzo.data(), letti))) {
            return false;
        }
    }
    return da.eof();
}

// Renames an output into place once it is written whole (scritto), or
// removes it; messaggio says why it failed (motivo, if it was not written).
bool chiudiUscita(Uscita& uscita, const std::string& nome, bool scritto, std::string motivo,
                  std::string& messaggio) {
    const bool concluso = scritto && concludiFileNuovo(uscita.file, motivo);
    if (!scritto) {
        abbandonaFileNuovo(uscita.file);
    }
    uscita.aperta = false;
    uscita.dimentica();
    if (!concluso) {
        messaggio = "cannot write " + nome + ": " + motivo;
    }
    return concluso;
}

bool concludiUscita(Uscita& uscita, const std::string& nome, std::string_view testo,
                    std::string& messaggio) {
    std::string motivo;
    const bool scritto = scriviFileNuovo(uscita.file, testo, motivo);
    return chiudiUscita(uscita, nome, scritto, motivo, messaggio);
}

// The same, with what da holds to its end, copied a piece at a time.
bool concludiUscita(Uscita& uscita, const std::string& nome, std::istream& da,
                    std::string& messaggio) {
    std::string motivo = "cannot read the trace";
    const bool scritto = aPezzi(
        da, [&](std::string_view pezzo) { return scriviFileNuovo(uscita.file, pezzo, motivo); });
    return chiudiUscita(uscita, nome, scritto, motivo, messaggio);
}

// Whether two opened outputs would be written over the same file: the same
// name in the same folder, once the user's own links are followed (as
// apriFileNuovo follows them). A device or FIFO, written as it is, is never
// the same file as another output.
bool stessoFile(const FileNuovo& a, const FileNuovo& b) {
    struct stat ca {};
    struct stat cb {};
    return !a.diretto && !b.diretto && a.nome == b.nome && fstat(a.cartella, &ca) == 0 &&
           fstat(b.cartella, &cb) == 0 && ca.st_dev == cb.st_dev && ca.st_ino == cb.st_ino;
}

// Whether an opened output would replace the regular file that the standard
// output writes into (a shell's > to it).
bool eLoStandardOutput(const FileNuovo& file) {
    struct stat esce {};
    struct stat sua {};
    return !file.diretto && fstat(STDOUT_FILENO, &esce) == 0 && S_ISREG(esce.st_mode) &&
           fstatat(file.cartella, file.nome.c_str(), &sua, 0) == 0 && sua.st_dev == esce.st_dev &&
           sua.st_ino == esce.st_ino;
}

// Writes all of testo on the standard output.
bool scriviStandardOutput(std::string_view testo, std::string& messaggio) {
    while (!testo.empty()) {
        const ssize_t scritti = write(STDOUT_FILENO, testo.data(), testo.size());
        if (scritti < 0 && errno == EINTR) {
            continue;
        }
        if (scritti <= 0) {
            messaggio = std::string("cannot write the trace on the standard output: ") +
                        std::strerror(scritti < 0 ? errno : EIO);
            return false;
        }
        testo.remove_prefix(static_cast<std::size_t>(scritti));
    }
    return true;
}

// Draws the trace that ingresso reads (a file, read twice) as it reads it,
// a line at a time, never holding it whole: a first quick reading measures
// every step, for the sizes that all its pictures share; the second checks
// and draws each step, into the --svg folder (made or emptied at the first
// picture, each picture written with the signals held back) and into
// pagina.
bool disegnaDalFile(std::istream& ingresso, const Opzioni& opzioni, CartellaSvg& svg,
                    std::ostream& pagina, std::string& messaggio) {
    Traccia traccia;
    std::string motivo;
    MisureTraccia misure;
    if (!misuraTraccia(ingresso, misure, motivo, "trace")) {
        messaggio = "the trace is malformed: " + motivo;
        return false;
    }
    ingresso.clear();
    ingresso.seekg(0);
    const bool conPagina = !opzioni.filePagina.empty();
    const bool conSvg = !opzioni.cartellaSvg.empty();
    PaginaTraccia datiPagina;
    DisegnoTraccia disegno;
    std::size_t passi = 0;
    const auto inizia = [&] {
        if (conPagina) {
            iniziaPagina(datiPagina, traccia, misure, opzioni.maxNodi, opzioni.conLibreria);
        }
        iniziaDisegno(disegno, traccia, misure, opzioni.maxNodi, true);
    };
    const bool letta = leggiTracciaAPassi(
        ingresso, traccia,
        [&](PassoTraccia& passo) {
            if (segnaleRicevuto != 0) {
                messaggio = "interrupted";
            }
            if (!messaggio.empty()) {
                return;
            }
            if (passi == 0) {
                inizia();
                if (conSvg && !preparaCartellaSvg(svg, opzioni.cartellaSvg, messaggio)) {
                    return;
                }
            }
            if (conSvg) {
                PassoTraccia copia = conPagina ? passo : PassoTraccia{};
                const PassoDisegnato disegnato =
                    disegnaPassoSeguente(disegno, conPagina ? copia : passo);
                const SegnaliSospesi sospesi;
                if (!scriviFileIntero(svg.cartella, nomeImmagine(passi), disegnato.svg, motivo)) {
                    messaggio = "cannot write " +
                                (fs::path(opzioni.cartellaSvg) / nomeImmagine(passi)).string() +
                                ": " + motivo;
                    return;
                }
            }
            if (conPagina) {
                aggiungiPassoPagina(datiPagina, passo);
            }
            ++passi;
        },
        motivo, "trace", true);
    if (!messaggio.empty()) {
        return false;
    }
    if (!letta) {
        messaggio = "the trace is malformed: " + motivo;
        return false;
    }
    if (passi == 0) {
        inizia();
    }
    if (conPagina) {
        concludiPagina(pagina, datiPagina, traccia);
    }
    return true;
}

}  // namespace

void Uscita::chiudi() {
    if (aperta) {
        abbandonaFileNuovo(file);
        aperta = false;
    }
    dimentica();
}

void Uscita::dimentica() {
    if (temporaneoAttivo[posto] != 0) {
        temporaneoAttivo[posto] = 0;
        close(temporanei[posto].cartella);
        temporanei[posto].cartella = -1;
    }
}

int apriUscite(const Opzioni& opzioni, Uscite& uscite) {
    std::string messaggio;
    Uscita& uscitaJson = uscite.json;
    Uscita& uscitaPagina = uscite.pagina;
    if (!opzioni.fileJson.empty() && !opzioni.jsonSuStdout &&
        !apriUscita(uscitaJson, 0, "--json", opzioni.fileJson, messaggio)) {
        return errore(messaggio);
    }
    if (!opzioni.filePagina.empty() &&
        !apriUscita(uscitaPagina, 1, "--html", opzioni.filePagina, messaggio)) {
        return errore(messaggio);
    }
    // Two outputs into one file would leave only the last one written.
    if (uscitaJson.aperta && uscitaPagina.aperta &&
        stessoFile(uscitaJson.file, uscitaPagina.file)) {
        return errore("--json " + opzioni.fileJson + " and --html " + opzioni.filePagina +
                      " are the same file; give each its own");
    }
    if (opzioni.jsonSuStdout && uscitaPagina.aperta && eLoStandardOutput(uscitaPagina.file)) {
        return errore("--json - writes the trace on the standard output, which is --html " +
                      opzioni.filePagina + "; give each its own file");
    }
    // The output that the last line may name: a file, not a device.
    uscite.dove = uscitaPagina.aperta && !uscitaPagina.file.diretto ? opzioni.filePagina
                  : !opzioni.cartellaSvg.empty()                    ? opzioni.cartellaSvg
                  : uscitaJson.aperta && !uscitaJson.file.diretto   ? opzioni.fileJson
                                                                    : std::string();
    if (!opzioni.cartellaSvg.empty() &&
        !controllaCartellaSvg(uscite.svg.svg, opzioni.cartellaSvg, -1, messaggio)) {
        return errore(messaggio);
    }
    return continua;
}

int scriviUscite(const Opzioni& opzioni, Uscite& uscite, std::istream& traccia,
                 std::istream& disegno) {
    std::string messaggio;
    if (opzioni.jsonSuStdout) {
        // A reader that has gone is an error to report, not a signal.
        signal(SIGPIPE, SIG_IGN);
        if (!aPezzi(traccia, [&](std::string_view pezzo) {
                return scriviStandardOutput(pezzo, messaggio);
            })) {
            return errore(messaggio);
        }
    } else if (!opzioni.fileJson.empty() &&
               !concludiUscita(uscite.json, opzioni.fileJson, traccia, messaggio)) {
        return errore(messaggio);
    }
    // The pictures and the page, drawn from the trace a line at a time: the
    // page is kept in memory (its pictures compressed) until it is written
    // whole, each --svg picture written as it is drawn.
    if (!opzioni.filePagina.empty() || !opzioni.cartellaSvg.empty()) {
        std::ostringstream pagina;
        if (!disegnaDalFile(disegno, opzioni, uscite.svg.svg, pagina, messaggio)) {
            return errore(messaggio);
        }
        if (!opzioni.filePagina.empty() &&
            !concludiUscita(uscite.pagina, opzioni.filePagina, pagina.str(), messaggio)) {
            return errore(messaggio);
        }
    }
    return continua;
}

}  // namespace tracciatore
