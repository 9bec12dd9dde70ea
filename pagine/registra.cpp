/*
 * Checks and opens the outputs of a recorded run, then turns each step of it into an SVG picture
 * file, a step of the HTML page, or both. The state lives in one Registro that the caller passes
 * to each call: apriRegistro first, then registraRiga and registraPasso as the script is read and
 * run, and chiudiRegistro last. A step is photographed from the real list and drawn once, and the
 * same SVG string serves both the folder and the page. Pictures reach the disk step by step, while
 * the page is gathered in memory and written at the end.
 */
#include "registra.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "disegna.h"

// Pads with zeros but never cuts: step 7 gives step-0007.svg and step 12345 gives step-12345.svg.
// eImmagine has to accept every name made here, or a later run would leave old pictures behind.
std::string nomeImmagine(std::size_t passo) {
    std::string numero = std::to_string(passo);
    if (numero.size() < 4) {
        numero.insert(0, 4 - numero.size(), '0');
    }
    return "step-" + numero + ".svg";
}

namespace {

// The joined path serves messages alone; the picture itself is written through the folder's open
// descriptor.
std::string nelSvg(const std::string& cartella, const std::string& nome) {
    return cartella + (cartella.empty() || cartella.back() == '/' ? "" : "/") + nome;
}

// Whether a file name is one of the pictures: step-NNNN.svg, four digits at
// least.
bool eImmagine(const std::string& nome) {
    // Nine is the length of "step-" plus ".svg", so step-0007.svg, 13 characters long, leaves 4
    // digits. The min keeps the unsigned subtraction from wrapping on a shorter name.
    const std::size_t cifre = nome.size() - std::min(nome.size(), std::size_t{9});
    // The length test must come first: it makes the offsets and iterators after it valid.
    return nome.size() >= 13 && nome.compare(0, 5, "step-") == 0 &&
           nome.compare(nome.size() - 4, 4, ".svg") == 0 &&
           std::all_of(nome.begin() + 5, nome.begin() + 5 + static_cast<std::ptrdiff_t>(cifre),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Whether two paths name the same folder as written, whatever their
// spelling: "passi", "./passi" and "passi/" do.
bool stessoPercorso(const std::string& a, const std::string& b) {
    // The comparison is purely textual and reads no disk, so it works for a folder that does not
    // exist yet; links are not resolved.
    const auto normale = [](const std::string& p) {
        std::string n = std::filesystem::path(p).lexically_normal().string();
        // Normalising keeps a trailing slash, so it is dropped here; the size test leaves the root
        // "/" whole.
        while (n.size() > 1 && n.back() == '/') {
            n.pop_back();
        }
        return n;
    };
    return normale(a) == normale(b);
}

// The names of the pictures an earlier run left in the folder. Refuses an
// entry under a picture's name that is neither a regular file nor a link,
// or that is the script (the open descriptor copione, -1 for none), and a
// folder that cannot be read through.
bool elencaImmagini(const Cartella& cartella, int copione, std::vector<std::string>& nomi,
                    std::string& errore) {
    struct stat script {};
    // Without a regular script file there is nothing to protect, and the identity test below is
    // skipped.
    const bool conScript = copione >= 0 && fstat(copione, &script) == 0 && S_ISREG(script.st_mode);
    // closedir also closes the descriptor that fdopendir took over, so the listing works on a
    // duplicate and cartella.fd stays open for the later calls.
    const int copia = fcntl(cartella.fd, F_DUPFD_CLOEXEC, 0);
    DIR* elenco = copia < 0 ? nullptr : fdopendir(copia);
    if (elenco == nullptr) {
        errore = std::string("cannot list the folder: ") + std::strerror(errno);
        // When fdopendir fails it has not taken the duplicate, which must be closed here. The
        // message is built first because close may change errno.
        if (copia >= 0) {
            close(copia);
        }
        return false;
    }
    // A duplicate shares its read position with the original descriptor, so the listing is put
    // back to the start in case the folder was read before.
    rewinddir(elenco);
    while (true) {
        // readdir returns null both at the end and on failure; errno tells them apart only if it
        // is cleared before each call.
        errno = 0;
        const dirent* voce = readdir(elenco);
        if (voce == nullptr) {
            break;
        }
        const std::string nome = voce->d_name;
        if (!eImmagine(nome)) {
            continue;
        }
        struct stat info {};
        // The entry itself is examined, not what it points to: a link is accepted even if it leads
        // to a folder, since removing it removes just the link.
        if (fstatat(cartella.fd, nome.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            errore = "cannot examine " + nome + ": " + std::strerror(errno);
            closedir(elenco);
            return false;
        }
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
            errore = nome + " is not a picture file (" +
                     (S_ISDIR(info.st_mode) ? "a folder" : "not a regular file") +
                     "); nothing was removed";
            closedir(elenco);
            return false;
        }
        // Device and inode together identify the file, so the script is recognised under a hard
        // link's name too.
        if (conScript && info.st_dev == script.st_dev && info.st_ino == script.st_ino) {
            errore =
                nome + " is the script itself, which the run would remove; nothing was removed";
            closedir(elenco);
            return false;
        }
        nomi.push_back(nome);
    }
    // Saved at once, because closedir may overwrite errno.
    const int causa = errno;
    closedir(elenco);
    if (causa != 0) {
        errore = std::string("cannot list the folder: ") + std::strerror(causa);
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
        if (i == primi && nascosti > 0) {
            riga += "\xE2\x80\xA6 " + std::to_string(nascosti) + " values not shown \xE2\x80\xA6\t";
            // The loop's own increment adds the last one: with primi 3 and nascosti 5, i goes from
            // 3 to 7 and then to 8, the first value shown again. The nascosti > 0 test above keeps
            // this subtraction from wrapping.
            i += nascosti - 1;
            continue;
        }
        riga += std::to_string(nodi[i].valore) + "\t";
    }
    return riga;
}

}  // namespace

bool controllaCartellaSvg(CartellaSvg& svg, const std::string& percorso, int copione,
                          std::string& errore) {
    std::string motivo;
    bool& daFare = svg.daFare;
    std::vector<std::string>& vecchie = svg.vecchie;
    daFare = false;
    if (!apriCartella(svg.cartella, percorso, true, motivo)) {
        // Only a missing folder goes on to the parent check; any other failure to open is a
        // refusal. This reads the errno that apriCartella left, so no call may come between.
        if (errno != ENOENT) {
            errore = "--svg " + percorso + ": " + motivo;
            return false;
        }
        std::string genitore;
        std::string nome;
        dividiPercorso(percorso, genitore, nome);
        Cartella sopra;
        if (!apriCartella(sopra, genitore, false, motivo)) {
            errore = "--svg " + percorso + ": cannot make the folder: " +
                     (errno == ENOENT || errno == ENOTDIR
                          ? "its parent " + genitore + " does not exist"
                          : std::string(std::strerror(errno)) + " (in " + genitore + ")");
            return false;
        }
        // The parent was opened just to prove that it can be; preparaCartellaSvg makes the folder
        // by its path.
        chiudiCartella(sopra);
        daFare = true;
        return true;
    }
    // The pictures are listed only once the folder has passed the protection check, and whichever
    // call fails leaves its reason in motivo.
    if (!cartellaProtetta(svg.cartella, motivo) ||
        !elencaImmagini(svg.cartella, copione, vecchie, motivo)) {
        errore = "--svg " + percorso + ": " + motivo;
        return false;
    }
    // A trial file, opened and then given up, shows that the folder takes new files before any old
    // picture is removed.
    FileNuovo prova;
    if (!apriFileNuovo(prova, svg.cartella, nomeImmagine(0), motivo)) {
        errore = "--svg " + percorso + ": cannot write into the folder: " + motivo;
        return false;
    }
    abbandonaFileNuovo(prova);
    return true;
}

namespace {

// Whether the page would land on a picture's name in the open --svg folder.
bool paginaTraLeImmagini(const Registro& registro) {
    // Compares the folders by device and inode, so another spelling or a link to the same folder
    // is caught. With no open folder the answer is false, which is why apriRegistro also tests
    // names for a folder still to be made.
    std::string cartella;
    std::string nome;
    dividiPercorso(registro.opzioni.filePagina, cartella, nome);
    struct stat svg {};
    struct stat sua {};
    return registro.svg.cartella.fd >= 0 && eImmagine(nome) &&
           fstat(registro.svg.cartella.fd, &svg) == 0 && stat(cartella.c_str(), &sua) == 0 &&
           svg.st_dev == sua.st_dev && svg.st_ino == sua.st_ino;
}

}  // namespace

bool preparaCartellaSvg(CartellaSvg& svg, const std::string& percorso, std::string& errore) {
    std::string motivo;
    if (svg.daFare) {
        // Writable by the user alone, whatever the umask, so that the next
        // run accepts it (see cartellaProtetta).
        if (mkdir(percorso.c_str(), 0755) != 0) {
            errore = "--svg " + percorso + ": cannot make the folder: " + std::strerror(errno);
            return false;
        }
        if (!apriCartella(svg.cartella, percorso, true, motivo)) {
            errore = "--svg " + percorso + ": " + motivo;
            return false;
        }
        svg.daFare = false;
        return true;
    }
    for (const std::string& nome : svg.vecchie) {
        // A picture that has vanished since the check is no failure, as it had to go anyway. With
        // flags 0 a folder is not removed.
        if (unlinkat(svg.cartella.fd, nome.c_str(), 0) != 0 && errno != ENOENT) {
            errore = "--svg " + percorso;
            errore.append(": cannot remove ")
                .append(nome)
                .append(": ")
                .append(std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool registroAttivo(const Registro& registro) {
    return !registro.opzioni.cartellaSvg.empty() || !registro.opzioni.filePagina.empty();
}

bool registraAncora(const Registro& registro) {
    return registroAttivo(registro) && !registro.fermato;
}

bool apriRegistro(Registro& registro, const OpzioniRegistro& opzioni, std::string& errore) {
    registro.opzioni = opzioni;
    // The same floor of 2 that registraPasso puts under maxNodi, so --max-nodes 1 counts as 2 in
    // both places.
    registro.memoria.limitePersi = std::max<std::size_t>(opzioni.maxNodi, 2);
    if (!opzioni.cartellaSvg.empty() &&
        !controllaCartellaSvg(registro.svg, opzioni.cartellaSvg, opzioni.copione, errore)) {
        chiudiCartella(registro.svg.cartella);
        return false;
    }
    // A page inside the --svg folder that is still to be made is opened once
    // the folder is there; if it cannot be, the new folder goes again.
    std::string cartellaPagina;
    std::string nomePagina;
    dividiPercorso(opzioni.filePagina, cartellaPagina, nomePagina);
    // For example --svg passi --html passi/a.html while passi is missing: the page's file cannot
    // be opened until preparaCartellaSvg has made the folder.
    const bool paginaDopo = registro.svg.daFare && !opzioni.filePagina.empty() &&
                            stessoPercorso(cartellaPagina, opzioni.cartellaSvg);
    if (!opzioni.filePagina.empty()) {
        std::string motivo;
        if (paginaTraLeImmagini(registro) || (paginaDopo && eImmagine(nomePagina))) {
            errore = "--html " + opzioni.filePagina + ": a picture's name in the --svg folder " +
                     opzioni.cartellaSvg + ", where the page would replace a picture";
            chiudiCartella(registro.svg.cartella);
            return false;
        }
        if (!paginaDopo && !apriFileNuovo(registro.filePagina, opzioni.filePagina, motivo)) {
            struct stat cartella {};
            if (stat(cartellaPagina.c_str(), &cartella) != 0) {
                motivo += " (the folder " + cartellaPagina + " does not exist)";
            }
            errore = "--html " + opzioni.filePagina + ": cannot write the file: " + motivo;
            chiudiCartella(registro.svg.cartella);
            return false;
        }
    }
    // Everything is checked and open: only now is the disk changed.
    if (!opzioni.cartellaSvg.empty() &&
        !preparaCartellaSvg(registro.svg, opzioni.cartellaSvg, errore)) {
        abbandonaFileNuovo(registro.filePagina);
        chiudiCartella(registro.svg.cartella);
        return false;
    }
    if (paginaDopo) {
        std::string motivo;
        if (!apriFileNuovo(registro.filePagina, opzioni.filePagina, motivo)) {
            errore = "--html " + opzioni.filePagina + ": cannot write the file: " + motivo;
            chiudiCartella(registro.svg.cartella);
            // rmdir removes only an empty folder, so it can undo the mkdir above but cannot take
            // any file with it.
            rmdir(opzioni.cartellaSvg.c_str());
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
    // passi counts the start as well: with maxPassi 2, steps 0, 1 and 2 are recorded and the next
    // command is refused. A run of exactly maxPassi commands never gets here, and rigaFermata
    // stays 0.
    if (registro.passi > registro.opzioni.maxPassi) {
        registro.fermato = true;
        registro.rigaFermata = passo.riga;
        return;
    }
    const std::size_t maxNodi = std::max<std::size_t>(registro.opzioni.maxNodi, 2);
    const Fotografia foto = fotografa(registro.memoria, testa, perse, passo.letto);
    Didascalia didascalia{registro.passi, passo.riga,      passo.comando, passo.risultato,
                          passo.nota,     passo.conValore, passo.valore,  false};
    // Must be worked out before the two assignments below replace the previous step's value. Going
    // from 5 to 7 counts as a change; a value that the step before did not have does not.
    didascalia.valoreCambiato =
        passo.conValore && registro.valoreVisto && passo.valore != registro.valorePrima;
    registro.valoreVisto = passo.conValore;
    registro.valorePrima = passo.valore;
    const std::string svg = disegnaPasso(foto, didascalia, maxNodi);
    // After a failed write the pictures stop, but the page still receives every step.
    if (!registro.opzioni.cartellaSvg.empty() && registro.erroreScrittura.empty()) {
        const std::string nome = nomeImmagine(registro.passi);
        std::string motivo;
        if (!scriviFileIntero(registro.svg.cartella, nome, svg, motivo)) {
            registro.erroreScrittura =
                "cannot write " + nelSvg(registro.opzioni.cartellaSvg, nome) + ": " + motivo;
        }
    }
    if (!registro.opzioni.filePagina.empty()) {
        aggiungiPasso(registro.pagina,
                      PassoPagina{passo.riga, passo.comando, passo.risultato, passo.nota,
                                  rigaListaCorta(foto.collegati, maxNodi)},
                      svg);
    }
    // Advances even when the picture could not be written, so step numbers keep matching the page.
    ++registro.passi;
}

void registraErrore(Registro& registro, std::size_t riga, std::size_t colonna,
                    const std::string& messaggio) {
    registro.pagina.conErrore = true;
    registro.pagina.rigaErrore = riga;
    registro.pagina.colonnaErrore = colonna;
    registro.pagina.messaggioErrore = messaggio;
}

bool chiudiRegistro(Registro& registro, std::string& errore) {
    if (registro.filePagina.fd >= 0) {
        // The page is built whole in memory before its file is touched. scriviPagina closes the
        // compressed stream, so it can run once per recording.
        std::ostringstream pagina;
        scriviPagina(pagina, registro.pagina,
                     FineRegistro{registro.rigaFermata, registro.opzioni.maxPassi});
        std::string motivo;
        if (!scriviFileNuovo(registro.filePagina, pagina.str(), motivo)) {
            abbandonaFileNuovo(registro.filePagina);
        } else {
            concludiFileNuovo(registro.filePagina, motivo);
        }
        // An empty motivo is the sign of success for both the writing and the concluding step,
        // whose own result is not looked at.
        if (!motivo.empty()) {
            // Reported even after a picture's failure: it is another file.
            registro.erroreScrittura =
                "cannot write " + registro.opzioni.filePagina + ": " + motivo;
            // The page's message replaces an earlier picture's, so it counts as not yet reported.
            registro.erroreDetto = false;
        }
    }
    chiudiCartella(registro.svg.cartella);
    if (!registro.erroreScrittura.empty()) {
        errore = registro.erroreScrittura;
        return false;
    }
    return true;
}
