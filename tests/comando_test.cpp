// The programs' shared command line and children (comando/).
#include "comando.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "processi.h"

namespace {

TEST(Comando, LeggiNumeroTakesDigitsAloneInRangeAndFromTheMinimum) {
    struct Caso {
        const char* testo;
        std::uint64_t minimo;
        bool letto;
        std::uint64_t numero;
    };
    const Caso casi[] = {
        {"0", 0, true, 0},
        {"7", 1, true, 7},
        {"1", 2, false, 0},
        {"18446744073709551615", 0, true, UINT64_MAX},
        {"18446744073709551616", 0, false, 0},
        {"", 0, false, 0},
        {"-1", 0, false, 0},
        {"+1", 0, false, 0},
        {" 1", 0, false, 0},
        {"1 ", 0, false, 0},
        {"1e3", 0, false, 0},
    };
    for (const Caso& caso : casi) {
        std::uint64_t numero = 0;
        EXPECT_EQ(comando::leggiNumero(caso.testo, caso.minimo, numero), caso.letto)
            << "'" << caso.testo << "'";
        if (caso.letto) {
            EXPECT_EQ(numero, caso.numero) << caso.testo;
        }
    }
    std::size_t piccolo = 0;
    EXPECT_TRUE(comando::leggiNumero("24", 2, piccolo));
    EXPECT_EQ(piccolo, 24U);
}

TEST(Comando, TheNameToSuggestIsTheClosestWhenItIsCloseEnough) {
    const std::vector<std::string_view> nomi = {"InsTesta", "InsCoda", "DelPos", "esiste"};
    const struct {
        const char* parola;
        const char* vicino;
    } casi[] = {
        {"instesta", "InsTesta"},  // case alone
        {"InsTsta", "InsTesta"},   // a letter left out
        {"DelPoz", "DelPos"},      // a letter changed
        {"esistee", "esiste"},     // a letter more
        {"InsXXsta", "InsTesta"},  // two letters: within two of any name
        {"Inscoda", "InsCoda"},
        {"frobnicate", ""},  // nothing close
        {"", ""},
    };
    for (const auto& caso : casi) {
        EXPECT_EQ(comando::nomeVicino(caso.parola, nomi), caso.vicino) << caso.parola;
    }
    EXPECT_EQ(comando::nomeVicino("x", {}), "");
}

TEST(Comando, TheOptionsTheSourcesAndThePath) {
    EXPECT_EQ(comando::opzioneLunga("--cases=5"), "--cases");
    EXPECT_EQ(comando::opzioneLunga("--cases"), "--cases");
    EXPECT_EQ(comando::opzioneRifiutata(':', 300, "--json", true),
              "option '--json' needs an argument");
    EXPECT_EQ(comando::opzioneRifiutata('?', 0, "--nessuna=1", false),
              "unknown option '--nessuna'");
    EXPECT_EQ(comando::opzioneRifiutata('?', 'h', "--help=1", true),
              "option '--help' takes no argument");
    EXPECT_EQ(comando::opzioneRifiutata('?', 'x', "-x", false), "unknown option '-x'");
    for (const char* nome : {"a.cpp", "a.cc", "a.cxx", "a.c++", "A.C", "dir/b.cpp"}) {
        EXPECT_TRUE(comando::eSorgente(nome)) << nome;
    }
    for (const char* nome : {"a.c", "a.h", "a.cpp.txt", "cpp", "a.CPP"}) {
        EXPECT_FALSE(comando::eSorgente(nome)) << nome;
    }
    EXPECT_EQ(comando::cercaNelPath("/bin/sh"), "/bin/sh");
    EXPECT_EQ(comando::cercaNelPath("/nessuno/sh"), "");
    EXPECT_EQ(comando::cercaNelPath("nessun-programma-cosi"), "");
    EXPECT_FALSE(comando::cercaNelPath("sh").empty());
}

volatile std::sig_atomic_t nessunSegnale = 0;

// Runs /bin/sh -c script in a group of its own and waits for it.
int attendi(const char* script, double secondi,
            const volatile std::sig_atomic_t& segnale = nessunSegnale) {
    const pid_t figlio = fork();
    if (figlio == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(figlio, figlio);
    return comando::attendiGruppo(figlio, secondi, std::chrono::milliseconds(5), segnale);
}

TEST(Processi, AttendiGruppoGivesTheStatusAsAShellDoes) {
    EXPECT_EQ(attendi("exit 0", 10), 0);
    EXPECT_EQ(attendi("exit 3", 0), 3);
    EXPECT_EQ(attendi("kill -TERM $$", 10), 128 + SIGTERM);
    EXPECT_EQ(attendi("sleep 30", 0.2), 124);
    volatile std::sig_atomic_t preso = SIGINT;
    EXPECT_EQ(attendi("sleep 30", 10, preso), 128 + SIGINT);
}

// What the child left in its group is killed when the child ends.
TEST(Processi, AttendiGruppoEndsWhatTheChildLeftInItsGroup) {
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t figlio = fork();
    if (figlio == 0) {
        setpgid(0, 0);
        close(tubo[0]);
        if (fork() == 0) {
            // The grandchild holds the pipe's writing end until it dies.
            pause();
            _exit(0);
        }
        _exit(0);
    }
    close(tubo[1]);
    setpgid(figlio, figlio);
    EXPECT_EQ(comando::attendiGruppo(figlio, 10, std::chrono::milliseconds(5), nessunSegnale), 0);
    char c = 0;
    EXPECT_EQ(read(tubo[0], &c, 1), 0);  // end of file: no writer is left
    close(tubo[0]);
}

// Runs sh -c script through eseguiFiglio, its standard output into a file
// under the build tree; uscita is what it wrote there.
// A file of the running test's own, so that tests run at once never share
// one: named for the test, this process and each call, since two runs of the
// same test in one folder (a repeated or a concurrent ctest) or two cases of
// one table must not read each other's output either.
std::string nomeDelTest(const char* cosa) {
    static unsigned chiamate = 0;
    const ::testing::TestInfo* prova = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("comando_test_") + prova->name() + "_" + std::to_string(getpid()) + "_" +
           std::to_string(++chiamate) + "_" + cosa + ".txt";
}

comando::EsitoFiglio esegui(comando::Figlio figlio, const std::string& script,
                            std::string& uscita) {
    // ctest runs each test in a process of its own, all in one folder.
    const std::string file = nomeDelTest("uscita");
    figlio.argomenti = {"sh", "-c", script};
    figlio.redirezioni.push_back({STDOUT_FILENO, -1, file});
    const comando::EsitoFiglio esito = comando::eseguiFiglio(figlio);
    std::ifstream letto(file);
    std::ostringstream testo;
    testo << letto.rdbuf();
    uscita = testo.str();
    std::remove(file.c_str());
    return esito;
}

// What a child is given: its descriptors, environment, folder and limits,
// and how its run ends.
TEST(Processi, EseguiFiglioGivesTheChildWhatItIsToldTo) {
    struct Caso {
        const char* nome;
        comando::Figlio figlio;
        const char* script;
        comando::Fine fine;
        int stato;
        const char* uscita;
    };
    comando::Figlio ambiente;
    ambiente.ambiente = {"LISTA_PROVA=uno due", "HOME=/altrove"};
    comando::Figlio soloAmbiente;
    soloAmbiente.ambiente = {"LISTA_PROVA=solo"};
    soloAmbiente.soloAmbiente = true;
    comando::Figlio cartella;
    cartella.cartella = "/";
    comando::Figlio limitato;
    limitato.limiti = {{RLIMIT_NOFILE, 17, 17}};
    comando::Figlio breve;
    breve.secondi = 0.2;
    volatile std::sig_atomic_t preso = SIGTERM;
    comando::Figlio interrotto;
    interrotto.segnale = &preso;
    comando::Figlio subreaper = breve;
    subreaper.subreaper = true;
    const Caso casi[] = {
        {"exit status", {}, "exit 3", comando::Fine::finito, 3, ""},
        {"killed", {}, "kill -KILL $$", comando::Fine::finito, 128 + SIGKILL, ""},
        {"variables set", ambiente, "echo \"$LISTA_PROVA|$HOME|${PATH:+path}\"",
         comando::Fine::finito, 0, "uno due|/altrove|path\n"},
        {"whole environment", soloAmbiente, "echo \"$LISTA_PROVA|${HOME:-none}\"",
         comando::Fine::finito, 0, "solo|none\n"},
        {"folder", cartella, "pwd", comando::Fine::finito, 0, "/\n"},
        {"limit", limitato, "ulimit -n", comando::Fine::finito, 0, "17\n"},
        {"time limit", breve, "sleep 30", comando::Fine::scaduto, 124, ""},
        {"time limit, subreaper", subreaper, "sleep 30 & sleep 30", comando::Fine::scaduto, 124,
         ""},
        {"signal", interrotto, "sleep 30", comando::Fine::interrotto, 128 + SIGTERM, ""},
    };
    for (const Caso& caso : casi) {
        std::string uscita;
        const comando::EsitoFiglio esito = esegui(caso.figlio, caso.script, uscita);
        EXPECT_EQ(esito.fine, caso.fine) << caso.nome;
        EXPECT_EQ(esito.stato, caso.stato) << caso.nome;
        EXPECT_EQ(uscita, caso.uscita) << caso.nome;
    }
}

// A program that is nowhere ends its child with 127, as a shell says it;
// descriptors the parent holds reach the child only when not chiudiAltri.
TEST(Processi, EseguiFiglioRunsNoMissingProgramAndClosesWhatItIsToldTo) {
    comando::Figlio mancante;
    mancante.argomenti = {"nessun-programma-cosi"};
    const comando::EsitoFiglio esito = comando::eseguiFiglio(mancante);
    EXPECT_EQ(esito.fine, comando::Fine::finito);
    EXPECT_EQ(esito.stato, 127);
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const std::string prova = "test -e /proc/self/fd/" + std::to_string(tubo[1]);
    for (const bool chiudi : {false, true}) {
        comando::Figlio figlio;
        figlio.chiudiAltri = chiudi;
        std::string uscita;
        EXPECT_EQ(esegui(figlio, prova, uscita).stato, chiudi ? 1 : 0) << chiudi;
    }
    close(tubo[0]);
    close(tubo[1]);
}

// Each descriptor handed over is the parent's, even when another one handed
// over before it takes its number in the child.
TEST(Processi, EseguiFiglioHandsEachDescriptorOverAsItWas) {
    const std::string file = nomeDelTest("descrittori");
    const int scritto = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nulla = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(scritto, 0);
    ASSERT_GE(nulla, 0);
    comando::Figlio figlio;
    figlio.argomenti = {"sh", "-c", "echo uno; echo due >&2"};
    figlio.redirezioni = {
        {scritto, nulla, ""}, {STDOUT_FILENO, scritto, ""}, {STDERR_FILENO, scritto, ""}};
    EXPECT_EQ(comando::eseguiFiglio(figlio).stato, 0);
    close(scritto);
    close(nulla);
    std::ifstream letto(file);
    std::ostringstream testo;
    testo << letto.rdbuf();
    EXPECT_EQ(testo.str(), "uno\ndue\n");
    std::remove(file.c_str());
}

// After prendiSegnali a SIGTERM is only noted, and a child run with the flag
// is not started.
TEST(Processi, PrendiSegnaliNotesTheSignalAndEndsTheRuns) {
    comando::prendiSegnali();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(comando::segnaleRicevuto, SIGTERM);
    comando::Figlio figlio;
    figlio.argomenti = {"sh", "-c", "exit 0"};
    figlio.segnale = &comando::segnaleRicevuto;
    const comando::EsitoFiglio esito = comando::eseguiFiglio(figlio);
    EXPECT_EQ(esito.fine, comando::Fine::interrotto);
    EXPECT_EQ(esito.stato, 128 + SIGTERM);
    comando::segnaleRicevuto = 0;
    signal(SIGTERM, SIG_DFL);
}
}  // namespace
