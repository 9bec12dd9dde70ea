// ListaShell's loop, run in-process on scripts held in memory: each command
// against the reference model, the output format, and every kind of bad
// input.
#include "shell.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "allocazioni.h"
#include "analizza.h"
#include "esegui.h"
#include "leggi.h"
#include "modello.h"
#include "registra.h"
#include "supporto.h"
#include "testo.h"

namespace {

struct Esecuzione {
    std::string uscita;
    std::string errori;
    int stato = -1;
};

std::string leggiFlusso(std::FILE* f, char*& dati, std::size_t& dimensione) {
    std::fclose(f);
    std::string s(dati, dimensione);
    std::free(dati);
    return s;
}

// Runs the loop on lettore with opzioni, its output and errors in memory.
Esecuzione eseguiLettore(Lettore& lettore, const OpzioniShell& opzioni) {
    char* datiUscita = nullptr;
    char* datiErrori = nullptr;
    std::size_t dimUscita = 0;
    std::size_t dimErrori = 0;
    std::FILE* uscita = open_memstream(&datiUscita, &dimUscita);
    std::FILE* errori = open_memstream(&datiErrori, &dimErrori);
    Registro registro;
    Esecuzione e;
    e.stato = eseguiShell(lettore, opzioni, registro, uscita, errori);
    chiudiLettore(lettore);
    e.uscita = leggiFlusso(uscita, datiUscita, dimUscita);
    e.errori = leggiFlusso(errori, datiErrori, dimErrori);
    return e;
}

// Runs script as the file "prova.lista"; interattivo runs it as a person at
// the prompt would, going on after an error.
Esecuzione esegui(const std::string& script, bool silenzioso = false, bool interattivo = false,
                  bool eco = false) {
    Lettore lettore;
    apriLettoreTesto(lettore, script);
    OpzioniShell opzioni;
    opzioni.silenzioso = silenzioso;
    opzioni.interattivo = interattivo;
    opzioni.eco = eco;
    opzioni.nome = "prova.lista";
    return eseguiLettore(lettore, opzioni);
}

std::string rigaLista(const modello::Lista& l) {
    std::string s;
    for (int v : l) {
        s += std::to_string(v) + "\t";
    }
    return s + "\n";
}

// A script that leaves valore at 77 and the list holding l, printing only
// "valore 77" under --quiet.
std::string preparazione(const modello::Lista& l) {
    std::string s = "InsTesta 77\nEstrTesta\nDelTesta\n";
    for (int v : l) {
        s += "InsCoda " + std::to_string(v) + "\n";
    }
    return s;
}

// ---------------------------------------------------------------------------
// Each command against the model, over lengths 0 to 4 and the positions
// worth trying on each: the result line, valore, the list after it, and
// whether a note says that the command did nothing.

struct CasoComando {
    std::string riga;
    // Applies the command to the model; returns the result line (empty
    // when none) and sets nulla when the command has nothing to act on.
    std::function<std::string(modello::Lista&, int& valore, bool& nulla)> modello;
};

std::vector<CasoComando> casiPer(const modello::Lista& l) {
    const auto n = static_cast<int>(l.size());
    const auto letto = [](int v) { return "valore " + std::to_string(v); };
    std::vector<CasoComando> casi = {
        {"InsTesta -5",
         [](modello::Lista& m, int&, bool&) {
             modello::insTesta(m, -5);
             return "";
         }},
        {"InsCoda 2147483647",
         [](modello::Lista& m, int&, bool&) {
             modello::insCoda(m, INT_MAX);
             return "";
         }},
        {"EstrTesta",
         [&](modello::Lista& m, int& v, bool& nulla) {
             nulla = m.empty();
             modello::estrTesta(m, v);
             return letto(v);
         }},
        {"EstrCoda",
         [&](modello::Lista& m, int& v, bool& nulla) {
             nulla = m.empty();
             modello::estrCoda(m, v);
             return letto(v);
         }},
        {"DelTesta",
         [](modello::Lista& m, int&, bool& nulla) {
             nulla = m.empty();
             modello::delTesta(m);
             return "";
         }},
        {"DelCoda",
         [](modello::Lista& m, int&, bool& nulla) {
             nulla = m.empty();
             modello::delCoda(m);
             return "";
         }},
        {"ribaltaIterativo",
         [](modello::Lista& m, int&, bool&) {
             modello::ribalta(m);
             return "";
         }},
        {"ribaltaRicorsivo",
         [](modello::Lista& m, int&, bool&) {
             modello::ribalta(m);
             return "";
         }},
        {"esiste 30",
         [](modello::Lista& m, int&, bool&) { return modello::esiste(m, 30) ? "true" : "false"; }},
        {"esiste 99",
         [](modello::Lista& m, int&, bool&) { return modello::esiste(m, 99) ? "true" : "false"; }},
        {"eliminaElemPostoDispari",
         [](modello::Lista& m, int&, bool&) {
             return "removed " + std::to_string(modello::eliminaElemPostoDispari(m));
         }},
        {"eliminaElemPostoPari",
         [](modello::Lista& m, int&, bool&) {
             return "removed " + std::to_string(modello::eliminaElemPostoPari(m));
         }},
        {"StampaLista", [](modello::Lista&, int&, bool&) { return ""; }},
    };
    for (int pos : {INT_MIN, -1, 0, 1, 2, n - 1, n, n + 1, INT_MAX}) {
        const std::string p = std::to_string(pos);
        // Below 1 it does something, yet gets a note: it inserts at index 1.
        casi.push_back({"InsPos 99 " + p, [pos](modello::Lista& m, int&, bool& nulla) {
                            nulla = modello::indiceInsPos(m, pos) < 0 || (pos < 1 && !m.empty());
                            modello::insPos(m, 99, pos);
                            return "";
                        }});
        casi.push_back({"EstrPos " + p, [pos, letto](modello::Lista& m, int& v, bool& nulla) {
                            nulla = modello::indicePos(m, pos) < 0;
                            modello::estrPos(m, v, pos);
                            return letto(v);
                        }});
        casi.push_back({"DelPos " + p, [pos](modello::Lista& m, int&, bool& nulla) {
                            nulla = modello::indicePos(m, pos) < 0;
                            modello::delPos(m, pos);
                            return "";
                        }});
    }
    return casi;
}

TEST(ShellComandi, EachCommandMatchesTheModelAndNotesWhenItDidNothing) {
    for (int n = 0; n <= 4; ++n) {
        modello::Lista iniziale;
        for (int i = 1; i <= n; ++i) {
            iniziale.push_back(10 * i);
        }
        for (const CasoComando& caso : casiPer(iniziale)) {
            SCOPED_TRACE("length " + std::to_string(n) + ": " + caso.riga);
            modello::Lista atteso = iniziale;
            int valore = 77;
            bool nulla = false;
            const std::string risultato = caso.modello(atteso, valore, nulla);

            const Esecuzione e =
                esegui(preparazione(iniziale) + caso.riga + "\nStampaLista\n", true);

            EXPECT_EQ(e.stato, 0);
            EXPECT_EQ(e.uscita, "valore 77\n" + (risultato.empty() ? "" : risultato + "\n") +
                                    (caso.riga == "StampaLista" ? rigaLista(atteso) : "") +
                                    rigaLista(atteso));
            const std::string nome = caso.riga.substr(0, caso.riga.find(' '));
            if (nulla) {
                EXPECT_EQ(e.errori.rfind("note: " + nome + " ", 0), 0u) << e.errori;
                EXPECT_EQ(e.errori.find('\n'), e.errori.size() - 1) << e.errori;
            } else {
                EXPECT_EQ(e.errori, "");
            }
        }
    }
}

TEST(ShellComandi, NotesSayWhyNothingHappened) {
    const struct {
        const char* script;
        const char* nota;
    } casi[] = {
        {"EstrTesta", "note: EstrTesta read nothing: the list is empty\n"},
        {"DelCoda", "note: DelCoda removed nothing: the list is empty\n"},
        {"InsPos 1 0",
         "note: InsPos inserted nothing: the list is empty (InsTesta inserts first)\n"},
        {"InsTesta 1\nInsPos 5 0",
         "note: InsPos 5 0: position 0 means index 1 (InsTesta inserts at index 0)\n"},
        {"InsTesta 1\nInsPos 5 -7",
         "note: InsPos 5 -7: position -7 means index 1 (InsTesta inserts at index 0)\n"},
        {"InsTesta 1\nInsPos 5 1", ""},
        {"InsTesta 1\nInsTesta 2\nDelPos 2",
         "note: DelPos removed nothing: position 2 is past the end (the list has 2 nodes)\n"},
        {"InsTesta 1\nEstrPos 5",
         "note: EstrPos read nothing: position 5 is past the end (the list has 1 node)\n"},
        {"InsTesta 1\nInsTesta 2\nInsTesta 3\nInitLista",
         "note: 3 nodes are no longer reachable (InitLista frees nothing)\n"},
        {"InsTesta 1\nInitLista",
         "note: 1 node is no longer reachable (InitLista frees nothing)\n"},
        {"InitLista", ""},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.script);
        EXPECT_EQ(esegui(std::string(caso.script) + "\n").errori, caso.nota);
    }
}

TEST(ShellUscita, EveryCommandIsFollowedByTheListLineUnlessQuiet) {
    const std::string script =
        "# a comment, then a blank line\n"
        "\n"
        "InsTesta 1\n"
        "  InsCoda\t-2   # after a command\n"
        "EstrCoda\n"
        "esiste 1\n"
        "eliminaElemPostoPari\n"
        "StampaLista\n"
        "InitLista\n"
        "StampaLista\n";
    EXPECT_EQ(esegui(script).uscita,
              "1\t\n1\t-2\t\nvalore -2\n1\t-2\t\ntrue\n1\t-2\t\nremoved 1\n-2\t\n-2\t\n\n\n");
    EXPECT_EQ(esegui(script, true).uscita, "valore -2\ntrue\nremoved 1\n-2\t\n\n");
}

TEST(ShellUscita, HelpListsEveryCommandAndExitEndsTheRun) {
    const Esecuzione e = esegui("help\nInsTesta 1\nexit\nInsTesta 2\n");
    EXPECT_EQ(e.stato, 0);
    for (const char* nome : {"InitLista", "InsPos v pos", "eliminaElemPostoPari", "exit"}) {
        EXPECT_NE(("\n" + e.uscita).find(std::string("\n") + nome + " "), std::string::npos)
            << nome;
    }
    EXPECT_EQ(e.uscita.substr(e.uscita.size() - 3), "1\t\n");
    EXPECT_EQ(e.errori, "");
    // Every line fits an 80-column terminal (help is ASCII).
    std::size_t inizio = 0;
    for (std::size_t fine; (fine = e.uscita.find('\n', inizio)) != std::string::npos;
         inizio = fine + 1) {
        EXPECT_LE(fine - inizio, 80u) << e.uscita.substr(inizio, fine - inizio);
    }
}

// --echo: each line that is not blank goes to the output before what it
// prints, as a session at the prompt shows it; the bad one too, before its
// error stops the script.
TEST(ShellUscita, EchoWritesEachLineBeforeItsOutput) {
    const std::string script = "# a comment\n\nInsTesta 1  # one\nEstrTesta\nDelPos\nInsTesta 2\n";
    const Esecuzione e = esegui(script, false, false, true);
    EXPECT_EQ(e.stato, 1);
    EXPECT_EQ(e.uscita,
              "lista> InsTesta 1  # one\n1\t\nlista> EstrTesta\nvalore 1\n1\t\nlista> DelPos\n");
    EXPECT_EQ(e.errori, "prova.lista:5:7: error: missing argument (usage: DelPos pos)\n");
    // Without it, the output is as it always was.
    EXPECT_EQ(esegui(script).uscita, "1\t\nvalore 1\n1\t\n");
}

// A script saved with a UTF-8 byte-order mark: the mark is skipped at the
// start, and only there.
TEST(ShellUscita, AByteOrderMarkAtTheStartIsSkipped) {
    const Esecuzione e = esegui("\xef\xbb\xbfInsTesta 3\nInsTesta 4 # \xef\xbb\xbf\n", true);
    EXPECT_EQ(e.stato, 0);
    EXPECT_EQ(e.errori, "");
    EXPECT_EQ(esegui("\xef\xbb\xbf").stato, 0);
    EXPECT_EQ(esegui("InsTesta 3\n\xef\xbb\xbfInsTesta 4\n").errori,
              "prova.lista:2:1: error: zero width no-break space (U+FEFF): use a plain space\n");
}

// Lines that are accepted although they look unusual.
TEST(ShellUscita, SignsTabsCommentsAndCrlfAreAccepted) {
    const Esecuzione e = esegui(
        "InsTesta +5\r\n"
        "InsTesta -0#no space before the comment\n"
        "\tInsTesta\t-2147483648\t\n"
        "# è un commento in UTF-8 ✓\n"
        "StampaLista\n",
        true);
    EXPECT_EQ(e.stato, 0);
    EXPECT_EQ(e.uscita, "-2147483648\t0\t5\t\n");
    EXPECT_EQ(e.errori, "");
}

// ---------------------------------------------------------------------------
// Bad input: the message says what and where; a script stops there with
// status 1, a person goes on, and the list is as it was.

TEST(ShellErrori, BadLinesAreReportedWhereTheyAreAndLeaveTheListAlone) {
    const struct {
        std::string riga;
        std::size_t colonna;
        std::string messaggio;
    } casi[] = {
        {"instesta 3", 1, "unknown command 'instesta' (did you mean InsTesta?)"},
        {"  DelPoz 1", 3, "unknown command 'DelPoz' (did you mean DelPos?)"},
        {"ribaltaRicorsiva", 1,
         "unknown command 'ribaltaRicorsiva' (did you mean ribaltaRicorsivo?)"},
        {"frobnicate", 1, "unknown command 'frobnicate' (help lists the commands)"},
        // The start of several names gets them all; a C++ call, the command.
        {"ribalta", 1,
         "unknown command 'ribalta' (did you mean ribaltaIterativo or ribaltaRicorsivo?)"},
        {"del 1", 1, "unknown command 'del' (did you mean DelTesta, DelCoda or DelPos?)"},
        {"InsTesta(3);", 1,
         "unknown command 'InsTesta(3);' (a command takes its arguments after spaces, with no "
         "parentheses: InsTesta 3)"},
        {"  InsPos(5, 1); # C++", 3,
         "unknown command 'InsPos(5,' (a command takes its arguments after spaces, with no "
         "parentheses: InsPos 5 1)"},
        {"DelTesta()", 1,
         "unknown command 'DelTesta()' (a command takes its arguments after spaces, with no "
         "parentheses: DelTesta)"},
        {"InsPos 5", 9, "missing argument (usage: InsPos v pos)"},
        {"InsTesta   # value forgotten", 9, "missing argument (usage: InsTesta v)"},
        {"DelTesta 1", 10, "extra argument '1' (usage: DelTesta)"},
        {"InsPos 1 2 3", 12, "extra argument '3' (usage: InsPos v pos)"},
        {"InsTesta x1", 10, "'x1' is not an integer"},
        {"InsTesta 1.5", 10, "'1.5' is not an integer"},
        {"InsTesta --1", 10, "'--1' is not an integer"},
        {"InsTesta +", 10, "'+' is not an integer"},
        {"InsTesta 0x10", 10, "'0x10' is not an integer"},
        {"InsPos 1 99999999999", 10, "'99999999999' is outside int (-2147483648 to 2147483647)"},
        {"InsTesta 2147483648", 10, "'2147483648' is outside int (-2147483648 to 2147483647)"},
        {"InsTesta -2147483649", 10, "'-2147483649' is outside int (-2147483648 to 2147483647)"},
        {std::string("InsTesta \0 1", 12), 10, "NUL byte: a line must be text"},
        {"\x1b[AInsTesta 1", 1, "control character 0x1B: a line must be text"},
        {"InsTesta 1 # caf\xe9", 17, "byte 0xE9 is not UTF-8 text"},
        {"InsTesta 1 # \xc0\xaf", 14, "byte 0xC0 is not UTF-8 text"},
        // C1 controls are controls too, in a comment as well.
        {"InsTesta 1\xc2\x9b", 11, "control character U+009B: a line must be text"},
        {"InsTesta 1 # \xc2\x85", 14, "control character U+0085: a line must be text"},
        {"\x7f", 1, "control character 0x7F: a line must be text"},
        // Spaces that look plain and are not, named, before a comment.
        {"InsTesta\xc2\xa0"
         "3",
         9, "no-break space (U+00A0): use a plain space"},
        {"InsPos 1\xe2\x80\xaf"
         "2",
         9, "narrow no-break space (U+202F): use a plain space"},
        {"InsTesta\xe3\x80\x80"
         "3",
         9, "ideographic space (U+3000): use a plain space"},
        {"\xe2\x80\x8b"
         "DelTesta",
         1, "zero width space (U+200B): use a plain space"},
        {"\xef\xbb\xbf"
         "DelTesta",
         1, "zero width no-break space (U+FEFF): use a plain space"},
        // A quoted token is cut at a character's start: the message stays UTF-8.
        {"InsTesta " + std::string(39, 'x') + "\xc3\xa9yz", 10,
         "'" + std::string(39, 'x') + "...' is not an integer"},
        {"InsTesta " + std::string(38, 'x') + "\xe2\x82\xac", 10,
         "'" + std::string(38, 'x') + "...' is not an integer"},
        {"#" + std::string(5000, 'x'), 4097, "line longer than 4096 bytes"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.messaggio);
        const std::string script = "InsTesta 1\nInsTesta 2\n" + caso.riga + "\nInsTesta 3\n";
        const std::string errore =
            "prova.lista:3:" + std::to_string(caso.colonna) + ": error: " + caso.messaggio + "\n";

        const Esecuzione copione = esegui(script);
        EXPECT_EQ(copione.stato, 1);
        EXPECT_EQ(copione.uscita, "1\t\n2\t1\t\n");
        EXPECT_EQ(copione.errori, errore);

        // At the prompt the line is shown again, with a ^ under the column
        // (before it, these lines hold only ASCII); bytes that would not
        // show are drawn as U+FFFD. A line past the limit is not shown.
        const std::string segno = caso.colonna > rigaMassima
                                      ? ""
                                      : "    " + testoValido(caso.riga) + "\n    " +
                                            std::string(caso.colonna - 1, ' ') + "^\n";
        const Esecuzione persona = esegui(script, false, true);
        EXPECT_EQ(persona.stato, 0);
        EXPECT_EQ(persona.uscita, "1\t\n2\t1\t\n3\t2\t1\t\n");
        EXPECT_EQ(persona.errori, errore + segno);
    }
}

// ---------------------------------------------------------------------------
// Reading from a pipe: a line runs as soon as it has arrived, and a line
// known to be bad is reported at its bad byte, without waiting for the rest
// of it. The writer keeps the pipe open: a reader that waited for more would
// hang (and the test's timeout would fail it).

struct Tubo {
    int fd[2] = {-1, -1};
    Tubo() { EXPECT_EQ(pipe(fd), 0); }
    ~Tubo() {
        for (int f : fd) {
            if (f >= 0) {
                close(f);
            }
        }
    }
};

Esecuzione eseguiDaTubo(int fd) {
    Lettore lettore;
    apriLettore(lettore, fd, false);
    OpzioniShell opzioni;
    opzioni.nome = "<stdin>";
    return eseguiLettore(lettore, opzioni);
}

TEST(ShellLettura, ABadLineIsReportedAtItsBadByteWithoutWaitingForItsEnd) {
    const struct {
        std::string inviato;  // then the pipe stays open, with no newline
        std::string errore;
    } casi[] = {
        {std::string("InsTesta 1\nInsTesta \0", 21),
         "<stdin>:2:10: error: NUL byte: a line must be text\n"},
        {"InsTesta 1\nInsTesta 2\x01",
         "<stdin>:2:11: error: control character 0x01: a line must be text\n"},
        {"InsTesta 1\nInsTesta 2\rx",
         "<stdin>:2:11: error: control character 0x0D: a line must be text\n"},
        {"InsTesta 1\nInsTesta 2\xc2\x9b",
         "<stdin>:2:11: error: control character U+009B: a line must be text\n"},
        {"InsTesta 1\n#" + std::string(5000, 'x'),
         "<stdin>:2:4097: error: line longer than 4096 bytes\n"},
        {"InsTesta 1\n#" + std::string(4096, 'x') + "\r" + "y",
         "<stdin>:2:4097: error: line longer than 4096 bytes\n"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.errore);
        Tubo tubo;
        ASSERT_EQ(write(tubo.fd[1], caso.inviato.data(), caso.inviato.size()),
                  static_cast<ssize_t>(caso.inviato.size()));
        const Esecuzione e = eseguiDaTubo(tubo.fd[0]);
        EXPECT_EQ(e.stato, 1);
        EXPECT_EQ(e.uscita, "1\t\n");
        EXPECT_EQ(e.errori, caso.errore);
    }
}

// Lines that arrive in pieces across reads, a CRLF split between them, and
// a line of exactly the limit with its "\r": all whole lines.
TEST(ShellLettura, LinesInPiecesAreJoined) {
    Tubo tubo;
    const std::string lunga = "#" + std::string(rigaMassima - 1, 'x');
    std::thread scrittore([&] {
        for (const std::string& pezzo :
             {std::string("Ins"), std::string("Testa 1\r"), std::string("\nInsCoda 2\n") + lunga,
              std::string("\r"), std::string("\nStampaLista\n")}) {
            EXPECT_EQ(write(tubo.fd[1], pezzo.data(), pezzo.size()),
                      static_cast<ssize_t>(pezzo.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(tubo.fd[1]);
        tubo.fd[1] = -1;
    });
    const Esecuzione e = eseguiDaTubo(tubo.fd[0]);
    scrittore.join();
    EXPECT_EQ(e.stato, 0);
    EXPECT_EQ(e.uscita, "1\t\n1\t2\t\n1\t2\t\n");
    EXPECT_EQ(e.errori, "");
}

// ---------------------------------------------------------------------------
// The recursion limit comes from the stack the loop runs on: on the test's
// ordinary stack, and on a small thread's, ribaltaRicorsivo is refused past
// that stack's own limit instead of overflowing it, and runs at the limit.

void provaLimite(std::size_t& limite) {
    Sessione sessione;
    limite = sessione.limite;
    EXPECT_EQ(limite, limitePerPila(pilaDelFilo()));
    for (std::size_t i = 0; i <= limite; ++i) {
        InsTesta(sessione.lista, static_cast<int>(i));
    }
    ComandoAnalizzato comando;
    ErroreRiga errore;
    ASSERT_EQ(analizzaRiga("ribaltaRicorsivo", comando, errore), Analisi::Comando);
    EXPECT_NE(eseguiSullaLista(sessione, comando)
                  .errore.find("more than " + std::to_string(limite) + " nodes"),
              std::string::npos);
    DelTesta(sessione.lista);
    EXPECT_EQ(eseguiSullaLista(sessione, comando).errore, "");
    EXPECT_EQ(sessione.lista->valore, 0);
    chiudiSessione(sessione);
}

void* provaLimiteSuFilo(void* limite) {
    provaLimite(*static_cast<std::size_t*>(limite));
    return nullptr;
}

TEST(ShellRicorsione, TheLimitFollowsTheStackTheLoopRunsOn) {
    std::size_t limite = 0;
    provaLimite(limite);
    EXPECT_LT(limite, limiteRicorsione);

    // A stack of its own, so that the system cannot hand the thread a larger
    // one that it keeps from an earlier thread.
    constexpr std::size_t pila = std::size_t{2} << 20;
    std::vector<char> memoria(pila);
    pthread_attr_t attributi;
    pthread_attr_init(&attributi);
    ASSERT_EQ(pthread_attr_setstack(&attributi, memoria.data(), pila), 0);
    pthread_t filo{};
    std::size_t limiteFilo = 0;
    ASSERT_EQ(pthread_create(&filo, &attributi, provaLimiteSuFilo, &limiteFilo), 0);
    pthread_join(filo, nullptr);
    pthread_attr_destroy(&attributi);
    EXPECT_EQ(limiteFilo, limitePerPila(pila));
}

// ---------------------------------------------------------------------------
// What the shell allocates it frees, the nodes that InitLista made
// unreachable included.

TEST(ShellMemoria, EveryNodeIsFreedAtTheEnd) {
    const std::string script =
        "InsTesta 1\nInsTesta 2\nInsTesta 3\nInitLista\nInsCoda 4\nInsPos 5 1\n"
        "InitLista\nInsTesta 6\nDelTesta\nInsTesta 7\n";
    const Conteggio c = contaDurante([&] { esegui(script); });
    EXPECT_GE(c.allocazioni, 7u);
    EXPECT_EQ(c.allocazioni, c.liberazioni);
}

}  // namespace

// A command whose allocation fails, at any of its allocations in turn, is
// reported as out of memory and leaves the list, its nodes, valore and the
// unreachable chains as they were; and nothing leaks or is freed twice.
TEST(ShellMemoria, AFailedAllocationAnywhereInACommandChangesNothing) {
    const char* const righe[] = {
        "InitLista",
        "InsTesta 5",
        "InsCoda 5",
        "InsPos 5 1",
        "EstrTesta",
        "EstrCoda",
        "EstrPos 2",
        "DelTesta",
        "DelCoda",
        "DelPos 1",
        "ribaltaRicorsivo",
        "esiste 20",
        "EstrPos 9",
        "DelPos 9",
        "InsPos 5 9",
        "eliminaElemPostoDispari",
        "eliminaElemPostoPari",
    };
    for (const char* riga : righe) {
        ComandoAnalizzato comando;
        ErroreRiga errore;
        ASSERT_EQ(analizzaRiga(riga, comando, errore), Analisi::Comando) << riga;
        bool fallita = true;
        for (std::size_t riuscite = 0; fallita; ++riuscite) {
            SCOPED_TRACE(std::string(riga) + ", failing allocation " +
                         std::to_string(riuscite + 1));
            const Conteggio c = contaDurante([&] {
                Sessione sessione;
                sessione.lista = costruisci({10, 20, 30});
                sessione.valore = 77;
                const auto nodi = nodiDi(sessione.lista);
                fallisciDopo(riuscite);
                const Risposta risposta = eseguiSullaLista(sessione, comando);
                fallita = !disarmaFallimento();
                if (fallita) {
                    EXPECT_EQ(risposta.errore, "out of memory");
                    EXPECT_EQ(nodiDi(sessione.lista), nodi);
                    EXPECT_EQ(valoriDi(sessione.lista), (std::vector<int>{10, 20, 30}));
                    EXPECT_EQ(sessione.valore, 77);
                    EXPECT_TRUE(sessione.perse.empty());
                } else {
                    EXPECT_EQ(risposta.errore, "");
                }
                chiudiSessione(sessione);
            });
            EXPECT_EQ(c.allocazioni, c.liberazioni);
            ASSERT_LT(riuscite, 20u) << "the command keeps allocating";
        }
    }
}
