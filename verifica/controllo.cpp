// The core of ListaVerifica (controllo.h): the sources compiled, their
// functions found and linked with the bench, the children that run the
// cases, the shrinking, and the verdicts written.
#include "controllo.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "comando.h"
#include "processi.h"

namespace verifica {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

int errore(const std::string& messaggio) { return comando::errore("ListaVerifica", messaggio); }

std::string leggiFile(const std::string& nome) {
    std::ifstream file(nome, std::ios::binary);
    std::ostringstream testo;
    testo << file.rdbuf();
    return testo.str();
}

// The limits of a check: the CPU time of the whole child, the size of the
// files it writes, no processes of its own, no core dumps. The address space
// cannot be limited under the sanitizers, whose shadow memory is reserved
// up front; the bench refuses a call more than a few hundred blocks, and the
// sanitizer's allocator any large block (max_allocation_size_mb).
// The compiler's own limit, on its address space, which no sanitizer
// needs: an ordinary source, the standard headers and the sanitizers'
// included, takes a few hundred MiB; one that includes /dev/zero is stopped
// here ("cc1plus: out of memory allocating ...").
std::vector<comando::Limite> limitiCompilatore() {
    return {{RLIMIT_AS, rlim_t{2} << 30, rlim_t{2} << 30}};
}

std::vector<comando::Limite> limitiControllo() {
    return {
        {RLIMIT_CPU, 60, 61},
        {RLIMIT_FSIZE, 64u << 20, 64u << 20},
        {RLIMIT_CORE, 0, 0},
        {RLIMIT_NPROC, 0, 0},
    };
}

const char* const opzioniAsan =
    "ASAN_OPTIONS=detect_leaks=0:symbolize=0:halt_on_error=1:exitcode=86:"
    "max_allocation_size_mb=16:allocator_may_return_null=0:"
    "detect_stack_use_after_return=0:handle_abort=1";
const char* const opzioniUbsan =
    "UBSAN_OPTIONS=symbolize=0:print_stacktrace=1:halt_on_error=1:exitcode=86";

// A child of the checker's: its message, if it cannot run, names
// ListaVerifica, and a signal to ListaVerifica ends it.
comando::Figlio figlioDi(const std::vector<std::string>& argomenti) {
    comando::Figlio figlio;
    figlio.argomenti = argomenti;
    figlio.chiSonoIo = "ListaVerifica";
    figlio.segnale = &segnaleRicevuto;
    // A short look: the checks run many children that end within milliseconds.
    figlio.intervallo = std::chrono::microseconds(200);
    return figlio;
}

// Runs a tool (the compiler, nm, objcopy, addr2line) with the user's
// environment, its standard output into uscita and its standard error into
// errori unless they are empty, and waits for it; returns its status as a
// shell gives it, or -1 when it cannot start.
int eseguiStrumento(const std::vector<std::string>& argomenti, const std::string& uscita = "",
                    const std::string& errori = "",
                    const std::vector<comando::Limite>& limiti = {}) {
    comando::Figlio figlio = figlioDi(argomenti);
    figlio.limiti = limiti;
    if (!uscita.empty()) {
        figlio.redirezioni.push_back({STDOUT_FILENO, -1, uscita});
    }
    if (!errori.empty()) {
        figlio.redirezioni.push_back({STDERR_FILENO, -1, errori});
    }
    return comando::eseguiFiglio(figlio).stato;
}

// Runs the bench as a check: in cartella, under the limits of a check, with
// a clean environment, no input, its output thrown away and its standard
// error into errori, for at most secondi. Returns its status as a shell gives
// it (124 when the time ran out), or -1 when it cannot start.
int eseguiControllo(const std::vector<std::string>& argomenti, const std::string& cartella,
                    const std::string& errori, double secondi) {
    comando::Figlio figlio = figlioDi(argomenti);
    figlio.cartella = cartella;
    figlio.redirezioni = {{STDIN_FILENO, -1, "/dev/null"},
                          {STDOUT_FILENO, -1, "/dev/null"},
                          {STDERR_FILENO, -1, errori}};
    figlio.ambiente = {"PATH=/usr/bin:/bin", "LC_ALL=C", opzioniAsan, opzioniUbsan};
    figlio.soloAmbiente = true;
    // A stack overflow at the same depth in every run.
    figlio.indirizziFissi = true;
    figlio.limiti = limitiControllo();
    figlio.secondi = secondi;
    return comando::eseguiFiglio(figlio).stato;
}

// --- The learner's sources -------------------------------------------------------

// The name of a source as the learner gave it, when percorso (as the
// debugging information has it) is that source; empty otherwise.
std::string nomeSorgente(const std::string& percorso, const std::vector<std::string>& sorgenti,
                         const std::vector<std::string>& assoluti) {
    std::error_code codice;
    const std::string canonico = fs::weakly_canonical(percorso, codice).string();
    for (std::size_t i = 0; i < sorgenti.size(); ++i) {
        if (canonico == assoluti[i]) {
            return sorgenti[i];
        }
    }
    return {};
}

// file:line into its parts; the line is 0 when there is none.
void dividiRiga(const std::string& dove, std::string& file, int& riga) {
    const std::size_t duepunti = dove.rfind(':');
    file = dove;
    riga = 0;
    if (duepunti != std::string::npos) {
        char* fine = nullptr;
        const long letta = std::strtol(dove.c_str() + duepunti + 1, &fine, 10);
        if (letta > 0 && letta < 100000000 && fine != nullptr && *fine == '\0') {
            file = dove.substr(0, duepunti);
            riga = static_cast<int>(letta);
        }
    }
}

// Reads a command's standard output (run with the user's environment).
bool uscitaDi(const std::vector<std::string>& comando, const std::string& file,
              std::string& testo) {
    const int stato = eseguiStrumento(comando, file);
    testo = leggiFile(file);
    return stato == 0;
}

// The functions of lista.h that an object file defines, and whether it
// defines main.
std::string demangla(const std::string& simbolo) {
    int stato = 0;
    char* nome = abi::__cxa_demangle(simbolo.c_str(), nullptr, nullptr, &stato);
    std::string risultato = stato == 0 && nome != nullptr ? nome : simbolo;
    std::free(nome);  // NOLINT(cppcoreguidelines-no-malloc): __cxa_demangle's buffer
    return risultato;
}

// A function of the sources named as one of lista.h's, with another
// signature (other parameters, another return type, inline, in a namespace,
// on a NodoLista of the learner's whose members differ): it is not checked,
// and the learner is told why, with the two signatures side by side.
struct Omonima {
    std::string dove;  // file:line, or the file
    std::string sua;   // its signature, as the source has it
    const Firma* firma;
    std::string perche;  // why it differs, when the signatures alone do not say
};

// What each function of lista.h returns, as the header writes it.
const char* tipoRitornato(Funzione f) {
    switch (f) {
        case Funzione::ribaltaRicorsivo:
            return "NodoLista*&";
        case Funzione::esiste:
            return "bool";
        case Funzione::eliminaElemPostoDispari:
        case Funzione::eliminaElemPostoPari:
            return "int";
        default:
            return "void";
    }
}

// A function's signature as lista.h declares it: void InsTesta(NodoLista*&, int).
std::string firmaDiListaH(const Firma& f) {
    return std::string(tipoRitornato(f.funzione)) + " " + demangla(f.simbolo);
}

// The function of lista.h that a demangled name names, ignoring its
// namespaces and parameters (mio::InsTesta(NodoLista*, int)); null for none.
const Firma* firmaDelNome(const std::string& demangolato) {
    std::string nome = demangolato.substr(0, demangolato.find('('));
    const std::size_t ultimi = nome.rfind("::");
    if (ultimi != std::string::npos) {
        nome = nome.substr(ultimi + 2);
    }
    return firmaPerNome(nome);
}

// The functions of lista.h that an object file defines, those named as one
// of them with other parameters, and whether it defines main.
bool definizioni(const std::string& oggetto, const std::string& scratch, std::size_t sorgente,
                 const std::vector<std::string>& sorgenti, const std::vector<std::string>& assoluti,
                 std::vector<Definizione>& trovate, std::vector<Omonima>& omonime, bool& haMain) {
    std::string testo;
    if (!uscitaDi({"nm", "-l", "--defined-only", oggetto}, scratch + "/nm.txt", testo)) {
        return false;
    }
    std::istringstream righe(testo);
    std::string riga;
    haMain = false;
    while (std::getline(righe, riga)) {
        std::istringstream campi(riga);
        std::string indirizzo;
        std::string tipo;
        std::string simbolo;
        campi >> indirizzo >> tipo >> simbolo;
        if (tipo != "T" && tipo != "W") {
            continue;
        }
        if (simbolo == "main") {
            haMain = true;
            continue;
        }
        std::string dove;
        std::getline(campi >> std::ws, dove);
        dove = dove.substr(0, dove.find(" (discriminator"));
        std::string file;
        int numero = 0;
        dividiRiga(dove, file, numero);
        if (nomeSorgente(file, sorgenti, assoluti).empty()) {
            numero = 0;
        }
        const std::string demangolato = demangla(simbolo);
        const Firma* f = firmaDelNome(demangolato);
        if (f == nullptr) {
            continue;
        }
        const std::string posto =
            numero > 0 ? sorgenti[sorgente] + ":" + std::to_string(numero) : sorgenti[sorgente];
        if (simbolo == f->simbolo && tipo == "T") {
            trovate.push_back(Definizione{f->funzione, sorgente, numero});
        } else if (simbolo == f->simbolo) {
            // A weak definition with the header's name: an inline one.
            omonime.push_back(Omonima{posto, "inline " + firmaDiListaH(*f), f, "it is inline"});
        } else {
            omonime.push_back(Omonima{posto, demangolato, f, ""});
        }
    }
    return true;
}

// What nm cannot see: the return type (not in a function's mangled name),
// a NodoLista of the learner's whose members differ from lista.h's, and an
// inline definition that nothing calls, which no object holds.
// A second look at source sorgente moves those of its definitions into
// omonime. The source is compiled again inside a small file of checks: one
// line a check, whose error names the learner's type (the template is never
// defined for it).
void controllaFirme(const std::string& compilatore, const std::string& include,
                    const std::string& scratch, std::size_t sorgente,
                    const std::vector<std::string>& sorgenti,
                    const std::vector<std::string>& assoluti, std::vector<Definizione>& trovate,
                    std::vector<Omonima>& omonime) {
    const std::string& file = sorgenti[sorgente];
    const auto postoDi = [&file](int riga) {
        return riga > 0 ? file + ":" + std::to_string(riga) : file;
    };
    std::vector<std::size_t> sue;
    for (std::size_t i = 0; i < trovate.size(); ++i) {
        if (trovate[i].sorgente == sorgente) {
            sue.push_back(i);
        }
    }
    // An inline definition that nothing calls: g++ keeps it when asked
    // (-fkeep-inline-functions), and clang++ emits it, as a weak symbol, with
    // its front end's -femit-all-decls.
    {
        const std::string oggetto = scratch + "/in_linea.o";
        std::vector<std::string> compila = {compilatore, "-std=c++17", "-g", "-O0", "-w"};
        if (compilatore.find("clang") == std::string::npos) {
            compila.emplace_back("-fkeep-inline-functions");
        } else {
            compila.insert(compila.end(), {"-Xclang", "-femit-all-decls"});
        }
        compila.insert(compila.end(),
                       {"-I" + include, "-c", comando::comeFile(file), "-o", oggetto});
        if (eseguiStrumento(compila, "", scratch + "/in_linea.txt", limitiCompilatore()) == 0) {
            std::vector<Definizione> inLinea;
            std::vector<Omonima> altre;
            bool haMain = false;
            definizioni(oggetto, scratch, sorgente, sorgenti, assoluti, inLinea, altre, haMain);
            for (const Omonima& o : altre) {
                bool vista = false;
                for (const Omonima& gia : omonime) {
                    vista = vista || (gia.firma == o.firma && gia.sua == o.sua);
                }
                if (!vista && o.perche == "it is inline") {
                    omonime.push_back(o);
                }
            }
        }
    }
    if (sue.empty()) {
        return;
    }
    // The source comes in by -include: a name may hold a '"', which no
    // #include line can.
    std::string controlli =
        "// the source, by -include\n#include <cstddef>\n#include <type_traits>\n"
        "template <int K, class T> struct ListaVerificaFirma;\n";
    const int rigaNodo = 5;
    controlli +=
        "static_assert(std::is_same<decltype(NodoLista::valore), int>::value && "
        "std::is_same<decltype(NodoLista::succ), NodoLista*>::value && "
        "offsetof(NodoLista, valore) == 0 && offsetof(NodoLista, succ) == sizeof(void*) && "
        "sizeof(NodoLista) == 2 * sizeof(void*), \"NodoLista\");\n";
    for (std::size_t k = 0; k < sue.size(); ++k) {
        const Firma& f = firma(trovate[sue[k]].funzione);
        std::string parametri = demangla(f.simbolo);
        parametri = parametri.substr(parametri.find('('));
        const std::string numero = std::to_string(k);
        controlli.append("template <> struct ListaVerificaFirma<")
            .append(numero)
            .append(", ")
            .append(tipoRitornato(f.funzione))
            .append(" (*)")
            .append(parametri)
            .append("> {};\nListaVerificaFirma<")
            .append(numero)
            .append(", decltype(&::")
            .append(f.nome)
            .append(")> listaVerificaFirma")
            .append(numero)
            .append(";\n");
    }
    const std::string nomeControlli = scratch + "/firme.cpp";
    {
        std::ofstream uscita(nomeControlli, std::ios::trunc);
        uscita << controlli;
    }
    const std::string errori = scratch + "/firme.txt";
    if (eseguiStrumento({compilatore, "-std=c++17", "-fsyntax-only", "-w", "-I" + include,
                         "-fno-diagnostics-color", "-include", assoluti[sorgente], nomeControlli},
                        "", errori, limitiCompilatore()) == 0) {
        return;
    }
    // path:line:col: error: ..., on the file of checks.
    std::vector<std::string> erroreSullaRiga(static_cast<std::size_t>(rigaNodo) + 2 * sue.size() +
                                             1);
    std::istringstream righe(leggiFile(errori));
    std::string riga;
    const std::string prefisso = nomeControlli + ":";
    while (std::getline(righe, riga)) {
        if (riga.compare(0, prefisso.size(), prefisso) != 0 ||
            riga.find(": error: ") == std::string::npos) {
            continue;
        }
        const std::size_t numero = std::strtoul(riga.c_str() + prefisso.size(), nullptr, 10);
        if (numero < erroreSullaRiga.size() && erroreSullaRiga[numero].empty()) {
            erroreSullaRiga[numero] = riga;
        }
    }
    std::vector<bool> via(sue.size(), false);
    for (std::size_t k = 0; k < sue.size(); ++k) {
        const Definizione& d = trovate[sue[k]];
        const Firma& f = firma(d.funzione);
        if (!erroreSullaRiga[static_cast<std::size_t>(rigaNodo)].empty()) {
            omonime.push_back(Omonima{postoDi(d.riga), firmaDiListaH(f), &f,
                                      "its NodoLista is the source's own, whose members differ "
                                      "from lista.h's { int valore; NodoLista* succ; }"});
            via[k] = true;
            continue;
        }
        // The learner's type, as the error names it: ListaVerificaFirma<K, TYPE>.
        const std::string& errore =
            erroreSullaRiga[static_cast<std::size_t>(rigaNodo) + 2 * (k + 1)];
        const std::string cerca = "ListaVerificaFirma<" + std::to_string(k) + ", ";
        const std::size_t inizio = errore.find(cerca);
        if (inizio == std::string::npos) {
            continue;
        }
        std::size_t fine = inizio + cerca.size();
        for (int aperte = 1; fine < errore.size(); ++fine) {
            aperte += errore[fine] == '<' ? 1 : errore[fine] == '>' ? -1 : 0;
            if (aperte == 0) {
                break;
            }
        }
        std::string tipo = errore.substr(inizio + cerca.size(), fine - inizio - cerca.size());
        const std::size_t puntatore = tipo.find("(*)");
        if (puntatore != std::string::npos) {
            tipo.replace(puntatore, 3, f.nome);
        }
        omonime.push_back(Omonima{postoDi(d.riga), tipo, &f, ""});
        via[k] = true;
    }
    for (std::size_t k = sue.size(); k-- > 0;) {
        if (via[k]) {
            trovate.erase(trovate.begin() + static_cast<std::ptrdiff_t>(sue[k]));
        }
    }
}

// --- A crash, as the sanitizer reported it ----------------------------------------

// The sanitizer's report in one line, and the first place in the learner's
// sources on its first stack. The bench runs unsymbolized (a report must
// fit in a case's CPU time); its frames are symbolized here with addr2line.
std::string descriviCrash(const std::string& rapporto, const std::string& programma,
                          const std::string& scratch, const std::vector<std::string>& sorgenti,
                          const std::vector<std::string>& assoluti) {
    std::istringstream righe(rapporto);
    std::string riga;
    std::string tipo;
    std::string ub;
    std::vector<std::string> offset;
    bool primaPila = true;
    bool inPila = false;
    while (std::getline(righe, riga)) {
        const std::size_t asan = riga.find("ERROR: AddressSanitizer: ");
        if (asan != std::string::npos && tipo.empty()) {
            tipo = riga.substr(asan + 7);
            const std::size_t su = tipo.find(" on ");
            tipo = tipo.substr(0, su);
            const std::size_t spazio = tipo.find(' ', std::string("AddressSanitizer: ").size());
            if (tipo.find("SEGV") == std::string::npos) {
                tipo = tipo.substr(0, spazio);
            }
        }
        // The summary names the kind when the first line does not
        // ("requested allocation size ... exceeds ..."); SEGV's first line
        // says more (the address).
        const std::string resoconto = "SUMMARY: AddressSanitizer: ";
        if (riga.rfind(resoconto, 0) == 0 && riga.compare(resoconto.size(), 4, "SEGV") != 0) {
            tipo =
                "AddressSanitizer: " +
                riga.substr(resoconto.size(), riga.find(' ', resoconto.size()) - resoconto.size());
        }
        // The bench's own report: a node freed with free().
        const std::string banco = "==ListaVerifica: ERROR: ";
        if (riga.rfind(banco, 0) == 0 && tipo.empty()) {
            tipo = riga.substr(banco.size());
        }
        const std::size_t ubsan = riga.find(": runtime error: ");
        if (ubsan != std::string::npos && ub.empty()) {
            ub = riga;
        }
        const std::size_t frame = riga.find_first_not_of(' ');
        if (frame != std::string::npos && riga.compare(frame, 1, "#") == 0) {
            inPila = true;
            if (primaPila) {
                const std::size_t piu = riga.rfind("+0x");
                const std::size_t chiusa = riga.rfind(')');
                if (piu != std::string::npos && chiusa != std::string::npos && chiusa > piu &&
                    riga.find(programma) != std::string::npos) {
                    offset.push_back(riga.substr(piu + 1, chiusa - piu - 1));
                }
            }
        } else if (inPila) {
            primaPila = false;
            inPila = false;
        }
    }
    std::string dove;
    std::string funzione;
    if (!offset.empty()) {
        std::vector<std::string> comando = {"addr2line", "-f", "-C", "-e", programma};
        comando.insert(comando.end(), offset.begin(), offset.end());
        std::string testo;
        uscitaDi(comando, scratch + "/addr2line.txt", testo);
        std::istringstream coppie(testo);
        std::string nome;
        std::string posto;
        std::vector<std::string> chiamanti;  // the functions of the frames above
        // A stack that overflowed stops wherever the last call ran out of
        // room (its first line, or the line of the call): the place is the
        // first of the learner's lines that called a function already on
        // the stack, the call that kept recursing; the first of the
        // learner's lines when none did.
        const bool pila = tipo == "AddressSanitizer: stack-overflow";
        std::string primo;
        std::string primaFunzione;
        while (dove.empty() && std::getline(coppie, nome) && std::getline(coppie, posto)) {
            posto = posto.substr(0, posto.find(" (discriminator"));
            std::string file;
            int numero = 0;
            dividiRiga(posto, file, numero);
            const std::string sorgente = nomeSorgente(file, sorgenti, assoluti);
            if (!sorgente.empty() && numero > 0) {
                const std::string qui = sorgente + ":" + std::to_string(numero);
                if (primo.empty()) {
                    primo = qui;
                    primaFunzione = nome;
                }
                if (!pila ||
                    std::find(chiamanti.begin(), chiamanti.end(), nome) != chiamanti.end()) {
                    dove = qui;
                    funzione = nome;
                }
            }
            chiamanti.push_back(nome);
        }
        if (dove.empty()) {
            dove = primo;
            funzione = primaFunzione;
        }
    }
    std::string sommario;
    if (!ub.empty()) {
        // "path:line:col: runtime error: text", with the learner's name.
        const std::size_t fine = ub.find(": runtime error: ");
        std::string file;
        int numero = 0;
        std::string luogo = ub.substr(0, fine);
        const std::size_t colonna = luogo.rfind(':');
        dividiRiga(luogo.substr(0, colonna), file, numero);
        const std::string sorgente = nomeSorgente(file, sorgenti, assoluti);
        if (!sorgente.empty() && numero > 0) {
            dove = sorgente + ":" + std::to_string(numero);
        }
        sommario = "UndefinedBehaviorSanitizer: " + ub.substr(fine + 17);
    } else if (!tipo.empty()) {
        sommario = tipo + (funzione.empty() ? "" : " in " + funzione);
    } else {
        sommario = "it was stopped";
    }
    return (dove.empty() ? "it crashed: " : "it crashed at " + dove + ": ") + sommario;
}

// --- Checking a function ------------------------------------------------------------

struct Banco {
    std::string programma;  // the bench linked with the learner's code
    std::string cartella;   // the scratch folder
    std::vector<std::string> sorgenti;
    std::vector<std::string> assoluti;
};

// One run of the bench. Fills the result lines it wrote; returns false when
// it ended without finishing (crash, time), with the index of the case it
// was on and how it ended in c.
bool lancia(const Banco& b, const std::vector<std::string>& argomenti,
            std::vector<std::string>& righe, std::uint64_t& indice, Controesempio& c) {
    const std::string progresso = b.cartella + "/progresso";
    const std::string esiti = b.cartella + "/esiti";
    const std::string errori = b.cartella + "/errori";
    std::error_code codice;
    fs::remove(progresso, codice);
    fs::remove(esiti, codice);
    std::vector<std::string> comando = {b.programma};
    comando.insert(comando.end(), argomenti.begin(), argomenti.end());
    comando.insert(comando.end(), {progresso, esiti});
    const int stato = eseguiControllo(comando, b.cartella, errori, 120);
    righe.clear();
    std::istringstream testo(leggiFile(esiti));
    std::string riga;
    bool fine = false;
    std::string crash;  // the nodes when it crashed, if the bench wrote them
    while (std::getline(testo, riga)) {
        if (riga.compare(0, 5, "fine ") == 0) {
            fine = true;
        } else if (riga.compare(0, 6, "crash ") == 0) {
            crash = riga;
        } else {
            righe.push_back(riga);
        }
    }
    if (stato == 0 && fine) {
        return true;
    }
    const std::string p = leggiFile(progresso);
    indice = 0;
    if (p.size() == sizeof indice) {
        std::memcpy(&indice, p.data(), sizeof indice);
    }
    c.finito = false;
    c.ottenuto = Risultato();
    if (segnaleRicevuto != 0) {
        c.tipo = Tipo::crash;
        c.motivo = "interrupted";
    } else if (stato == 87) {
        c.tipo = Tipo::memoria;
        c.motivo = "it asked for more than 64 MiB of memory in one call";
    } else if (stato == 124 || stato == 128 + SIGXCPU) {
        c.tipo = Tipo::tempo;
        c.motivo = "it did not return: it ran for more than 100 ms of CPU time";
    } else if (stato == 123) {
        c.tipo = Tipo::tempo;
        c.motivo = "it did not return: it waited for more than 1 s";
    } else if (stato == 125) {
        c.tipo = Tipo::tempo;
        c.motivo =
            "the program's static initialisation did not end: the initialisers of its "
            "globals ran for more than 100 ms of CPU time or 1 s, before any function "
            "was called";
    } else if (stato == 86 || stato == 128 + SIGABRT || stato == 128 + SIGSEGV ||
               stato == 128 + SIGBUS || stato == 128 + SIGFPE || stato == 128 + SIGILL) {
        c.tipo = Tipo::crash;
        // Symbolized once the case is the counterexample: addr2line on a
        // sanitized program takes a good part of a second.
        c.rapporto = leggiFile(errori);
        std::uint64_t alCrash = 0;
        c.alCrash = leggiCrash(crash, alCrash, c.ottenuto) && alCrash == indice;
        if (!c.alCrash) {
            c.ottenuto = Risultato();
        }
    } else {
        c.tipo = Tipo::crash;
        c.motivo = stato > 128 ? "it was killed by signal " + std::to_string(stato - 128)
                               : "it ended the program with status " + std::to_string(stato);
    }
    return false;
}

bool leggiRiga(const std::string& riga, std::uint64_t& indice, Controesempio& c) {
    return leggiEsito(riga, indice, c.tipo, c.ottenuto, c.motivo);
}

// The generated cases, the small ones and then casi random ones, up to the
// first that fails, in children of casiPerFiglio cases each, well within a
// child's CPU limit.
constexpr std::uint64_t casiPerFiglio = 200000;

void controlla(const Banco& b, Funzione f, std::uint64_t seme, std::uint64_t casi, Verdetto& v) {
    const std::uint64_t tutti = numeroPiccoli(f) + casi;
    for (std::uint64_t da = 0; da < tutti && segnaleRicevuto == 0; da += casiPerFiglio) {
        const std::uint64_t quanti = std::min(casiPerFiglio, tutti - da);
        std::vector<std::string> righe;
        std::uint64_t indice = 0;
        Controesempio c;
        const bool finito = lancia(b,
                                   {"genera", firma(f).nome, std::to_string(seme),
                                    std::to_string(da), std::to_string(quanti)},
                                   righe, indice, c);
        if (finito && righe.empty()) {
            continue;
        }
        if (finito && !leggiRiga(righe[0], indice, c)) {
            c.tipo = Tipo::crash;
            c.finito = false;
            c.motivo = "the bench wrote '" + righe[0] + "'";
        }
        v.giusta = false;
        v.casi = indice + 1;
        v.piccolo = indice < numeroPiccoli(f);
        c.caso = generaCaso(f, seme, indice);
        v.controesempio = c;
        return;
    }
    v.casi = tutti;
}

// Runs the cases on the bench in their order, each run of the bench up to
// about a million values, and stops at the first that fails: true with it
// in c.
bool primoFallito(const Banco& b, Funzione f, const std::vector<Caso>& candidati,
                  Controesempio& c) {
    const std::string fileCasi = b.cartella + "/casi";
    constexpr std::size_t valoriPerFile = 1u << 20;
    std::size_t da = 0;
    while (da < candidati.size() && segnaleRicevuto == 0) {
        std::ofstream file(fileCasi, std::ios::trunc);
        std::size_t a = da;
        for (std::size_t valori = 0; a < candidati.size() && (a == da || valori < valoriPerFile);
             ++a) {
            valori += candidati[a].lista.size() + 3;
            file << scriviCaso(candidati[a]) << '\n';
        }
        file.close();
        std::vector<std::string> righe;
        std::uint64_t indice = 0;
        Controesempio fallito;
        const bool finito = lancia(b, {"prova", firma(f).nome, fileCasi}, righe, indice, fallito);
        for (const std::string& riga : righe) {
            std::uint64_t i = 0;
            Controesempio esito;
            if (leggiRiga(riga, i, esito) && esito.tipo != Tipo::nessuno) {
                esito.caso = candidati[da + i];
                c = esito;
                return true;
            }
        }
        if (!finito) {
            fallito.caso = candidati[da + indice];
            c = fallito;
            return true;
        }
        da = a;
    }
    return false;
}

// Shrinks a failing case: the simplest of the simplifications of the
// current case that fails, whatever its kind of failure, takes its place,
// until none fails. On a long list, those of the same length (its values)
// go first: once its values are alike, the parts removed are alike too, and
// few cases are left to run, where each of a list of any values is another
// case as long as the list.
void riduci(const Banco& b, Funzione f, Controesempio& c) {
    for (int passo = 0; passo < 10000 && segnaleRicevuto == 0; ++passo) {
        std::vector<Caso> candidati = semplificazioni(f, c.caso);
        const std::size_t n = c.caso.lista.size();
        if (n > nodiValoreAValore) {
            const auto stessaLunghezza =
                std::stable_partition(candidati.begin(), candidati.end(),
                                      [n](const Caso& k) { return k.lista.size() == n; });
            const std::vector<Caso> valori(candidati.begin(), stessaLunghezza);
            if (primoFallito(b, f, valori, c)) {
                continue;
            }
            candidati.erase(candidati.begin(), stessaLunghezza);
        }
        if (!primoFallito(b, f, candidati, c)) {
            return;
        }
    }
}

// --- Output ----------------------------------------------------------------------------

std::string elenco(const std::vector<int>& valori) {
    std::string s = "[";
    for (std::size_t i = 0; i < valori.size(); ++i) {
        s += (i > 0 ? " " : "") + std::to_string(valori[i]);
    }
    return s + "]";
}

// The call as the learner would write it: InsPos(lista, 0, 1).
std::string chiamata(Funzione f, const Caso& c) {
    const Firma& fi = firma(f);
    std::string s = std::string(fi.nome) + "(" + testoCollegamento(nodiPrimaDelCollegamento(f, c));
    if (fi.haValore) {
        s += fi.valoreUscita ? ", valore" : ", " + std::to_string(c.valore);
    }
    if (fi.haPos) {
        s += ", " + std::to_string(c.pos);
    }
    s += ")";
    // valore by reference: a variable, so that the call compiles as written.
    if (fi.valoreUscita) {
        s = "int valore = " + std::to_string(c.valore) + "; " + s + ";";
    }
    return s + " on " + elenco(c.lista);
}

std::string ritornato(Funzione f, long long r) {
    if (f == Funzione::ribaltaRicorsivo) {
        return r != 0 ? "the reference it was given" : "another reference";
    }
    if (f == Funzione::esiste) {
        return r != 0 ? "true" : "false";
    }
    return std::to_string(r);
}

// What the call gave, in the words of its kind of failure.
std::string dato(Funzione f, Tipo t, const Risultato& r) {
    switch (t) {
        case Tipo::valore:
            return "valore " + std::to_string(r.valore.value_or(0));
        case Tipo::ritorna:
            return "returned " + ritornato(f, r.ritorna.value_or(0));
        case Tipo::memoria: {
            const auto quanti = [](std::size_t n, const char* uno, const char* piu) {
                return std::to_string(n) + " " + (n == 1 ? uno : piu);
            };
            std::string memoria;
            if (r.allocati > 0) {
                memoria = quanti(r.allocati, "block", "blocks") + " left allocated";
            }
            if (r.liberati > 0) {
                memoria +=
                    (memoria.empty() ? "" : ", ") + quanti(r.liberati, "node", "nodes") + " freed";
            }
            return elenco(r.lista) + " (" +
                   (memoria.empty() ? std::string("nothing allocated or freed") : memoria) + ")";
        }
        default:
            return elenco(r.lista);
    }
}

// A list that the call closed into a cycle shows the values up to where it
// comes back, then an ellipsis; one that links something other than a node,
// the values up to there, then a question mark.
std::string datoOttenuto(Funzione f, const Controesempio& c) {
    std::string s = dato(f, c.tipo, c.ottenuto);
    const char* coda = nullptr;
    if (c.tipo == Tipo::lista && c.motivo.find("the list has a cycle") == 0) {
        coda = "...";
    } else if (c.tipo == Tipo::lista &&
               c.motivo.find("memory that is not a node of the list") != std::string::npos) {
        coda = "?";
    }
    if (coda != nullptr) {
        s.insert(s.size() - 1, std::string(c.ottenuto.lista.empty() ? "" : " ") + coda);
    }
    return s;
}

// The verdict line of a wrong function after "NAME is wrong: ": the call,
// then what it gave against what it should have; where the two would read
// the same (a link to a freed node, the right values in copied nodes), what
// differs instead.
std::string fraseVerdetto(Funzione f, const Controesempio& c) {
    const Risultato att = atteso(f, c.caso);
    const std::string s = chiamata(f, c.caso) + " ";
    if (c.tipo == Tipo::crash) {
        return s + "crashed";
    }
    if (c.tipo == Tipo::tempo) {
        return s + "did not return";
    }
    if (!c.finito) {
        return s + "ran out of memory";
    }
    if (c.tipo == Tipo::ritorna) {
        return s + "returned " + ritornato(f, c.ottenuto.ritorna.value_or(0)) + ", expected " +
               ritornato(f, att.ritorna.value_or(0));
    }
    const std::string ottenuto = datoOttenuto(f, c);
    const std::string voluto = dato(f, c.tipo, att);
    if (ottenuto == voluto) {
        const char* ma = c.tipo == Tipo::nodi ? "in other nodes than expected"
                         : c.motivo.find("freed") != std::string::npos
                             ? "with a link to a freed node"
                             : "not with the memory expected";
        return s + "gave " + elenco(c.ottenuto.lista) + " as expected, but " + ma;
    }
    return s + "gave " + ottenuto + ", expected " + voluto;
}

std::string posto(const Verdetto& v, const std::vector<std::string>& sorgenti) {
    const std::string& file = sorgenti[v.definizione.sorgente];
    return v.definizione.riga > 0 ? file + ":" + std::to_string(v.definizione.riga) : file;
}

// The nodes a call left (or left when it crashed) into j: "testa" and "nodi".
void jsonNodi(const Risultato& r, Json& j) {
    // A link: a node's id, null, or "ignoto" for memory that is no node.
    const auto collegamento = [](long long a) {
        return a > 0 ? Json(a) : a == 0 ? Json(nullptr) : Json("ignoto");
    };
    j["testa"] = collegamento(r.testa);
    j["nodi"] = Json::array();
    for (const NodoRimasto& nodo : r.nodi) {
        Json record = {{"id", nodo.id}};
        record["stato"] = nodo.stato == StatoRimasto::collegato ? "collegato"
                          : nodo.stato == StatoRimasto::perso   ? "perso"
                          : nodo.stato == StatoRimasto::ignoto  ? "ignoto"
                                                                : "liberato";
        // A node whose memory could not be read: neither its value nor its link.
        if (nodo.stato != StatoRimasto::ignoto) {
            record["valore"] = nodo.valore;
        }
        if (nodo.stato == StatoRimasto::collegato || nodo.stato == StatoRimasto::perso) {
            record["succ"] = collegamento(nodo.succ);
        }
        j["nodi"].push_back(record);
    }
}

Json jsonRisultato(Funzione f, const Risultato& r) {
    Json j;
    j["lista"] = r.lista;
    j["valore"] = r.valore ? Json(*r.valore) : Json(nullptr);
    if (!r.ritorna) {
        j["ritorna"] = nullptr;
    } else if (f == Funzione::ribaltaRicorsivo) {
        j["ritorna"] = *r.ritorna != 0 ? "lista" : "altro";
    } else if (f == Funzione::esiste) {
        j["ritorna"] = *r.ritorna != 0;
    } else {
        j["ritorna"] = *r.ritorna;
    }
    j["allocati"] = r.allocati;
    j["liberati"] = r.liberati;
    if (!r.nodi.empty() || r.testa != 0) {
        jsonNodi(r, j);
    }
    return j;
}

}  // namespace

// SIGINT, SIGTERM or SIGHUP: what runs is killed, the scratch folder removed,
// and ListaVerifica ends with 128 + the signal's number.

// Installed, the files lie at fixed places relative to the program's own
// folder, so that the tree can be moved; where it was built (or when they
// are not found), they are those of the build tree.
bool trovaPercorsi(Percorsi& p) {
    const std::string qui = comando::cartellaEseguibile();
    std::error_code codice;
    const bool nelBuild = !qui.empty() && fs::equivalent(qui, LISTA_BUILD_BIN, codice);
    if (!qui.empty() && !nelBuild) {
        const fs::path banco = fs::path(qui) / LISTA_INST_BANCO;
        if (fs::exists(banco, codice)) {
            p.banco = banco.lexically_normal().string();
            p.include = (fs::path(qui) / LISTA_INST_INCLUDE).lexically_normal().string();
            return true;
        }
    }
    if (!fs::exists(LISTA_BUILD_BANCO, codice)) {
        return false;
    }
    p.banco = LISTA_BUILD_BANCO;
    p.include = LISTA_BUILD_INCLUDE;
    return true;
}

namespace {

// The learner's sources, compiled one object each with the sanitizers.
struct Compilati {
    std::string compilatore;            // the one the bench was built with, or c++
    std::vector<std::string> assoluti;  // the sources, each a canonical path
    std::vector<std::string> oggetti;
    std::vector<Definizione> trovate;  // the functions of lista.h they define
    std::vector<Omonima> omonime;      // and those named as one, unchecked
};

// Compiles each source into the scratch folder cartella, finds the functions
// it defines and sets aside its main. Returns 0, 2 after saying why a source
// could not be compiled or read, or 128 + N after signal N.
int compilaSorgenti(const Percorsi& percorsi, const std::vector<std::string>& sorgenti,
                    const std::string& cartella, Compilati& compilati) {
    for (const std::string& s : sorgenti) {
        std::error_code codice;
        compilati.assoluti.push_back(fs::weakly_canonical(s, codice).string());
    }
    // The compiler this tree was built with, whose sanitizers the bench
    // was built for; c++ when it is gone.
    const std::string compilatore = access(LISTA_CXX, X_OK) == 0 ? LISTA_CXX : "c++";
    compilati.compilatore = compilatore;
    const std::vector<std::string> sanitizzatori = {
        "-fsanitize=address,undefined", "-fno-sanitize-recover=all", "-fno-omit-frame-pointer"};
    for (std::size_t i = 0; i < sorgenti.size(); ++i) {
        const std::string oggetto = cartella + "/sorgente" + std::to_string(i) + ".o";
        std::vector<std::string> comando = {compilatore, "-std=c++17", "-g", "-O0",
                                            "-I" + percorsi.include};
        comando.insert(comando.end(), sanitizzatori.begin(), sanitizzatori.end());
        comando.insert(comando.end(), {"-c", comando::comeFile(sorgenti[i]), "-o", oggetto});
        const int stato = eseguiStrumento(comando, "", "", limitiCompilatore());
        if (segnaleRicevuto != 0) {
            return 128 + segnaleRicevuto;
        }
        if (stato != 0) {
            return errore(stato == 127 || stato < 0
                              ? "cannot run the compiler " + compilatore
                              : sorgenti[i] + " did not compile (" + compilatore + " -std=c++17)");
        }
        bool haMain = false;
        if (!definizioni(oggetto, cartella, i, sorgenti, compilati.assoluti, compilati.trovate,
                         compilati.omonime, haMain)) {
            return errore("cannot read the symbols of " + sorgenti[i] + " (nm, from binutils)");
        }
        controllaFirme(compilatore, percorsi.include, cartella, i, sorgenti, compilati.assoluti,
                       compilati.trovate, compilati.omonime);
        // The learner's main gives way to the bench's.
        if (haMain && eseguiStrumento({"objcopy", "--weaken-symbol=main", oggetto}) != 0) {
            return errore("cannot set aside the main of " + sorgenti[i] + " (objcopy)");
        }
        compilati.oggetti.push_back(oggetto);
    }
    return 0;
}

// The functions to check, of those the sources define: each once (an inline
// one may be in several objects, and the linker keeps the first), in the
// order of the sources and their lines, only those of --funzione when it is
// given. Warns of the namesakes not checked. Returns 0, or 2 after saying
// why there is none to check.
int scegliFunzioni(const Richiesta& richiesta, const Compilati& compilati,
                   std::vector<Definizione>& scelte) {
    const std::vector<std::string>& sorgenti = richiesta.sorgenti;
    for (const Omonima& o : compilati.omonime) {
        const std::string perche =
            o.perche.empty() ? "its signature differs from lista.h's" : o.perche;
        std::fprintf(stderr,
                     "%s: warning: %s is not checked: %s\n%s: note: here:    %s\n%s: note: "
                     "lista.h: %s\n",
                     o.dove.c_str(), o.firma->nome, perche.c_str(), o.dove.c_str(), o.sua.c_str(),
                     o.dove.c_str(), firmaDiListaH(*o.firma).c_str());
    }
    if (compilati.trovate.empty()) {
        std::string elencoSorgenti;
        for (const std::string& s : sorgenti) {
            elencoSorgenti += (elencoSorgenti.empty() ? "" : ", ") + s;
        }
        return errore(elencoSorgenti +
                      ": defines none of the list's functions with the signatures of lista.h "
                      "(InsTesta(NodoLista*& lista, int valore), ...)");
    }
    // One function defined by two sources: the program could not link.
    const auto posto = [&sorgenti](const Definizione& d) {
        return sorgenti[d.sorgente] + (d.riga > 0 ? ":" + std::to_string(d.riga) : "");
    };
    for (std::size_t i = 0; i < compilati.trovate.size(); ++i) {
        for (std::size_t j = i + 1; j < compilati.trovate.size(); ++j) {
            const Definizione& a = compilati.trovate[i];
            const Definizione& b = compilati.trovate[j];
            if (a.funzione == b.funzione && a.sorgente != b.sorgente) {
                return errore(std::string(firma(a.funzione).nome) + " is defined twice, at " +
                              posto(a) + " and at " + posto(b) +
                              ": a program defines each function once");
            }
        }
    }
    std::vector<Definizione> trovate;
    for (const Definizione& d : compilati.trovate) {
        bool vista = false;
        for (const Definizione& u : trovate) {
            vista = vista || u.funzione == d.funzione;
        }
        if (!vista) {
            trovate.push_back(d);
        }
    }
    std::stable_sort(
        trovate.begin(), trovate.end(), [](const Definizione& a, const Definizione& b) {
            return a.sorgente != b.sorgente ? a.sorgente < b.sorgente : a.riga < b.riga;
        });
    for (const std::string& nome : richiesta.funzioni) {
        bool definita = false;
        for (const Definizione& d : trovate) {
            definita = definita || nome == firma(d.funzione).nome;
        }
        if (!definita) {
            return errore("--function " + nome + ": the sources do not define it");
        }
    }
    for (const Definizione& d : trovate) {
        bool scelta = richiesta.funzioni.empty();
        for (const std::string& nome : richiesta.funzioni) {
            scelta = scelta || nome == firma(d.funzione).nome;
        }
        if (scelta) {
            scelte.push_back(d);
        }
    }
    return 0;
}

// Links the learner's objects with the bench into b.programma. Returns 0, 2
// after saying that they did not link, or 128 + N after signal N.
int collegaBanco(const Percorsi& percorsi, const Compilati& compilati, const Banco& b) {
    std::vector<std::string> collega = {compilati.compilatore, "-fsanitize=address,undefined"};
    collega.insert(collega.end(), compilati.oggetti.begin(), compilati.oggetti.end());
    collega.insert(collega.end(), {"-Wl,--whole-archive", percorsi.banco, "-Wl,--no-whole-archive",
                                   "-o", b.programma});
    const int statoCollega = eseguiStrumento(collega);
    if (segnaleRicevuto != 0) {
        return 128 + segnaleRicevuto;
    }
    if (statoCollega != 0) {
        return errore("the sources did not link with the library (" + compilati.compilatore + ")");
    }
    return 0;
}

using Orologio = std::chrono::steady_clock;

double secondiDa(Orologio::time_point da) {
    return std::chrono::duration<double>(Orologio::now() - da).count();
}

// Runs each chosen function's cases on the bench and shrinks the first that
// fails, into verdetti. With tempi, says how long each took on the standard
// error; otherwise, where that is a terminal, says there which function is
// being checked, on a line rewritten in place and erased at the end.
// Returns 0, or 128 + N after signal N.
int controllaFunzioni(const Banco& b, const Richiesta& richiesta,
                      const std::vector<Definizione>& scelte, bool tempi,
                      std::vector<Verdetto>& verdetti) {
    verdetti.clear();
    const bool avanzamento = !tempi && isatty(STDERR_FILENO) != 0;
    for (const Definizione& d : scelte) {
        if (avanzamento) {
            std::fprintf(stderr, "\r\033[KListaVerifica: %zu of %zu functions checked; now %s",
                         verdetti.size(), scelte.size(), firma(d.funzione).nome);
        }
        Verdetto v;
        v.definizione = d;
        const auto inizioCasi = Orologio::now();
        controlla(b, d.funzione, richiesta.seme, richiesta.casi, v);
        const double secondiCasi = secondiDa(inizioCasi);
        const auto inizioRiduzione = Orologio::now();
        // The first small case that fails is the simplest of them: the
        // simpler ones all ran before it. A random one is shrunk. Then the
        // cases of interest simpler than it run, in the same order, and the
        // first that fails takes its place: the same case under every seed.
        if (!v.giusta && !v.piccolo) {
            riduci(b, d.funzione, v.controesempio);
        }
        if (!v.giusta && segnaleRicevuto == 0) {
            primoFallito(b, d.funzione, interessantiPrima(d.funzione, v.controesempio.caso),
                         v.controesempio);
        }
        Controesempio& ce = v.controesempio;
        if (!v.giusta && ce.tipo == Tipo::crash && ce.motivo.empty()) {
            ce.motivo = descriviCrash(ce.rapporto, b.programma, b.cartella, b.sorgenti, b.assoluti);
        }
        if (tempi) {
            std::fprintf(stderr, "tempo %s casi %llu %.3f riduzione %.3f\n", firma(d.funzione).nome,
                         static_cast<unsigned long long>(v.casi), secondiCasi,
                         v.giusta ? 0.0 : secondiDa(inizioRiduzione));
        }
        if (segnaleRicevuto != 0) {
            if (avanzamento) {
                std::fputs("\r\033[K", stderr);
            }
            return 128 + segnaleRicevuto;
        }
        verdetti.push_back(v);
    }
    if (avanzamento) {
        std::fputs("\r\033[K", stderr);
    }
    return 0;
}

// Runs the bench on no case: the static initialisation of the learner's
// globals, and everything before the first case, must end, as a call must,
// and not crash; otherwise no function is to blame. Returns 0, or 2 after
// saying why.
int provaAvvio(const Banco& b, const std::vector<Definizione>& scelte) {
    if (scelte.empty()) {
        return 0;
    }
    std::vector<std::string> righe;
    std::uint64_t indice = 0;
    Controesempio c;
    if (lancia(b, {"genera", firma(scelte[0].funzione).nome, "1", "0", "0"}, righe, indice, c) ||
        segnaleRicevuto != 0) {
        return segnaleRicevuto != 0 ? 128 + segnaleRicevuto : 0;
    }
    if (c.tipo == Tipo::crash && c.motivo.empty()) {
        c.motivo = descriviCrash(c.rapporto, b.programma, b.cartella, b.sorgenti, b.assoluti);
        c.motivo =
            "the program crashed before any function was called, in its static "
            "initialisation: " +
            c.motivo;
    }
    std::string elenco;
    for (const std::string& s : b.sorgenti) {
        elenco += (elenco.empty() ? "" : ", ") + s;
    }
    return errore(elenco + ": not checked: " + c.motivo);
}

}  // namespace

int verificaSorgenti(const Percorsi& percorsi, const Richiesta& richiesta,
                     const std::string& cartella, std::vector<Verdetto>& verdetti) {
    const auto inizio = Orologio::now();
    Compilati compilati;
    int stato = compilaSorgenti(percorsi, richiesta.sorgenti, cartella, compilati);
    if (stato != 0) {
        return stato;
    }
    std::vector<Definizione> scelte;
    if ((stato = scegliFunzioni(richiesta, compilati, scelte)) != 0) {
        return stato;
    }
    Banco b;
    b.programma = cartella + "/banco";
    b.cartella = cartella;
    b.sorgenti = richiesta.sorgenti;
    b.assoluti = compilati.assoluti;
    if ((stato = collegaBanco(percorsi, compilati, b)) != 0) {
        return stato;
    }
    // LISTA_VERIFICA_TEMPI: the bench it linked, and how long each phase
    // took, on the standard error, for the benchmark
    // (bench/verifica_velocita.py) and the install test.
    const bool tempi = std::getenv("LISTA_VERIFICA_TEMPI") != nullptr;
    if (tempi) {
        std::fprintf(stderr, "banco %s\ntempo compilazione %.3f\n", percorsi.banco.c_str(),
                     secondiDa(inizio));
    }
    if ((stato = provaAvvio(b, scelte)) != 0) {
        return stato;
    }
    return controllaFunzioni(b, richiesta, scelte, tempi, verdetti);
}

std::string testoVerdetti(const std::vector<Verdetto>& verdetti, const Richiesta& richiesta) {
    const std::vector<std::string>& sorgenti = richiesta.sorgenti;
    std::string testo;
    std::size_t sbagliate = 0;
    for (const Verdetto& v : verdetti) {
        if (v.giusta) {
            continue;
        }
        ++sbagliate;
        const Funzione f = v.definizione.funzione;
        const Controesempio& c = v.controesempio;
        const std::string riga =
            posto(v, sorgenti) + ": " + firma(f).nome + " is wrong: " + fraseVerdetto(f, c);
        testo += riga + "\n" + posto(v, sorgenti) + ": note: " + c.motivo + "\n";
    }
    for (const Verdetto& v : verdetti) {
        if (v.giusta) {
            testo += posto(v, sorgenti) + ": " + firma(v.definizione.funzione).nome +
                     " is right (" + std::to_string(v.casi) + " cases)\n";
        }
    }
    const std::size_t giuste = verdetti.size() - sbagliate;
    testo += "ListaVerifica: " + std::to_string(verdetti.size()) + " function" +
             (verdetti.size() == 1 ? "" : "s") + " checked: " + std::to_string(giuste) +
             " right, " + std::to_string(sbagliate) + " wrong (" + std::to_string(richiesta.casi) +
             " random cases each after the small ones, seed " + std::to_string(richiesta.seme) +
             ")\n";
    return testo;
}

std::string jsonVerdetti(const std::vector<Verdetto>& verdetti, const Richiesta& richiesta) {
    const std::vector<std::string>& sorgenti = richiesta.sorgenti;
    const std::uint64_t casi = richiesta.casi;
    const std::uint64_t seme = richiesta.seme;
    Json radice;
    radice["verifica"] = 1;
    radice["casi"] = casi;
    radice["seme"] = seme;
    radice["funzioni"] = Json::array();
    for (const Verdetto& v : verdetti) {
        const Funzione f = v.definizione.funzione;
        Json j;
        j["nome"] = firma(f).nome;
        j["file"] = sorgenti[v.definizione.sorgente];
        j["riga"] = v.definizione.riga > 0 ? Json(v.definizione.riga) : Json(nullptr);
        j["esito"] = v.giusta ? "giusta" : "sbagliata";
        j["casi"] = v.casi;
        if (!v.giusta) {
            const Controesempio& c = v.controesempio;
            Json ce;
            ce["lista"] = c.caso.lista;
            Json argomenti = Json::object();
            if (firma(f).haValore) {
                argomenti["valore"] = c.caso.valore;
            }
            if (firma(f).haPos) {
                argomenti["pos"] = c.caso.pos;
            }
            // ribaltaRicorsivo on a node's succ: the link, as the call writes it.
            if (nodiPrimaDelCollegamento(f, c.caso) > 0) {
                argomenti["lista"] = testoCollegamento(nodiPrimaDelCollegamento(f, c.caso));
            }
            ce["argomenti"] = argomenti;
            ce["atteso"] = jsonRisultato(f, atteso(f, c.caso));
            ce["ottenuto"] = c.finito ? jsonRisultato(f, c.ottenuto) : Json(nullptr);
            // The nodes as they were when it crashed, for the picture.
            if (c.alCrash) {
                Json crash = Json::object();
                jsonNodi(c.ottenuto, crash);
                ce["crash"] = crash;
            }
            ce["tipo"] = nomeTipo(c.tipo);
            ce["motivo"] = c.motivo;
            ce["frase"] = fraseVerdetto(f, c);
            j["controesempio"] = ce;
        }
        radice["funzioni"].push_back(j);
    }
    return radice.dump() + "\n";
}

}  // namespace verifica
