// The programs' shared command line and children (comando/).
#include "comando.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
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

}  // namespace
