/*
 * Records a run step by step as SVG files in a folder, as one HTML page, or both. apriRegistro
 * comes first: it stores the options that the other functions consult and tries the outputs.
 * registraRiga and registraPasso then gather script lines and steps until the step limit sets
 * fermato, after which both ignore what they are given. Each SVG is written at its step, but the
 * page only in chiudiRegistro, which also reports the first write error, held until then in
 * erroreScrittura.
 */
#include "registra.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "disegna.h"

namespace {

namespace fs = std::filesystem;

// Padding to four digits keeps the names in step order when sorted: 7 gives step-0007.svg, while
// 12345 keeps its five digits. eImmagine must accept every name made here, or old pictures would
// stay in the folder.
std::string nomeFileSvg(const std::string& cartella, std::size_t passo) {
    std::string numero = std::to_string(passo);
    if (numero.size() < 4) {
        numero.insert(0, 4 - numero.size(), '0');
    }
    return (fs::path(cartella) / ("step-" + numero + ".svg")).string();
}

// Writes testo into the file nome, replacing it. Returns false, with a
// message in errore, when it cannot.
bool scriviFile(const std::string& nome, const std::string& testo, std::string& errore) {
    std::ofstream file(nome, std::ios::binary | std::ios::trunc);
    if (file) {
        file << testo;
        // Closing flushes the buffer, so a failure that shows only then, such as a full disk, is
        // still seen by the test below, which also catches a failed open.
        file.close();
    }
    if (!file) {
        errore = "cannot write " + nome + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Whether a file name is one of the pictures: step-NNNN.svg, four digits at
// least.
bool eImmagine(const std::string& nome) {
    // 9 is the length of "step-" plus ".svg": step-0012.svg has 13 characters, so 4 digits. The
    // min keeps the unsigned subtraction from wrapping on shorter names.
    const std::size_t cifre = nome.size() - std::min(nome.size(), std::size_t{9});
    // The length test must stay first: it keeps the offsets 5 and size - 4 within the name.
    return nome.size() >= 13 && nome.compare(0, 5, "step-") == 0 &&
           nome.compare(nome.size() - 4, 4, ".svg") == 0 &&
           std::all_of(nome.begin() + 5, nome.begin() + 5 + static_cast<std::ptrdiff_t>(cifre),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Makes sure that the folder exists, or can be made, and takes files. The
// pictures of an earlier run are removed, so that the folder holds this
// run's steps only; nothing else in it is touched.
bool preparaCartella(const std::string& cartella, std::string& errore) {
    std::error_code codice;
    if (!fs::exists(cartella, codice)) {
        // Makes one level only: a missing parent folder ends in the error below.
        if (!fs::create_directory(cartella, codice)) {
            errore = "--svg " + cartella + ": cannot make the folder: " + codice.message();
            return false;
        }
    } else if (!fs::is_directory(cartella, codice)) {
        errore = "--svg " + cartella + ": not a folder";
        return false;
    } else {
        for (const fs::directory_entry& voce : fs::directory_iterator(cartella, codice)) {
            if (eImmagine(voce.path().filename().string())) {
                fs::remove(voce.path(), codice);
            }
        }
    }
    // The first picture's file, written again by the first step.
    const std::string primo = nomeFileSvg(cartella, 0);
    std::string motivo;
    // Writing an empty file tries the folder out now, so one that refuses files stops apriRegistro
    // and not a later step.
    if (!scriviFile(primo, "", motivo)) {
        errore = "--svg " + cartella + ": " + motivo;
        return false;
    }
    return true;
}

// The list line as the page shows it: each value followed by a tab, the
// values the picture hides given as their count.
std::string rigaListaCorta(const std::vector<NodoFoto>& nodi, std::size_t maxNodi) {
    std::string riga;
    const auto [primi, nascosti] = taglio(nodi.size(), maxNodi);
    for (std::size_t i = 0; i < nodi.size(); ++i) {
        // If taglio gives 4 shown first and 3 hidden, the mark is written at i = 4, i moves to 6,
        // and the loop's own increment goes on to 7.
        if (i == primi && nascosti > 0) {
            riga += "\xE2\x80\xA6 " + std::to_string(nascosti) + " values not shown \xE2\x80\xA6\t";
            i += nascosti - 1;
            continue;
        }
        riga += std::to_string(nodi[i].valore) + "\t";
    }
    return riga;
}

}  // namespace

bool registroAttivo(const Registro& registro) {
    return !registro.opzioni.cartellaSvg.empty() || !registro.opzioni.filePagina.empty();
}

bool registraAncora(const Registro& registro) {
    return registroAttivo(registro) && !registro.fermato;
}

bool apriRegistro(Registro& registro, const OpzioniRegistro& opzioni, std::string& errore) {
    registro.opzioni = opzioni;
    // registraPasso applies the same floor of 2 to maxNodi; the two must change together.
    registro.memoria.limitePersi = std::max<std::size_t>(opzioni.maxNodi, 2);
    if (!opzioni.cartellaSvg.empty() && !preparaCartella(opzioni.cartellaSvg, errore)) {
        return false;
    }
    if (!opzioni.filePagina.empty()) {
        // Opened before the run though written only at its end, so that a bad path fails early. An
        // earlier page of that name is emptied here.
        registro.filePagina.open(opzioni.filePagina, std::ios::binary | std::ios::trunc);
        if (!registro.filePagina) {
            errore =
                "--html " + opzioni.filePagina + ": cannot write the file: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

void registraRiga(Registro& registro, const std::string& testo) {
    // Past the last recorded step the page shows no more of the script.
    if (!registro.opzioni.filePagina.empty() && !registro.fermato) {
        registro.pagina.righe.push_back(testo);
    }
}

void registraPasso(Registro& registro, const NodoLista* testa, const std::vector<NodoLista*>& perse,
                   const Passo& passo) {
    if (!registraAncora(registro)) {
        return;
    }
    // passi counts the steps already recorded, numbered from 0. With maxPassi 3, steps 0 to 3 are
    // recorded and the fifth call sets fermato.
    if (registro.passi > registro.opzioni.maxPassi) {
        registro.fermato = true;
        registro.rigaFermata = passo.riga;
        return;
    }
    const std::size_t maxNodi = std::max<std::size_t>(registro.opzioni.maxNodi, 2);
    const Fotografia foto = fotografa(registro.memoria, testa, perse, passo.letto);
    Didascalia didascalia{registro.passi, passo.riga,      passo.comando, passo.risultato,
                          passo.nota,     passo.conValore, passo.valore,  false};
    // A value counts as changed only against the step just before: 5 then 7 is a change, but 5, a
    // step without a value, then 7 is not. This must run before the two assignments below
    // overwrite what it compares with.
    didascalia.valoreCambiato =
        passo.conValore && registro.valoreVisto && passo.valore != registro.valorePrima;
    registro.valoreVisto = passo.conValore;
    registro.valorePrima = passo.valore;
    const std::string svg = disegnaPasso(foto, didascalia, maxNodi);
    // After one failed write no more SVG files are tried, which keeps the first message; the page
    // still receives its steps.
    if (!registro.opzioni.cartellaSvg.empty() && registro.erroreScrittura.empty()) {
        scriviFile(nomeFileSvg(registro.opzioni.cartellaSvg, registro.passi), svg,
                   registro.erroreScrittura);
    }
    if (!registro.opzioni.filePagina.empty()) {
        aggiungiPasso(registro.pagina,
                      PassoPagina{passo.riga, passo.comando, passo.risultato, passo.nota,
                                  rigaListaCorta(foto.collegati, maxNodi)},
                      svg);
    }
    // Raised last, so that the caption and the file name of a step carry the same number.
    ++registro.passi;
}

// Kept whether or not recording has stopped, so the page's data can hold an error beyond the last
// recorded step.
void registraErrore(Registro& registro, std::size_t riga, std::size_t colonna,
                    const std::string& messaggio) {
    registro.pagina.conErrore = true;
    registro.pagina.rigaErrore = riga;
    registro.pagina.colonnaErrore = colonna;
    registro.pagina.messaggioErrore = messaggio;
}

bool chiudiRegistro(Registro& registro, std::string& errore) {
    // Open only when a page was asked for. The page is written even if an SVG failed earlier.
    if (registro.filePagina.is_open()) {
        scriviPagina(registro.filePagina, registro.pagina,
                     FineRegistro{registro.rigaFermata, registro.opzioni.maxPassi});
        registro.filePagina.close();
        // Tested after close, to catch a failed flush too; an earlier SVG error keeps precedence
        // over this one.
        if (!registro.filePagina && registro.erroreScrittura.empty()) {
            registro.erroreScrittura =
                "cannot write " + registro.opzioni.filePagina + ": " + std::strerror(errno);
        }
    }
    if (!registro.erroreScrittura.empty()) {
        errore = registro.erroreScrittura;
        return false;
    }
    return true;
}
