#include "classe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "comando.h"
#include "documento.h"
#include "isolamento.h"
#include "operazioni.h"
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
    // The comparison is byte for byte, so Prova.CPP is not a source. The size test comes first
    // because nome.size() - n would wrap around for a name shorter than the extension.
    for (const char* estensione : {".cpp", ".cc", ".cxx"}) {
        const std::size_t n = std::strlen(estensione);
        if (nome.size() > n && nome.compare(nome.size() - n, n, estensione) == 0) {
            return true;
        }
    }
    return false;
}

// At most massimo bytes of a file that this program wrote or that only it
// can reach (a run's messages, its result).
std::string leggiFile(const std::string& nome, std::size_t massimo) {
    std::ifstream file(nome, std::ios::binary);
    std::string testo(massimo, '\0');
    file.read(testo.data(), static_cast<std::streamsize>(massimo));
    testo.resize(static_cast<std::size_t>(file.gcount()));
    return testo;
}

// The name of a submission's page: its own, with only safe characters.
std::string nomePagina(const std::string& consegna) {
    std::string nome;
    for (const char c : consegna) {
        const bool sicuro = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        nome.push_back(sicuro ? c : '_');
    }
    // A page is never a hidden file.
    if (!nome.empty() && nome[0] == '.') {
        nome[0] = '_';
    }
    return nome + ".html";
}

// What came of one submission.
struct Esito {  // NOLINT(bugprone-exception-escape): json's moves may throw only on bad_alloc
    std::string nome;    // as the summary shows it (nomeSicuro)
    std::string pagina;  // its page's name in the pages' folder, or empty
    enum class Stato {
        verificata,
        nonCompila,
        nessunaFunzione,
        collegamento,
        limite,
        fallita
    } stato = Stato::fallita;
    std::string messaggio;  // for a submission not checked: what went wrong
    json risultato;         // the verdicts, when verificata
    bool fatta = false;     // false: not reached before an interruption
};

const json* funzioneDi(const Esito& esito, const std::string& nome) {
    if (!esito.risultato.is_object() || !esito.risultato.contains("funzioni") ||
        !esito.risultato["funzioni"].is_array()) {
        return nullptr;
    }
    for (const json& f : esito.risultato["funzioni"]) {
        if (f.is_object() && f.value("nome", "") == nome) {
            return &f;
        }
    }
    return nullptr;
}

// A wrong function's verdict line and reason, then where it went wrong, as
// the run's note says it, when its trace found it.
std::string motivoDi(const json& funzione) {
    if (funzione.value("esito", "") != "sbagliata" || !funzione.contains("controesempio")) {
        return {};
    }
    std::string testo =
        rigaVerdetto(funzione) + ". " + funzione["controesempio"].value("motivo", "");
    const auto dove = funzione.find("dove");
    if (dove != funzione.end() && dove->is_object() && dove->value("file", json()).is_string() &&
        dove->value("riga", json()).is_number_unsigned() &&
        dove->value("nota", json()).is_string()) {
        testo += ". " + (*dove)["file"].get<std::string>() + ":" +
                 std::to_string((*dove)["riga"].get<std::size_t>()) +
                 ": note: " + (*dove)["nota"].get<std::string>();
    }
    return testo;
}

std::string testoStato(const Esito& e) {
    switch (e.stato) {
        case Esito::Stato::verificata:
            return "checked";
        case Esito::Stato::nonCompila:
            return "does not compile";
        case Esito::Stato::nessunaFunzione:
            return "defines none of the functions";
        case Esito::Stato::collegamento:
            return "a link, not checked";
        case Esito::Stato::limite:
        case Esito::Stato::fallita:
            break;
    }
    return "not checked";
}

// The first lines of a tool's messages, for a row: at most quante lines and
// 4 KB.
std::string primeRighe(const std::string& testo, std::size_t quante) {
    std::istringstream righe(testo);
    std::string risultato;
    std::size_t n = 0;
    for (std::string riga; n < quante && std::getline(righe, riga); ++n) {
        risultato += (n == 0 ? "" : "\n") + riga;
    }
    return accorcia(testoValido(risultato), 4000);
}

// The line of a tool's messages that says what is wrong: the first error,
// else the first line.
std::string rigaErrore(const std::string& testo) {
    // Looks for "error" anywhere in a line, in lower case. The fallback is the first line that is
    // not empty, and a text with no such line gives an empty string.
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

// --- The copy of a submission ----------------------------------------------------------

// How much of a submission is copied: enough for any class's sources.
constexpr unsigned long long copiaByte = 16ULL << 20;
constexpr std::size_t copiaFile = 1000;
constexpr int copiaProfondita = 16;

struct Copia {
    std::vector<std::string> sorgenti;  // relative to the copy's folder
    unsigned long long byte = 0;
    std::size_t file = 0;
    std::string errore;
};

// Copies the open file da into a new file nome in the folder a.
bool copiaFile_(int da, int a, const std::string& nome, Copia& copia) {
    const int fd =
        openat(a, nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        copia.errore = "cannot copy " + nome + ": " + std::strerror(errno);
        return false;
    }
    char blocco[65536];
    bool fatto = true;
    while (true) {
        const ssize_t letti = read(da, blocco, sizeof blocco);
        if (letti < 0 && errno == EINTR) {
            continue;
        }
        if (letti <= 0) {
            fatto = letti == 0;
            break;
        }
        copia.byte += static_cast<unsigned long long>(letti);
        if (copia.byte > copiaByte) {
            copia.errore = "the submission is larger than 16 MiB";
            fatto = false;
            break;
        }
        if (write(fd, blocco, static_cast<std::size_t>(letti)) != letti) {
            copia.errore = std::string("cannot copy it: ") + std::strerror(errno);
            fatto = false;
            break;
        }
    }
    close(fd);
    return fatto;
}

// Copies what the folder da holds into the folder a: regular files and
// folders only, each opened without following a link and read through the
// descriptor it was checked on, so that nothing can be swapped in between.
// Each name is nomeSicuro's. qui is the path of a within the copy.
// NOLINTNEXTLINE(misc-no-recursion): at most copiaProfondita deep
bool copiaCartella(int da, int a, const std::string& qui, int profondita, Copia& copia) {
    if (profondita > copiaProfondita) {
        copia.errore = "its folders are nested more than 16 deep";
        return false;
    }
    const int elenco = fcntl(da, F_DUPFD_CLOEXEC, 0);
    DIR* cartella = elenco < 0 ? nullptr : fdopendir(elenco);
    if (cartella == nullptr) {
        copia.errore = std::string("cannot read a folder: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> nomi;
    while (const dirent* voce = readdir(cartella)) {
        if (voce->d_name[0] != '.') {
            nomi.emplace_back(voce->d_name);
        }
    }
    closedir(cartella);
    std::sort(nomi.begin(), nomi.end());
    for (const std::string& nome : nomi) {
        if (++copia.file > copiaFile) {
            copia.errore = "the submission holds more than 1000 files";
            return false;
        }
        const int fd = openat(da, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;  // a link, or what cannot be read
        }
        struct stat info {};
        const std::string sicuro = nomeSicuro(nome);
        const std::string relativo =
            qui.empty() ? sicuro : std::string(qui).append("/").append(sicuro);
        bool fatto = true;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            fatto = copiaFile_(fd, a, sicuro, copia);
            if (fatto && eSorgente(sicuro)) {
                copia.sorgenti.push_back(relativo);
            }
        } else if (S_ISDIR(info.st_mode)) {
            int dentro = -1;
            if (mkdirat(a, sicuro.c_str(), 0755) == 0) {
                dentro = openat(a, sicuro.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            fatto = dentro >= 0 && copiaCartella(fd, dentro, relativo, profondita + 1, copia);
            if (dentro < 0 && copia.errore.empty()) {
                copia.errore = "cannot copy " + relativo + ": " + std::strerror(errno);
            }
            if (dentro >= 0) {
                close(dentro);
            }
        }
        close(fd);
        if (!fatto) {
            return false;
        }
    }
    return true;
}

// Copies the submission nome of the folder classe (open) into the folder
// a: a file as itself, a folder's content.
bool copiaConsegna(int classe, const std::string& nome, const std::string& a, Copia& copia) {
    const int fd = openat(classe, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        copia.errore = "cannot open it: " + std::string(std::strerror(errno));
        return false;
    }
    const int dove = open(a.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    bool fatto = false;
    if (dove < 0 || fstat(fd, &info) != 0) {
        copia.errore = "cannot copy it: " + std::string(std::strerror(errno));
    } else if (S_ISREG(info.st_mode)) {
        const std::string sicuro = nomeSicuro(nome);
        fatto = copiaFile_(fd, dove, sicuro, copia);
        copia.sorgenti.push_back(sicuro);
    } else if (S_ISDIR(info.st_mode)) {
        fatto = copiaCartella(fd, dove, "", 0, copia);
    } else {
        copia.errore = "neither a file nor a folder";
    }
    if (dove >= 0) {
        close(dove);
    }
    close(fd);
    return fatto;
}

// --- The sandbox ---------------------------------------------------------------------

// What a run inside the sandbox reads: this program, and the tree it finds
// its parts in (the installed prefix, or the source and build trees).
std::vector<std::string> letture() {
    std::vector<std::string> percorsi;
    std::error_code codice;
    bool installato = false;
    const fs::path se = comando::eseguibileProprio();
    if (!se.empty()) {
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
    // A plain prefix test would put /home/ab inside /home/a, so a "/" is added to the folder
    // first. The root already ends in one: adding another would give "//", which no canonical path
    // starts with.
    const std::string p = percorso.string();
    const std::string d = dentro.string();
    return p == d || p.rfind(d == "/" ? d : d + "/", 0) == 0;
}

// What each sandbox must not see of what it reads: the folders and files of
// the teacher's run (the submissions, the pages and summaries written before)
// that lie inside one of the trees bound read-only, as that bind shows them.
// A tree that lies inside one of them cannot be hidden: the run is refused,
// with its reason in errore.
bool daNascondere(const std::vector<std::string>& letture, const std::vector<fs::path>& private_,
                  std::vector<std::string>& nascoste, std::string& errore) {
    std::error_code codice;
    for (const fs::path& privata : private_) {
        // weakly_canonical is used because the pages' folder may not exist yet: eseguiClasse calls
        // this before creating it.
        const fs::path cp = fs::weakly_canonical(privata, codice);
        for (const std::string& lettura : letture) {
            const fs::path cl = fs::weakly_canonical(lettura, codice);
            // This test must stay ahead of the next one. When the two folders are the same, both
            // tests hold, and the run has to be refused, as hiding the folder would also hide what
            // the sandbox needs to read.
            if (sottoCartella(cl, cp)) {
                errore = privata.string() + " holds " + lettura +
                         ", which each submission's sandbox reads, so that one submission "
                         "could read another: give a folder of its own";
                return false;
            }
            // The hidden path is built on lettura as it is spelled in the bind, not on its
            // canonical form. With lettura /opt/lista and a private folder
            // /opt/lista/prove/classe, it is /opt/lista/prove/classe. A private folder outside
            // every tree adds nothing, as no bind shows it.
            if (sottoCartella(cp, cl)) {
                nascoste.push_back((fs::path(lettura) / cp.lexically_relative(cl)).string());
            }
        }
    }
    return true;
}

// --- One submission's run ------------------------------------------------------------

// A run being watched: its bwrap's pid while it runs, and the bound it
// passed, if any.
struct Sorvegliata {
    std::atomic<pid_t> pid{0};
    std::string tmp;  // without the sandbox: its TMPDIR, whose content is counted
    std::mutex blocco;
    std::string superato;  // the row's words for the bound passed
};

// What every run shares.
struct Contesto {
    const OpzioniClasse* opzioni = nullptr;
    int classe = -1;  // DIR, open
    std::string bwrap;
    std::vector<std::string> letture;
    std::vector<std::string> nascoste;
    std::string eseguibile;
    bool tmpLimitato = false;  // the sandbox's /tmp is a tmpfs of bounded size
};

// The verdicts of a run, checked: an object whose "funzioni" are lista.h's,
// each right or wrong.
bool risultatoValido(const json& r) {
    if (!r.is_object() || !r.contains("funzioni") || !r["funzioni"].is_array()) {
        return false;
    }
    for (const json& f : r["funzioni"]) {
        if (!f.is_object() || !f.contains("nome") || !f["nome"].is_string() ||
            operazioni::voceDi(f["nome"].get<std::string>()) == nullptr ||
            (f.value("esito", "") != "giusta" && f.value("esito", "") != "sbagliata")) {
            return false;
        }
    }
    return true;
}

// Checks the submission nome in the scratch folder lavoro (made here): the
// verdicts in esito, and the page of the check in pagina.
Esito verificaUna(const Contesto& contesto, const std::string& nome, const fs::path& lavoro,
                  Sorvegliata& sorvegliata, std::string& pagina) {
    const OpzioniClasse& opzioni = *contesto.opzioni;
    Esito esito;
    esito.nome = nomeSicuro(nome);
    std::error_code codice;
    fs::remove_all(lavoro, codice);
    fs::create_directories(lavoro / "consegna", codice);
    fs::create_directories(lavoro / "tmp", codice);
    Copia copia;
    if (!copiaConsegna(contesto.classe, nome, (lavoro / "consegna").string(), copia)) {
        esito.messaggio = copia.errore;
        return esito;
    }
    if (copia.sorgenti.empty()) {
        esito.stato = Esito::Stato::nessunaFunzione;
        esito.messaggio = "no C++ source (.cpp, .cc, .cxx) in it";
        return esito;
    }
    std::sort(copia.sorgenti.begin(), copia.sorgenti.end());
    // Run from the copy of the submission, so that its files keep their own
    // names in the verdicts; the names after "--", so that none is taken
    // for an option. The verdicts come back through descriptor 3, a file
    // outside the sandbox that only this program and that run hold.
    std::vector<std::string> comando = {contesto.eseguibile, "--result-fd", "3"};
    comando.insert(comando.end(), opzioni.inoltro.begin(), opzioni.inoltro.end());
    comando.emplace_back("--");
    comando.insert(comando.end(), copia.sorgenti.begin(), copia.sorgenti.end());
    const std::string consegna = (lavoro / "consegna").string();
    const bool isolata = !contesto.bwrap.empty();
    const std::string fileEsito = (lavoro / "esito.json").string();
    const int descrittore =
        open(fileEsito.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descrittore < 0) {
        esito.messaggio = "cannot make a file for the result: " + std::string(std::strerror(errno));
        return esito;
    }
    // bwrap tells through this pipe which process is the sandbox's init.
    int informazioni[2] = {-1, -1};
    if (isolata && pipe2(informazioni, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(descrittore);
        esito.messaggio =
            "cannot make a pipe for the sandbox: " + std::string(std::strerror(errno));
        return esito;
    }
    Esecuzione esecuzione;
    esecuzione.argomenti =
        isolata ? comandoIsolato(contesto.bwrap, comando, consegna, consegna, contesto.letture,
                                 contesto.nascoste,
                                 contesto.tmpLimitato ? opzioni.limiti.tmpByte : 0, 4)
                : comando;
    esecuzione.informazioni = informazioni[1];
    esecuzione.cartella = consegna;
    esecuzione.uscita = (lavoro / "uscita.txt").string();
    esecuzione.errori = (lavoro / "errori.txt").string();
    esecuzione.descrittore = descrittore;
    esecuzione.avviato = &sorvegliata.pid;
    esecuzione.limiti.secondi = opzioni.limiti.secondi;
    esecuzione.limiti.cpu = static_cast<unsigned long>(opzioni.limiti.cpu) + 1;
    esecuzione.limiti.file = static_cast<unsigned long>(opzioni.limiti.tmpByte);
    const std::string casa = isolata ? std::string("/tmp") : (lavoro / "tmp").string();
    esecuzione.ambiente = ambientePulito(casa, {"CXX", "LISTA_GDB"});
    {
        const std::lock_guard<std::mutex> tieni(sorvegliata.blocco);
        sorvegliata.superato.clear();
        sorvegliata.tmp = isolata ? std::string() : casa;
    }
    const int stato = eseguiLimitato(esecuzione);
    close(descrittore);
    if (isolata) {
        close(informazioni[1]);
        const bool finita = attendiSandbox(informazioni[0], 5);
        close(informazioni[0]);
        if (!finita) {
            esito.messaggio = "processes of its sandbox did not end";
            return esito;
        }
    }
    std::string superato;
    {
        const std::lock_guard<std::mutex> tieni(sorvegliata.blocco);
        superato = sorvegliata.superato;
    }
    // The run and every process of its sandbox have ended (its PID
    // namespace goes with its init, waited for above): only now is anything
    // of it read.
    const std::string errori = leggiFile(esecuzione.errori, 1U << 16);
    // Under the watcher, the kernel's own limits of every process of the
    // run: a process that passes one ends, and the row says which in the
    // watcher's words. The compiler that runs out of its address space says
    // so on its standard error, g++ in its words, clang++ in LLVM's.
    const bool senzaMemoria =
        stato == 2 && (errori.find("out of memory allocating") != std::string::npos ||
                       errori.find("virtual memory exhausted") != std::string::npos ||
                       errori.find("LLVM ERROR: out of memory") != std::string::npos);
    if (!superato.empty()) {
        esito.stato = Esito::Stato::limite;
        esito.messaggio = superato;
    } else if (stato == 128 + SIGXCPU || stato == 128 + SIGXFSZ || senzaMemoria) {
        char testo[160];
        if (senzaMemoria) {
            std::snprintf(testo, sizeof testo,
                          "it used more than %llu MiB of memory (compiler included)",
                          opzioni.limiti.memoria >> 20);
        } else if (stato == 128 + SIGXCPU) {
            std::snprintf(testo, sizeof testo, "it used more than %g s of CPU time",
                          opzioni.limiti.cpu);
        } else {
            std::snprintf(testo, sizeof testo, "it wrote a file of more than %llu MiB",
                          opzioni.limiti.tmpByte >> 20);
        }
        esito.stato = Esito::Stato::limite;
        esito.messaggio = testo;
    } else if (stato == 0 || stato == 1) {
        const json tutto = json::parse(leggiFile(fileEsito, 64U << 20), nullptr, false);
        if (tutto.is_object() && tutto.contains("esito") && risultatoValido(tutto["esito"])) {
            esito.stato = Esito::Stato::verificata;
            esito.risultato = tutto["esito"];
            std::vector<TracciaCaso> tracce;
            const json& lette = tutto.contains("tracce") && tutto["tracce"].is_array()
                                    ? tutto["tracce"]
                                    : json::array();
            for (const json& t : lette) {
                if (!t.is_object()) {
                    continue;
                }
                TracciaCaso caso;
                caso.funzione = t.value("funzione", "");
                caso.presente = t.value("presente", false);
                caso.pagina = t.value("pagina", "");
                caso.motivo = accorcia(testoValido(t.value("motivo", "")), 2000);
                tracce.push_back(std::move(caso));
            }
            std::string titolo;
            for (const std::string& s : copia.sorgenti) {
                titolo += (titolo.empty() ? "" : ", ") + s;
            }
            std::ostringstream testo;
            scriviPaginaVerifica(testo, esito.risultato, titolo, tracce,
                                 accorcia(testoValido(tutto.value("senzaTracce", "")), 2000));
            pagina = testo.str();
            return esito;
        }
        esito.messaggio = "the check wrote no result";
    } else if (stato == 2 && errori.find("static initialisation") != std::string::npos) {
        // Never a function's fault: the row says the program's, in the
        // check's words without its "ListaVerifica: NAME: not checked: ".
        esito.stato = Esito::Stato::limite;
        std::istringstream righe(errori);
        for (std::string riga; std::getline(righe, riga);) {
            if (riga.find("static initialisation") != std::string::npos) {
                const std::size_t dopo = riga.find("not checked: ");
                esito.messaggio =
                    primeRighe(dopo == std::string::npos ? riga : riga.substr(dopo + 13), 1);
                break;
            }
        }
    } else if (stato == 2) {
        const bool nessuna = errori.find("none of") != std::string::npos ||
                             errori.find("defines no") != std::string::npos;
        esito.stato = nessuna ? Esito::Stato::nessunaFunzione : Esito::Stato::nonCompila;
        esito.messaggio = primeRighe(errori, 40);
    } else if (stato == 124) {
        char secondi[32];
        std::snprintf(secondi, sizeof secondi, "%g", opzioni.limiti.secondi);
        esito.stato = Esito::Stato::limite;
        esito.messaggio = std::string("the check did not finish within its time limit of ") +
                          secondi + " s (--time-limit)";
    } else {
        esito.messaggio =
            "the check ended with status " + std::to_string(stato) + "\n" + primeRighe(errori, 20);
    }
    return esito;
}

// The page of a submission that was not checked: what went wrong.
std::string paginaErrore(const Esito& esito) {
    // Builds a page from the same classe.html template as the summary. Names and messages go
    // through perXml because compiler output is full of characters such as the < in vector<int>,
    // which a browser would read as markup.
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

// --- The watcher ---------------------------------------------------------------------

std::string mebi(unsigned long long byte) { return std::to_string(byte >> 20) + " MiB"; }

// The bound that consumo passes, in the row's words; empty when none.
std::string limiteSuperato(const LimitiClasse& limiti, const Consumo& consumo) {
    char testo[160];
    if (consumo.processi > limiti.processi) {
        std::snprintf(testo, sizeof testo, "it ran more than %zu processes at once",
                      limiti.processi);
    } else if (consumo.memoria > limiti.memoria) {
        std::snprintf(testo, sizeof testo, "it used more than %s of memory (compiler included)",
                      mebi(limiti.memoria).c_str());
    } else if (consumo.cpu > limiti.cpu) {
        std::snprintf(testo, sizeof testo, "it used more than %g s of CPU time", limiti.cpu);
    } else if (consumo.tmpByte + (1ULL << 20) > limiti.tmpByte) {
        std::snprintf(testo, sizeof testo, "it wrote more than %s of files",
                      mebi(limiti.tmpByte - (1ULL << 20)).c_str());
    } else if (consumo.tmpFile > limiti.tmpFile) {
        std::snprintf(testo, sizeof testo, "it made more than %llu files", limiti.tmpFile);
    } else {
        return {};
    }
    return testo;
}

// Looks at every run every 50 ms until fine: a run past a bound is killed
// whole, with the bound noted for its row.
void sorveglia(std::vector<Sorvegliata>& corse, const LimitiClasse& limiti, bool isolate,
               const std::atomic<bool>& fine) {
    for (unsigned giro = 0; !fine.load(); ++giro) {
        const bool qualcuna = std::any_of(corse.begin(), corse.end(),
                                          [](const Sorvegliata& c) { return c.pid.load() > 0; });
        const Processi tutti = qualcuna ? processiOra() : Processi();
        for (Sorvegliata& corsa : corse) {
            const pid_t pid = corsa.pid.load();
            Consumo consumo;
            std::vector<pid_t> pids;
            if (pid <= 0 || !consumoDi(tutti, pid, isolate, consumo, pids)) {
                continue;
            }
            std::string tmp;
            {
                const std::lock_guard<std::mutex> tieni(corsa.blocco);
                tmp = corsa.tmp;
            }
            // Without the sandbox its folder is walked, less often.
            if (!tmp.empty() && giro % 10 == 0) {
                consumoCartella(tmp, consumo);
            }
            const std::string superato = limiteSuperato(limiti, consumo);
            if (superato.empty() || corsa.pid.load() != pid) {
                continue;
            }
            {
                const std::lock_guard<std::mutex> tieni(corsa.blocco);
                corsa.superato = superato;
            }
            for (const pid_t p : pids) {
                kill(p, SIGKILL);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// --- The summary ---------------------------------------------------------------------

std::vector<std::string> funzioniUsate(const std::vector<Esito>& esiti) {
    std::vector<std::string> nomi;
    // In lista.h's order, the table's.
    for (const operazioni::Voce& voce : operazioni::voci) {
        const std::string nome(voce.nome);
        for (const Esito& e : esiti) {
            if (funzioneDi(e, nome) != nullptr) {
                nomi.push_back(nome);
                break;
            }
        }
    }
    return nomi;
}

// --- Mistakes in common ---------------------------------------------------------------
// The wrong submissions of a function that fail on the same case (the list
// and the arguments) in the same way (the kind of failure) make a group.

struct Gruppo {
    std::string chiave;
    std::string testo;               // "DelCoda crashes on [0]"
    std::vector<std::size_t> esiti;  // the submissions, in order of name
};

std::string testoErrore(const std::string& nome, const json& controesempio) {
    const std::string tipo = controesempio.value("tipo", "");
    const char* come = tipo == "crash"     ? "crashes"
                       : tipo == "tempo"   ? "does not return"
                       : tipo == "valore"  ? "leaves a wrong valore"
                       : tipo == "ritorna" ? "returns a wrong value"
                       : tipo == "nodi"    ? "keeps the wrong nodes"
                       : tipo == "memoria" ? "gets the memory wrong"
                                           : "leaves a wrong list";
    std::string testo =
        nome + " " + come + " on " +
        testoLista(controesempio.contains("lista") ? controesempio["lista"] : json::array());
    std::string argomenti;
    if (controesempio.contains("argomenti") && controesempio["argomenti"].is_object()) {
        for (const auto& [chiave, valore] : controesempio["argomenti"].items()) {
            argomenti += (argomenti.empty() ? "" : ", ") +
                         (valore.is_string() ? "called on " + valore.get<std::string>()
                                             : chiave + " " + valore.dump());
        }
    }
    return argomenti.empty() ? testo : testo + " with " + argomenti;
}

// The groups of the function nome, the largest first (then in order of
// their first submission).
std::vector<Gruppo> gruppiDi(const std::vector<Esito>& esiti, const std::string& nome) {
    std::vector<Gruppo> gruppi;
    for (std::size_t i = 0; i < esiti.size(); ++i) {
        const json* f = funzioneDi(esiti[i], nome);
        if (f == nullptr || f->value("esito", "") != "sbagliata" || !f->contains("controesempio")) {
            continue;
        }
        const json& ce = (*f)["controesempio"];
        const std::string chiave = ce.value("tipo", "") + " " +
                                   (ce.contains("lista") ? ce["lista"].dump() : "") + " " +
                                   (ce.contains("argomenti") ? ce["argomenti"].dump() : "");
        auto gruppo = std::find_if(gruppi.begin(), gruppi.end(),
                                   [&chiave](const Gruppo& g) { return g.chiave == chiave; });
        if (gruppo == gruppi.end()) {
            gruppi.push_back(Gruppo{chiave, testoErrore(nome, ce), {}});
            gruppo = gruppi.end() - 1;
        }
        gruppo->esiti.push_back(i);
    }
    std::stable_sort(gruppi.begin(), gruppi.end(), [](const Gruppo& a, const Gruppo& b) {
        return a.esiti.size() > b.esiti.size();
    });
    return gruppi;
}

std::string quanteConsegne(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " submission" : " submissions");
}

std::string scriviCsv(const std::vector<Esito>& esiti, const std::string& cartellaPagine) {
    const std::vector<std::string> nomi = funzioniUsate(esiti);
    std::string csv = "submission,status,right,wrong";
    for (const std::string& nome : nomi) {
        csv += "," + cellaCsv(nome) + "," + cellaCsv(nome + " why");
    }
    csv += ",page,messages";
    // Then, for each function, the mistake the submission shares with others.
    std::vector<std::vector<std::string>> errori(esiti.size());
    for (const std::string& nome : nomi) {
        csv += "," + cellaCsv(nome + " mistake");
        for (std::vector<std::string>& e : errori) {
            e.emplace_back();
        }
        for (const Gruppo& g : gruppiDi(esiti, nome)) {
            for (const std::size_t i : g.esiti) {
                errori[i].back() = g.testo + ": " + quanteConsegne(g.esiti.size());
            }
        }
    }
    csv += "\r\n";
    for (std::size_t indice = 0; indice < esiti.size(); ++indice) {
        const Esito& e = esiti[indice];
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
            celle += "," + cellaCsv(verdetto) + "," + cellaCsv(f != nullptr ? motivoDi(*f) : "");
        }
        const bool verificata = e.stato == Esito::Stato::verificata;
        csv += cellaCsv(e.nome) + "," + cellaCsv(testoStato(e)) + "," +
               (verificata ? std::to_string(giuste) : std::string()) + "," +
               (verificata ? std::to_string(sbagliate) : std::string()) + celle + "," +
               cellaCsv(e.pagina.empty() ? std::string() : cartellaPagine + "/" + e.pagina) + "," +
               cellaCsv(e.messaggio);
        for (const std::string& errore : errori[indice]) {
            csv += "," + cellaCsv(errore);
        }
        csv += "\r\n";
    }
    return csv;
}

// The table: one row a submission, one column a function, each cell a word
// ("right", "wrong" linking the function's section of the submission's
// page, or a dash), the reasons being on those pages; the header row and
// the names stay in view as it scrolls. Then, for each function, how many
// got it right.
void scriviTabella(std::ostream& o, const std::vector<Esito>& esiti,
                   const std::string& cartellaPagine) {
    const std::vector<std::string> nomi = funzioniUsate(esiti);
    o << "<section id=\"tabella\" aria-labelledby=\"titolo-tabella\">\n"
      << "<h2 id=\"titolo-tabella\">Each submission, each function</h2>\n"
      << "<div class=\"scorre classe\" tabindex=\"0\" role=\"group\" "
         "aria-labelledby=\"titolo-tabella\">\n"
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
              << perXml(accorcia(testoValido(rigaErrore(e.messaggio)), 120)) << "</code></td>";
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
                      << perXml(pagina + "#" + ancoraFunzione(nome)) << "\" title=\""
                      << perXml(accorcia(testoValido(motivo), 300))
                      << "\">wrong<span class=\"solo-lettore\">: " << perXml(e.nome) << ", "
                      << perXml(nome) << "</span></a></td>";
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
         "was used in its place. Each &ldquo;wrong&rdquo; links the case it fails on.</p>\n"
      << "</section>\n";
    o << "<section id=\"funzioni\" aria-labelledby=\"titolo-funzioni\">\n"
      << "<h2 id=\"titolo-funzioni\">Each function</h2>\n"
      << "<div class=\"scorre\" tabindex=\"0\" role=\"group\" "
         "aria-labelledby=\"titolo-funzioni\">\n"
      << "<table>\n<thead><tr><th scope=\"col\">Function</th><th scope=\"col\">Right</th>"
      << "<th scope=\"col\">Wrong</th><th scope=\"col\">Not defined</th></tr></thead>\n<tbody>\n";
    for (const std::string& nome : nomi) {
        std::size_t giuste = 0;
        std::size_t sbagliate = 0;
        std::size_t assenti = 0;
        for (const Esito& e : esiti) {
            const json* f = funzioneDi(e, nome);
            if (e.stato != Esito::Stato::verificata) {
                continue;
            }
            if (f == nullptr) {
                ++assenti;
            } else {
                ++(f->value("esito", "") == "giusta" ? giuste : sbagliate);
            }
        }
        o << "<tr><th scope=\"row\">" << perXml(nome) << "</th><td>" << giuste << "</td><td>"
          << sbagliate << "</td><td>" << assenti << "</td></tr>\n";
    }
    o << "</tbody>\n</table>\n</div>\n</section>\n";
    o << "<section id=\"errori\" aria-labelledby=\"titolo-errori\">\n"
      << "<h2 id=\"titolo-errori\">Mistakes in common</h2>\n"
      << "<p>For each function, the submissions that fail on the same case in the same "
         "way, the most common first.</p>\n<ul class=\"errori\">\n";
    bool nessuno = true;
    for (const std::string& nome : nomi) {
        for (const Gruppo& g : gruppiDi(esiti, nome)) {
            nessuno = false;
            o << "<li><strong>" << perXml(g.testo)
              << "</strong>: " << quanteConsegne(g.esiti.size()) << " (";
            for (std::size_t k = 0; k < g.esiti.size(); ++k) {
                const Esito& e = esiti[g.esiti[k]];
                o << (k > 0 ? ", " : "");
                if (e.pagina.empty()) {
                    o << perXml(e.nome);
                } else {
                    o << "<a href=\""
                      << perXml(cartellaPagine + "/" + e.pagina + "#" + ancoraFunzione(nome))
                      << "\">" << perXml(e.nome) << "</a>";
                }
            }
            o << ")</li>\n";
        }
    }
    if (nessuno) {
        o << "<li>None: every function checked is right.</li>\n";
    }
    o << "</ul>\n</section>\n";
}

// Returns 2 so that a caller can report an error and leave in one statement.
int fallisci(const std::string& messaggio) {
    std::fprintf(stderr, "ListaVerifica: %s\n", messaggio.c_str());
    return 2;
}

// --- The outputs ---------------------------------------------------------------------

// An output of the summary, checked and opened before anything runs.
struct Uscita {
    FileNuovo file;
    bool aperta = false;
    Uscita() = default;
    Uscita(const Uscita&) = delete;
    Uscita& operator=(const Uscita&) = delete;
    ~Uscita() {
        if (aperta) {
            abbandonaFileNuovo(file);
        }
    }
};

// What may stand at an output's name: nothing, a file of this user's, or a
// link, which is replaced. A FIFO, a device or a folder is refused, and so is
// another user's file.
bool nomeUsabile(int cartella, const std::string& nome, std::string& errore) {
    struct stat info {};
    if (fstatat(cartella, nome.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return true;
    }
    if (S_ISLNK(info.st_mode)) {
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        errore = "is a folder";
    } else if (!S_ISREG(info.st_mode)) {
        errore = S_ISFIFO(info.st_mode) ? "is a FIFO, not a file"
                                        : "is a device or a socket, not a file";
    } else if (info.st_uid != geteuid()) {
        errore = "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    } else {
        return true;
    }
    return false;
}

// Opens the output percorso: a new file in its folder, renamed over it at
// the end.
bool apriUscita(Uscita& uscita, const std::string& percorso, std::string& errore) {
    std::string nomeCartella;
    std::string nome;
    dividiPercorso(percorso, nomeCartella, nome);
    Cartella cartella;
    if (nome.empty() || nome == "." || nome == "..") {
        errore = "is a folder";
        return false;
    }
    if (!apriCartella(cartella, nomeCartella, false, errore)) {
        return false;
    }
    const bool aperta = nomeUsabile(cartella.fd, nome, errore) &&
                        apriFileNuovo(uscita.file, cartella, nome, errore);
    chiudiCartella(cartella);
    uscita.aperta = aperta;
    return aperta;
}

bool concludiUscita(Uscita& uscita, const std::string& testo, std::string& errore) {
    uscita.aperta = false;
    if (!scriviFileNuovo(uscita.file, testo, errore)) {
        abbandonaFileNuovo(uscita.file);
        return false;
    }
    return concludiFileNuovo(uscita.file, errore);
}

// The folder of the pages, nome in the folder cartella: made when missing, a
// link at its name replaced by it, opened without following a link; refused
// when it is not this user's alone.
bool apriCartellaPagine(Cartella& pagine, const std::string& cartella, const std::string& nome,
                        std::string& errore) {
    Cartella dove;
    if (!apriCartella(dove, cartella, false, errore)) {
        return false;
    }
    struct stat info {};
    if (fstatat(dove.fd, nome.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) &&
        unlinkat(dove.fd, nome.c_str(), 0) != 0) {
        errore = std::string("is a link that cannot be removed: ") + std::strerror(errno);
        chiudiCartella(dove);
        return false;
    }
    if (mkdirat(dove.fd, nome.c_str(), 0755) != 0 && errno != EEXIST) {
        errore = std::string("cannot make it: ") + std::strerror(errno);
        chiudiCartella(dove);
        return false;
    }
    const int fd = openat(dove.fd, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    chiudiCartella(dove);
    if (fd < 0) {
        errore = errno == ENOTDIR || errno == ELOOP ? std::string("is not a folder")
                                                    : std::string(std::strerror(errno));
        return false;
    }
    pagine.fd = fd;
    pagine.percorso = cartella + "/" + nome;
    if (!cartellaProtetta(pagine, errore)) {
        chiudiCartella(pagine);
        return false;
    }
    struct stat sua {};
    if (fstat(fd, &sua) == 0 && (sua.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        errore = "is writable by others, who could change the pages";
        chiudiCartella(pagine);
        return false;
    }
    return true;
}

// Removes from the folder of the pages every page that this run did not
// write, so that none of another class stays.
void togliVecchie(const Cartella& pagine, const std::set<std::string>& scritte) {
    const int elenco = fcntl(pagine.fd, F_DUPFD_CLOEXEC, 0);
    DIR* cartella = elenco < 0 ? nullptr : fdopendir(elenco);
    if (cartella == nullptr) {
        return;
    }
    std::vector<std::string> vecchie;
    while (const dirent* voce = readdir(cartella)) {
        const std::string nome = voce->d_name;
        struct stat info {};
        if (comando::finisceCon(nome, ".html") && scritte.count(nome) == 0 &&
            fstatat(pagine.fd, nome.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
            vecchie.push_back(nome);
        }
    }
    closedir(cartella);
    for (const std::string& nome : vecchie) {
        unlinkat(pagine.fd, nome.c_str(), 0);
    }
}

// Progress on a terminal: "12 of 60, checking anna.cpp", on one line that
// each result line clears first.
struct Avanzamento {
    bool terminale = false;
    std::mutex blocco;
    std::string riga;
};

void mostra(Avanzamento& a, const std::string& risultato, const std::string& riga) {
    const std::lock_guard<std::mutex> tieni(a.blocco);
    if (a.terminale) {
        std::fputs("\r\033[K", stderr);
    }
    if (!risultato.empty()) {
        std::fputs(risultato.c_str(), stdout);
        std::fflush(stdout);
    }
    if (!riga.empty()) {
        a.riga = riga;
    }
    if (a.terminale && !a.riga.empty()) {
        std::fputs(a.riga.c_str(), stderr);
    }
    std::fflush(stderr);
}

}  // namespace

// Quotes a field only when it holds a comma, a quote or a line break, or has a space at either
// end, which some readers would trim. Quotes inside are doubled: say "no" becomes "say ""no""". An
// empty text stays empty, and the emptiness test also guards front() and back().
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

namespace {

// nomeSicuro's escapes, with line breaks and tabs kept where righe.
std::string sicuro(const std::string& testo, bool righe) {
    std::string risultato;
    std::string_view resto = testo;
    while (!resto.empty()) {
        char32_t punto = 0;
        const std::size_t n = sequenzaValida(resto, punto);
        char codice[16];
        if (n == 0) {
            std::snprintf(codice, sizeof codice, "\\x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(resto[0])));
            risultato += codice;
            resto.remove_prefix(1);
            continue;
        }
        const bool controllo = punto < 0x20 || punto == 0x7f || (punto >= 0x80 && punto < 0xa0) ||
                               punto == 0x2028 || punto == 0x2029 ||
                               (punto >= 0x202a && punto <= 0x202e) ||
                               (punto >= 0x2066 && punto <= 0x2069);
        if (righe && (punto == '\n' || punto == '\t')) {
            risultato += static_cast<char>(punto);
        } else if (punto == '\\' && !righe) {
            risultato += "\\\\";
        } else if (controllo) {
            const char* nome = punto == 0x1b   ? "\\e"
                               : punto == '\n' ? "\\n"
                               : punto == '\t' ? "\\t"
                               : punto == '\r' ? "\\r"
                               : punto == '\a' ? "\\a"
                               : punto == '\b' ? "\\b"
                               : punto == '\f' ? "\\f"
                               : punto == '\v' ? "\\v"
                                               : nullptr;
            if (nome == nullptr) {
                std::snprintf(codice, sizeof codice, "\\u%04X", static_cast<unsigned>(punto));
                nome = codice;
            }
            risultato += nome;
        } else {
            risultato.append(resto.data(), n);
        }
        resto.remove_prefix(n);
    }
    return risultato;
}

}  // namespace

std::string nomeSicuro(const std::string& nome) { return sicuro(nome, false); }

std::string cellaCsv(const std::string& testo) {
    std::string cella = sicuro(testo, true);
    if (!cella.empty() && std::strchr("=+-@\t\r", cella[0]) != nullptr) {
        cella.insert(0, "'");
    }
    return campoCsv(cella);
}

std::string nomeTerminale(const std::string& nome) {
    std::string s = nomeSicuro(nome);
    const bool semplice = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalnum(u) != 0 || std::strchr(" .,_-+()", c) != nullptr;
    });
    if (semplice) {
        return s;
    }
    std::string citato = "\"";
    for (const char c : s) {
        citato += c == '"' ? std::string("\\\"") : std::string(1, c);
    }
    return citato + "\"";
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
        if (fs::is_directory(stato) || fs::is_symlink(stato) ||
            (fs::is_regular_file(stato) && eSorgente(nome))) {
            nomi.push_back(nome);
        }
    }
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

int eseguiClasse(const OpzioniClasse& opzioni) {
    std::error_code codice;
    if (opzioni.fileHtml.empty() && opzioni.fileCsv.empty()) {
        return fallisci("--class needs --html FILE or --csv FILE for its summary");
    }
    Contesto contesto;
    contesto.opzioni = &opzioni;
    contesto.classe =
        open(opzioni.cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // closed at exit
    if (contesto.classe < 0) {
        return fallisci("--class " + opzioni.cartella + ": not a folder");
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
    // The pages go into a folder named after the summary, beside it.
    std::string cartellaPagine;
    fs::path percorsoPagine;
    if (!opzioni.fileHtml.empty()) {
        std::string dove;
        std::string nome;
        dividiPercorso(opzioni.fileHtml, dove, nome);
        cartellaPagine = fs::path(nome).stem().string();
        percorsoPagine = fs::path(dove) / cartellaPagine;
        // The summary's own folder is made as the teacher named it.
        fs::create_directories(dove, codice);
    }
    if (bwrap.empty()) {
        std::fprintf(stderr,
                     "ListaVerifica: warning: the submissions run without a sandbox "
                     "(--no-sandbox)\n");
    }
    contesto.bwrap = bwrap;
    contesto.eseguibile = comando::eseguibileProprio();
    // Another submission's files are out of a sandbox's sight: the folder of
    // submissions, that of the pages, and the summaries of an earlier run,
    // where the trees it reads hold them.
    if (!bwrap.empty()) {
        contesto.letture = letture();
        contesto.tmpLimitato = isolamentoConDimensione(bwrap);
        std::vector<fs::path> private_ = {opzioni.cartella};
        if (!percorsoPagine.empty()) {
            private_.push_back(percorsoPagine);
        }
        for (const std::string& file : {opzioni.fileCsv, opzioni.fileHtml}) {
            struct stat info {};
            if (!file.empty() && lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                private_.emplace_back(file);
            }
        }
        std::string errore;
        if (!daNascondere(contesto.letture, private_, contesto.nascoste, errore)) {
            return fallisci("--class: " + errore);
        }
        if (!contesto.tmpLimitato) {
            std::fprintf(stderr,
                         "ListaVerifica: warning: this bubblewrap cannot bound the size of a "
                         "sandbox's /tmp (it has no --size); it is watched instead\n");
        }
    }
    // The outputs, checked and opened before anything runs.
    Uscita csv;
    Uscita html;
    std::string errore;
    if (!opzioni.fileCsv.empty() && !apriUscita(csv, opzioni.fileCsv, errore)) {
        return fallisci("--csv " + opzioni.fileCsv + ": " + errore);
    }
    if (!opzioni.fileHtml.empty() && !apriUscita(html, opzioni.fileHtml, errore)) {
        return fallisci("--html " + opzioni.fileHtml + ": " + errore);
    }
    Cartella pagine;
    if (!percorsoPagine.empty() &&
        !apriCartellaPagine(pagine, percorsoPagine.parent_path().string(), cartellaPagine,
                            errore)) {
        return fallisci(percorsoPagine.string() + ": " + errore);
    }
    const std::vector<std::string> consegne = consegneIn(opzioni.cartella);
    if (consegne.empty()) {
        std::fprintf(stderr,
                     "ListaVerifica: warning: %s holds no submissions (a .cpp, .cc or .cxx "
                     "file, or a folder of sources)\n",
                     nomeTerminale(opzioni.cartella).c_str());
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string lavoro =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ListaVerifica-classe-XXXXXX";
    if (mkdtemp(lavoro.data()) == nullptr) {
        return fallisci(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    }
    // The sandbox binds it by an absolute path ($TMPDIR may be relative).
    lavoro = fs::absolute(lavoro, codice).lexically_normal().string();

    std::vector<Esito> esiti(consegne.size());
    // Each page's name, chosen before the runs: two names made the same by
    // nomePagina ("a b.cpp", "a_b.cpp") keep a page each.
    std::set<std::string> nomiPagine;
    for (std::size_t i = 0; i < consegne.size() && pagine.fd >= 0; ++i) {
        std::string nome = nomePagina(nomeSicuro(consegne[i]));
        for (int n = 2; nomiPagine.count(nome) != 0; ++n) {
            nome = nomePagina(nomeSicuro(consegne[i]) + "-" + std::to_string(n));
        }
        nomiPagine.insert(nome);
        esiti[i].pagina = nome;
    }

    // Ctrl-C stops the submissions being checked; the summary then says what
    // was done.
    prendiSegnaliIsolamento();
    unsigned lavori = opzioni.lavori;
    if (lavori == 0) {
        // One for each core this process may run on (taskset's included).
        cpu_set_t nuclei;
        CPU_ZERO(&nuclei);
        lavori = sched_getaffinity(0, sizeof nuclei, &nuclei) == 0
                     ? static_cast<unsigned>(CPU_COUNT(&nuclei))
                     : std::thread::hardware_concurrency();
        lavori = std::max(1U, lavori);
    }
    lavori = static_cast<unsigned>(
        std::min<std::size_t>(lavori, std::max<std::size_t>(consegne.size(), 1)));
    std::vector<Sorvegliata> corse(lavori);
    std::atomic<bool> finito{false};
    std::thread guardia(sorveglia, std::ref(corse), std::cref(opzioni.limiti), !bwrap.empty(),
                        std::cref(finito));
    Avanzamento avanzamento;
    avanzamento.terminale = isatty(STDERR_FILENO) != 0;
    std::atomic<std::size_t> prossima{0};
    std::atomic<std::size_t> fatte{0};
    std::mutex bloccoPagine;
    std::string erroreScrittura;
    const std::size_t tutte = consegne.size();
    auto lavora = [&](unsigned quale) {
        while (segnaleIsolamento() == 0) {
            const std::size_t i = prossima++;
            if (i >= tutte) {
                return;
            }
            Esito& esito = esiti[i];
            const std::string pagina = esito.pagina;
            mostra(avanzamento, "",
                   std::to_string(i + 1) + " of " + std::to_string(tutte) + ", checking " +
                       nomeTerminale(consegne[i]));
            std::string testo;
            struct stat info {};
            if (fstatat(contesto.classe, consegne[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode)) {
                esito = Esito();
                esito.nome = nomeSicuro(consegne[i]);
                esito.stato = Esito::Stato::collegamento;
                esito.messaggio = "a link: a submission is a file or a folder of its own";
            } else {
                esito = verificaUna(contesto, consegne[i], fs::path(lavoro) / std::to_string(i),
                                    corse[quale], testo);
            }
            std::error_code rimossa;  // this thread's own
            fs::remove_all(fs::path(lavoro) / std::to_string(i), rimossa);
            if (segnaleIsolamento() != 0) {
                return;  // stopped in the middle: not in the summary
            }
            esito.pagina = pagina;
            if (pagine.fd >= 0) {
                if (testo.empty()) {
                    testo = paginaErrore(esito);
                }
                std::string perche;
                if (!scriviFileIntero(pagine, pagina, testo, perche)) {
                    const std::lock_guard<std::mutex> tieni(bloccoPagine);
                    erroreScrittura =
                        "cannot write " + (percorsoPagine / pagina).string() + ": " + perche;
                }
            }
            esito.fatta = true;
            std::size_t giuste = 0;
            std::size_t contate = 0;
            if (esito.stato == Esito::Stato::verificata) {
                for (const json& f : esito.risultato["funzioni"]) {
                    ++contate;
                    giuste += f.value("esito", "") == "giusta" ? 1U : 0U;
                }
            }
            const std::size_t n = ++fatte;
            std::string riga = std::to_string(n) + " of " + std::to_string(tutte) + ": " +
                               nomeTerminale(consegne[i]) + ": ";
            if (esito.stato == Esito::Stato::verificata) {
                riga +=
                    std::to_string(giuste) + " of " + std::to_string(contate) + " functions right";
            } else {
                riga += testoStato(esito);
                if (esito.stato == Esito::Stato::limite) {
                    riga += ": " + esito.messaggio;
                }
            }
            mostra(avanzamento, riga + "\n", "");
        }
    };
    std::vector<std::thread> operai;
    for (unsigned q = 0; q < lavori; ++q) {
        operai.emplace_back(lavora, q);
    }
    for (std::thread& t : operai) {
        t.join();
    }
    finito = true;
    guardia.join();
    mostra(avanzamento, "", "");
    if (avanzamento.terminale) {
        std::fputs("\r\033[K", stderr);
    }
    fs::remove_all(lavoro, codice);
    close(contesto.classe);
    if (!erroreScrittura.empty()) {
        return fallisci(erroreScrittura);
    }

    // The summary of what was done.
    std::vector<Esito> fatti;
    std::set<std::string> scritte;
    for (Esito& e : esiti) {
        if (e.fatta) {
            scritte.insert(e.pagina);
            fatti.push_back(std::move(e));
        }
    }
    if (pagine.fd >= 0) {
        togliVecchie(pagine, scritte);
        chiudiCartella(pagine);
    }
    const int segnale = segnaleIsolamento();
    if (csv.aperta && !concludiUscita(csv, scriviCsv(fatti, cartellaPagine), errore)) {
        return fallisci("cannot write " + opzioni.fileCsv + ": " + errore);
    }
    if (html.aperta) {
        std::ostringstream pagina;
        std::string riepilogo =
            std::to_string(fatti.size()) + " submissions in " + nomeSicuro(opzioni.cartella) +
            (bwrap.empty() ? ", run without a sandbox" : ", each run in a sandbox");
        if (fatti.size() < tutte) {
            riepilogo += "; stopped with " + std::to_string(tutte - fatti.size()) + " not checked";
        }
        scriviDocumento(
            pagina, "classe.html",
            {
                {"titolo",
                 [&](std::ostream& o) {
                     o << "ListaVerifica: " << perXml(nomeSicuro(opzioni.cartella));
                 }},
                {"intestazione",
                 [&](std::ostream& o) {
                     o << "The submissions in " << perXml(nomeSicuro(opzioni.cartella));
                 }},
                {"riepilogo", [&](std::ostream& o) { o << perXml(riepilogo); }},
                {"corpo", [&](std::ostream& o) { scriviTabella(o, fatti, cartellaPagine); }},
            });
        if (!concludiUscita(html, pagina.str(), errore)) {
            return fallisci("cannot write " + opzioni.fileHtml + ": " + errore);
        }
    }
    if (segnale != 0) {
        std::fprintf(stderr,
                     "ListaVerifica: stopped: %zu of %zu submissions checked, %zu left; the "
                     "summary holds those checked\n",
                     fatti.size(), tutte, tutte - fatti.size());
        return 128 + segnale;
    }
    return 0;
}
