#include "classe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "comando.h"
#include "documento.h"
#include "isolamento.h"
#include "pagina_verifica.h"
#include "scrittura.h"
#include "testo.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Which files of a submission are its sources: .cpp, .cc and .cxx, and not
// a file named just ".cpp". Narrower than comando::eSorgente, by which the
// programs take their FILE.cpp arguments; kept apart so that which files of
// a class's folder are checked stays as teachers know it.
bool eSorgente(const std::string& nome) {
    for (const char* estensione : {".cpp", ".cc", ".cxx"}) {
        const std::size_t n = std::strlen(estensione);
        if (nome.size() > n && nome.compare(nome.size() - n, n, estensione) == 0) {
            return true;
        }
    }
    return false;
}

std::string leggiFile(const std::string& nome) {
    std::ifstream file(nome, std::ios::binary);
    std::ostringstream testo;
    testo << file.rdbuf();
    return testo.str();
}

// The name of a submission's page: its own, with only safe characters.
std::string nomePagina(const std::string& consegna) {
    std::string nome;
    for (const char c : consegna) {
        const bool sicuro = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        nome.push_back(sicuro ? c : '_');
    }
    return nome + ".html";
}

// The order of the functions in the summary: lista.h's.
const char* const ordine[] = {"InitLista",
                              "InsTesta",
                              "InsCoda",
                              "InsPos",
                              "EstrTesta",
                              "EstrCoda",
                              "EstrPos",
                              "DelTesta",
                              "DelCoda",
                              "DelPos",
                              "ribaltaIterativo",
                              "ribaltaRicorsivo",
                              "esiste",
                              "eliminaElemPostoDispari",
                              "eliminaElemPostoPari"};

// What came of one submission.
struct Esito {  // NOLINT(bugprone-exception-escape): json's moves may throw only on bad_alloc
    std::string nome;    // as in DIR
    std::string pagina;  // its page's name in the pages' folder, or empty
    enum class Stato { verificata, nonCompila, nessunaFunzione, fallita } stato = Stato::fallita;
    std::string messaggio;  // for a submission not checked: what went wrong
    json risultato;         // the --json result, when verificata
};

const json* funzioneDi(const Esito& esito, const std::string& nome) {
    if (!esito.risultato.is_object() || !esito.risultato.contains("funzioni")) {
        return nullptr;
    }
    for (const json& f : esito.risultato["funzioni"]) {
        if (f.value("nome", "") == nome) {
            return &f;
        }
    }
    return nullptr;
}

std::string motivoDi(const json& funzione) {
    if (funzione.value("esito", "") != "sbagliata" || !funzione.contains("controesempio")) {
        return {};
    }
    return rigaVerdetto(funzione) + ". " + funzione["controesempio"].value("motivo", "");
}

std::string testoStato(const Esito& e) {
    switch (e.stato) {
        case Esito::Stato::verificata:
            return "checked";
        case Esito::Stato::nonCompila:
            return "does not compile";
        case Esito::Stato::nessunaFunzione:
            return "defines none of the functions";
        case Esito::Stato::fallita:
            break;
    }
    return "not checked";
}

// The first lines of a tool's messages, for a row.
std::string primeRighe(const std::string& testo, std::size_t quante) {
    std::istringstream righe(testo);
    std::string risultato;
    std::size_t n = 0;
    for (std::string riga; n < quante && std::getline(righe, riga); ++n) {
        risultato += (n == 0 ? "" : "\n") + riga;
    }
    return risultato;
}

// The line of a tool's messages that says what is wrong: the first error,
// else the first line.
std::string rigaErrore(const std::string& testo) {
    std::istringstream righe(testo);
    std::string prima;
    for (std::string riga; std::getline(righe, riga);) {
        if (riga.find("error") != std::string::npos) {
            return riga;
        }
        if (prima.empty()) {
            prima = riga;
        }
    }
    return prima;
}

// Copies a submission into its scratch folder: regular files and folders
// only, so that a link cannot make the run read what it points to.
// NOLINTNEXTLINE(misc-no-recursion): a folder's depth, which the file system bounds
bool copia(const fs::path& da, const fs::path& a, std::vector<std::string>& sorgenti,
           const fs::path& base, std::string& errore) {
    std::error_code codice;
    const fs::file_status stato = fs::symlink_status(da, codice);
    if (fs::is_regular_file(stato)) {
        fs::copy_file(da, a, codice);
        if (codice) {
            errore = "cannot copy " + da.string() + ": " + codice.message();
            return false;
        }
        if (eSorgente(a.filename().string())) {
            sorgenti.push_back(fs::relative(a, base / "consegna").string());
        }
        return true;
    }
    if (!fs::is_directory(stato)) {
        return true;
    }
    fs::create_directories(a, codice);
    std::vector<fs::path> voci;
    for (const fs::directory_entry& voce : fs::directory_iterator(da, codice)) {
        voci.push_back(voce.path());
    }
    std::sort(voci.begin(), voci.end());
    for (const fs::path& voce : voci) {
        if (voce.filename().string().rfind('.', 0) == 0) {
            continue;
        }
        if (!copia(voce, a / voce.filename(), sorgenti, base, errore)) {
            return false;
        }
    }
    return true;
}

// What a run inside the sandbox reads: this program, and the tree it finds
// its parts in (the installed prefix, or the source and build trees).
std::vector<std::string> letture() {
    std::vector<std::string> percorsi;
    std::error_code codice;
    bool installato = false;
    const fs::path se = fs::canonical("/proc/self/exe", codice);
    if (!codice) {
        percorsi.push_back(se.string());
        const fs::path prefisso =
            fs::weakly_canonical(se.parent_path() / LISTA_INST_PREFISSO, codice);
        installato = !codice && fs::exists(prefisso / "share" / "lista", codice);
        if (installato) {
            percorsi.push_back(prefisso.string());
        }
    }
    // Run from the build tree: the trees it finds its parts in.
    for (const char* albero : {LISTA_BUILD_SORGENTI, LISTA_BUILD_BINARI}) {
        if (!installato && fs::is_directory(albero, codice)) {
            percorsi.emplace_back(albero);
        }
    }
    // One bind covers what lies under another.
    std::sort(percorsi.begin(), percorsi.end());
    std::vector<std::string> restano;
    for (const std::string& p : percorsi) {
        if (restano.empty() || !(p.rfind(restano.back() + "/", 0) == 0 || p == restano.back())) {
            restano.push_back(p);
        }
    }
    return restano;
}

// True when percorso is dentro or lies inside it (both canonical).
bool sottoCartella(const fs::path& percorso, const fs::path& dentro) {
    const std::string p = percorso.string();
    const std::string d = dentro.string();
    return p == d || p.rfind(d == "/" ? d : d + "/", 0) == 0;
}

// What each sandbox must not see of what it reads: the folders of the
// teacher's run (the submissions, the pages written so far) that lie inside
// one of the trees bound read-only, as that bind shows them. A tree that lies
// inside one of them cannot be hidden: the run is refused, with its reason
// in errore.
bool daNascondere(const std::vector<std::string>& letture, const std::vector<fs::path>& private_,
                  std::vector<std::string>& nascoste, std::string& errore) {
    std::error_code codice;
    for (const fs::path& privata : private_) {
        const fs::path cp = fs::weakly_canonical(privata, codice);
        for (const std::string& lettura : letture) {
            const fs::path cl = fs::weakly_canonical(lettura, codice);
            if (sottoCartella(cl, cp)) {
                errore = privata.string() + " holds " + lettura +
                         ", which each submission's sandbox reads, so that one submission "
                         "could read another: give a folder of its own";
                return false;
            }
            if (sottoCartella(cp, cl)) {
                nascoste.push_back((fs::path(lettura) / cp.lexically_relative(cl)).string());
            }
        }
    }
    return true;
}

Esito verificaUna(const OpzioniClasse& opzioni, const std::string& nome, const fs::path& lavoro,
                  const std::string& bwrap, const std::vector<std::string>& nascoste) {
    Esito esito;
    esito.nome = nome;
    std::error_code codice;
    fs::remove_all(lavoro, codice);
    fs::create_directories(lavoro / "consegna", codice);
    std::vector<std::string> sorgenti;
    std::string errore;
    const fs::path origine = fs::path(opzioni.cartella) / nome;
    const fs::path destinazione =
        fs::is_directory(origine, codice) ? lavoro / "consegna" : lavoro / "consegna" / nome;
    if (!copia(origine, destinazione, sorgenti, lavoro, errore)) {
        esito.messaggio = errore;
        return esito;
    }
    if (sorgenti.empty()) {
        esito.stato = Esito::Stato::nessunaFunzione;
        esito.messaggio = "no C++ source (.cpp, .cc, .cxx) in it";
        return esito;
    }
    std::sort(sorgenti.begin(), sorgenti.end());
    // Run from the copy of the submission, so that its files keep their own
    // names in the verdicts.
    std::vector<std::string> comando = {fs::canonical("/proc/self/exe", codice).string(), "--json",
                                        "../esito.json", "--html", "../pagina.html"};
    comando.insert(comando.end(), opzioni.inoltro.begin(), opzioni.inoltro.end());
    comando.insert(comando.end(), sorgenti.begin(), sorgenti.end());
    const std::string cartella = lavoro.string();
    Esecuzione esecuzione;
    esecuzione.argomenti =
        bwrap.empty() ? comando
                      : comandoIsolato(bwrap, comando, cartella, (lavoro / "consegna").string(),
                                       letture(), nascoste);
    esecuzione.cartella = (lavoro / "consegna").string();
    esecuzione.uscita = (lavoro / "uscita.txt").string();
    esecuzione.errori = (lavoro / "errori.txt").string();
    esecuzione.limiti.secondi = opzioni.secondi;
    esecuzione.ambiente = ambientePulito(cartella, {"CXX", "LISTA_GDB"});
    const int stato = esegui(esecuzione);
    const std::string errori = leggiFile(esecuzione.errori);
    if (stato == 0 || stato == 1) {
        std::ifstream file(lavoro / "esito.json");
        esito.risultato = json::parse(file, nullptr, false);
        if (esito.risultato.is_object()) {
            esito.stato = Esito::Stato::verificata;
            return esito;
        }
        esito.messaggio = "the check wrote no result";
    } else if (stato == 2 && fs::exists(lavoro / "pagina.html", codice)) {
        // The page of sources that do not compile holds the messages.
        esito.stato = Esito::Stato::nonCompila;
        esito.messaggio = primeRighe(errori, 40);
    } else if (stato == 2) {
        const bool nessuna = errori.find("none of") != std::string::npos ||
                             errori.find("defines no") != std::string::npos;
        esito.stato = nessuna ? Esito::Stato::nessunaFunzione : Esito::Stato::nonCompila;
        esito.messaggio = primeRighe(errori, 40);
    } else if (stato == 124) {
        esito.messaggio = "the check did not end within its time limit";
    } else {
        esito.messaggio =
            "the check ended with status " + std::to_string(stato) + "\n" + primeRighe(errori, 20);
    }
    return esito;
}

// The page of a submission that was not checked: what went wrong.
std::string paginaErrore(const Esito& esito) {
    std::ostringstream pagina;
    scriviDocumento(
        pagina, "classe.html",
        {
            {"titolo", [&](std::ostream& o) { o << "ListaVerifica: " << perXml(esito.nome); }},
            {"intestazione", [&](std::ostream& o) { o << perXml(esito.nome); }},
            {"riepilogo", [&](std::ostream& o) { o << perXml(testoStato(esito)); }},
            {"corpo",
             [&](std::ostream& o) {
                 o << "<section aria-labelledby=\"titolo-messaggi\">\n"
                   << "<h2 id=\"titolo-messaggi\">What went wrong</h2>\n"
                   << "<pre class=\"compilatore\" tabindex=\"0\">" << perXml(esito.messaggio)
                   << "</pre>\n</section>\n";
             }},
        });
    return pagina.str();
}

std::vector<std::string> funzioniUsate(const std::vector<Esito>& esiti) {
    std::vector<std::string> nomi;
    for (const char* nome : ordine) {
        for (const Esito& e : esiti) {
            if (funzioneDi(e, nome) != nullptr) {
                nomi.emplace_back(nome);
                break;
            }
        }
    }
    return nomi;
}

std::string scriviCsv(const std::vector<Esito>& esiti, const std::string& cartellaPagine) {
    const std::vector<std::string> nomi = funzioniUsate(esiti);
    std::string csv = "submission,status,right,wrong";
    for (const std::string& nome : nomi) {
        csv += "," + campoCsv(nome) + "," + campoCsv(nome + " why");
    }
    csv += ",page,messages\r\n";
    for (const Esito& e : esiti) {
        std::size_t giuste = 0;
        std::size_t sbagliate = 0;
        std::string celle;
        for (const std::string& nome : nomi) {
            const json* f = funzioneDi(e, nome);
            std::string verdetto;
            if (f != nullptr) {
                const bool giusta = f->value("esito", "") == "giusta";
                verdetto = giusta ? "right" : "wrong";
                ++(giusta ? giuste : sbagliate);
            }
            celle += "," + campoCsv(verdetto) + "," + campoCsv(f != nullptr ? motivoDi(*f) : "");
        }
        const bool verificata = e.stato == Esito::Stato::verificata;
        csv += campoCsv(e.nome) + "," + campoCsv(testoStato(e)) + "," +
               (verificata ? std::to_string(giuste) : std::string()) + "," +
               (verificata ? std::to_string(sbagliate) : std::string()) + celle + "," +
               campoCsv(e.pagina.empty() ? std::string() : cartellaPagine + "/" + e.pagina) + "," +
               campoCsv(e.messaggio) + "\r\n";
    }
    return csv;
}

void scriviTabella(std::ostream& o, const std::vector<Esito>& esiti,
                   const std::string& cartellaPagine) {
    const std::vector<std::string> nomi = funzioniUsate(esiti);
    o << "<section id=\"tabella\" aria-labelledby=\"titolo-tabella\">\n"
      << "<h2 id=\"titolo-tabella\">Each submission, each function</h2>\n"
      << "<div class=\"scorre\" tabindex=\"0\" role=\"group\" aria-labelledby=\"titolo-tabella\">\n"
      << "<table>\n<thead><tr><th scope=\"col\">Submission</th><th scope=\"col\">Right</th>";
    for (const std::string& nome : nomi) {
        o << "<th scope=\"col\">" << perXml(nome) << "</th>";
    }
    o << "</tr></thead>\n<tbody>\n";
    for (const Esito& e : esiti) {
        const std::string pagina =
            e.pagina.empty() ? std::string() : cartellaPagine + "/" + e.pagina;
        o << "<tr><th scope=\"row\">";
        if (!pagina.empty()) {
            o << "<a href=\"" << perXml(pagina) << "\">" << perXml(e.nome) << "</a>";
        } else {
            o << perXml(e.nome);
        }
        o << "</th><td>";
        if (e.stato == Esito::Stato::verificata) {
            std::size_t giuste = 0;
            std::size_t tutte = 0;
            for (const std::string& nome : nomi) {
                const json* f = funzioneDi(e, nome);
                tutte += f != nullptr ? 1U : 0U;
                giuste += f != nullptr && f->value("esito", "") == "giusta" ? 1U : 0U;
            }
            o << giuste << " of " << tutte;
        }
        o << "</td>";
        if (e.stato != Esito::Stato::verificata) {
            o << "<td class=\"non-compila\" colspan=\"" << std::max<std::size_t>(nomi.size(), 1)
              << "\">" << perXml(testoStato(e)) << ": <code>"
              << perXml(accorcia(testoValido(rigaErrore(e.messaggio)), 160)) << "</code></td>";
        } else {
            for (const std::string& nome : nomi) {
                const json* f = funzioneDi(e, nome);
                if (f == nullptr) {
                    o << "<td>&mdash;</td>";
                } else if (f->value("esito", "") == "giusta") {
                    o << "<td class=\"giusta\">right</td>";
                } else {
                    const std::string motivo = f->contains("controesempio")
                                                   ? (*f)["controesempio"].value("motivo", "")
                                                   : std::string();
                    o << "<td class=\"sbagliata\"><a href=\""
                      << perXml(pagina + "#" + ancoraFunzione(nome))
                      << "\">wrong<span class=\"solo-lettore\">: " << perXml(e.nome) << ", "
                      << perXml(nome) << "</span></a>: " << perXml(motivo) << "</td>";
                }
            }
            if (nomi.empty()) {
                o << "<td></td>";
            }
        }
        o << "</tr>\n";
    }
    o << "</tbody>\n</table>\n</div>\n"
      << "<p>&mdash;: the submission does not define the function, and the library's "
         "was used in its place.</p>\n</section>\n";
}

bool scriviIntero(const std::string& percorso, const std::string& testo, std::string& errore) {
    FileNuovo file;
    if (!apriFileNuovo(file, percorso, errore)) {
        return false;
    }
    if (!scriviFileNuovo(file, testo, errore)) {
        abbandonaFileNuovo(file);
        return false;
    }
    return concludiFileNuovo(file, errore);
}

int fallisci(const std::string& messaggio) {
    std::fprintf(stderr, "ListaVerifica: %s\n", messaggio.c_str());
    return 2;
}

}  // namespace

std::string campoCsv(const std::string& testo) {
    const bool virgolette = testo.find_first_of(",\"\r\n") != std::string::npos ||
                            (!testo.empty() && (testo.front() == ' ' || testo.back() == ' '));
    if (!virgolette) {
        return testo;
    }
    std::string campo = "\"";
    for (const char c : testo) {
        campo += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return campo + "\"";
}

std::vector<std::string> consegneIn(const std::string& cartella) {
    std::vector<std::string> nomi;
    std::error_code codice;
    for (const fs::directory_entry& voce : fs::directory_iterator(cartella, codice)) {
        const std::string nome = voce.path().filename().string();
        const fs::file_status stato = voce.symlink_status(codice);
        if (nome.empty() || nome[0] == '.') {
            continue;
        }
        if (fs::is_directory(stato) || (fs::is_regular_file(stato) && eSorgente(nome))) {
            nomi.push_back(nome);
        }
    }
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

int eseguiClasse(const OpzioniClasse& opzioni) {
    std::error_code codice;
    if (!fs::is_directory(opzioni.cartella, codice)) {
        return fallisci("--class " + opzioni.cartella + ": not a folder");
    }
    if (opzioni.fileHtml.empty() && opzioni.fileCsv.empty()) {
        return fallisci("--class needs --html FILE or --csv FILE for its summary");
    }
    std::string bwrap = comando::cercaNelPath("bwrap");
    if (bwrap.empty() && !opzioni.senzaIsolamento) {
        return fallisci(
            "--class runs each submission inside bubblewrap, which is not installed "
            "(Debian: apt-get install bubblewrap); --no-sandbox runs them without it");
    }
    std::string motivo;
    if (!bwrap.empty() && !isolamentoFunziona(bwrap, motivo)) {
        if (!opzioni.senzaIsolamento) {
            return fallisci("bubblewrap cannot make a sandbox here: " + motivo +
                            "; --no-sandbox runs the submissions without it");
        }
        bwrap.clear();
    }
    if (bwrap.empty()) {
        std::fprintf(stderr,
                     "ListaVerifica: warning: the submissions run without a sandbox "
                     "(--no-sandbox)\n");
    }
    const std::vector<std::string> consegne = consegneIn(opzioni.cartella);
    if (consegne.empty()) {
        std::fprintf(stderr,
                     "ListaVerifica: warning: %s holds no submissions (a .cpp, .cc or .cxx "
                     "file, or a folder of sources)\n",
                     opzioni.cartella.c_str());
    }
    // The pages go into a folder named after the summary, beside it.
    std::string cartellaPagine;
    fs::path pagine;
    if (!opzioni.fileHtml.empty()) {
        const fs::path riepilogo(opzioni.fileHtml);
        cartellaPagine = riepilogo.stem().string();
        pagine = riepilogo.parent_path() / cartellaPagine;
    }
    // Another submission's files are out of a sandbox's sight: the folder of
    // submissions and that of the pages, where the trees it reads hold them.
    std::vector<std::string> nascoste;
    if (!bwrap.empty()) {
        std::vector<fs::path> private_ = {opzioni.cartella};
        if (!pagine.empty()) {
            private_.push_back(pagine);
        }
        std::string errore;
        if (!daNascondere(letture(), private_, nascoste, errore)) {
            return fallisci("--class: " + errore);
        }
    }
    // Made before any sandbox starts: a tmpfs hides it only where it is.
    if (!pagine.empty()) {
        fs::create_directories(pagine, codice);
        if (codice) {
            return fallisci("cannot make " + pagine.string() + ": " + codice.message());
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string lavoro =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ListaVerifica-classe-XXXXXX";
    if (mkdtemp(lavoro.data()) == nullptr) {
        return fallisci(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    }
    // The sandbox binds it by an absolute path ($TMPDIR may be relative).
    lavoro = fs::absolute(lavoro, codice).lexically_normal().string();
    // Ctrl-C stops the submission being checked, removes the scratch folder
    // and ends with 128 + the signal's number, writing no summary.
    prendiSegnaliIsolamento();
    std::vector<Esito> esiti;
    for (std::size_t i = 0; i < consegne.size(); ++i) {
        const fs::path qui = fs::path(lavoro) / std::to_string(i);
        Esito esito = verificaUna(opzioni, consegne[i], qui, bwrap, nascoste);
        if (segnaleIsolamento() != 0) {
            fs::remove_all(lavoro, codice);
            return 128 + segnaleIsolamento();
        }
        if (!pagine.empty()) {
            std::string testo = esito.stato == Esito::Stato::verificata
                                    ? leggiFile((qui / "pagina.html").string())
                                    : paginaErrore(esito);
            if (esito.stato == Esito::Stato::nonCompila &&
                fs::exists(qui / "pagina.html", codice)) {
                testo = leggiFile((qui / "pagina.html").string());
            }
            std::string errore;
            esito.pagina = nomePagina(consegne[i]);
            // Two names made the same by nomePagina ("a b.cpp", "a_b.cpp")
            // keep a page each.
            for (int n = 2; std::any_of(esiti.begin(), esiti.end(),
                                        [&](const Esito& e) { return e.pagina == esito.pagina; });
                 ++n) {
                esito.pagina = nomePagina(consegne[i] + "-" + std::to_string(n));
            }
            if (!scriviIntero((pagine / esito.pagina).string(), testo, errore)) {
                fs::remove_all(lavoro, codice);
                return fallisci("cannot write " + (pagine / esito.pagina).string() + ": " + errore);
            }
        }
        fs::remove_all(qui, codice);
        std::size_t giuste = 0;
        std::size_t tutte = 0;
        if (esito.risultato.is_object() && esito.risultato.contains("funzioni")) {
            for (const json& f : esito.risultato["funzioni"]) {
                ++tutte;
                giuste += f.value("esito", "") == "giusta" ? 1U : 0U;
            }
        }
        if (esito.stato == Esito::Stato::verificata) {
            std::printf("%s: %zu of %zu functions right\n", consegne[i].c_str(), giuste, tutte);
        } else {
            std::printf("%s: %s\n", consegne[i].c_str(), testoStato(esito).c_str());
        }
        std::fflush(stdout);
        esiti.push_back(std::move(esito));
    }
    fs::remove_all(lavoro, codice);
    std::string errore;
    if (!opzioni.fileCsv.empty() &&
        !scriviIntero(opzioni.fileCsv, scriviCsv(esiti, cartellaPagine), errore)) {
        return fallisci("cannot write " + opzioni.fileCsv + ": " + errore);
    }
    if (!opzioni.fileHtml.empty()) {
        std::ostringstream pagina;
        const std::string riepilogo =
            std::to_string(esiti.size()) + " submissions in " + opzioni.cartella +
            (bwrap.empty() ? ", run without a sandbox" : ", each run in a sandbox");
        scriviDocumento(
            pagina, "classe.html",
            {
                {"titolo",
                 [&](std::ostream& o) { o << "ListaVerifica: " << perXml(opzioni.cartella); }},
                {"intestazione",
                 [&](std::ostream& o) { o << "The submissions in " << perXml(opzioni.cartella); }},
                {"riepilogo", [&](std::ostream& o) { o << perXml(riepilogo); }},
                {"corpo", [&](std::ostream& o) { scriviTabella(o, esiti, cartellaPagine); }},
            });
        if (!scriviIntero(opzioni.fileHtml, pagina.str(), errore)) {
            return fallisci("cannot write " + opzioni.fileHtml + ": " + errore);
        }
    }
    return 0;
}
