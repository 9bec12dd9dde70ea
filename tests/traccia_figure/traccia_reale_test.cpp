// The pictures of a real trace: ListaTraccia runs reale.cpp (four nodes
// reversed by recursion, a pointer kept past DelTesta, InitLista), and each
// picture is parsed and checked against the trace it was drawn from.
// The page of the demo's trace is held to its size: a kilobyte a step at most.
//   traccia_reale_test LISTATRACCIA SOURCE.cpp DEMO.cpp WORKDIR
// Exits 77, saying why, where gdb is missing or may not trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "leggi_traccia.h"
#include "traccia.h"
#include "visto.h"

namespace {

Traccia traccia;
std::uintmax_t bytePagina = 0;  // of the page of the demo's trace
std::size_t passiDimostrazione = 0;

std::size_t ribaltaAperte(const PassoTraccia& passo) {
    std::size_t quante = 0;
    for (const CorniceTraccia& cornice : passo.pila) {
        quante += cornice.funzione == "ribaltaRicorsivo" ? 1U : 0U;
    }
    return quante;
}

// The steps from the call of ribaltaRicorsivo from main to the return into main.
std::pair<std::size_t, std::size_t> chiamataRibalta() {
    std::size_t inizio = 0;
    while (inizio < traccia.passi.size() &&
           !(traccia.passi[inizio].evento == EventoTraccia::chiamata &&
             traccia.passi[inizio].funzione == "ribaltaRicorsivo")) {
        ++inizio;
    }
    std::size_t fine = inizio + 1;
    while (fine < traccia.passi.size() && traccia.passi[fine].pila.size() > 1) {
        ++fine;
    }
    EXPECT_LT(fine, traccia.passi.size());
    EXPECT_EQ(traccia.passi.at(fine).evento, EventoTraccia::ritorno);
    return {inizio, fine};
}

TEST(TracciaReale, TheDeepestStepOfTheReversalShowsFourFramesAndWhatEachLevelRefersTo) {
    std::size_t s = 0;
    for (std::size_t i = 0; i < traccia.passi.size(); ++i) {
        if (ribaltaAperte(traccia.passi[i]) > ribaltaAperte(traccia.passi[s])) {
            s = i;
        }
    }
    const PassoTraccia& passo = traccia.passi[s];
    ASSERT_EQ(ribaltaAperte(passo), 4u);
    const Visto visto = leggi(disegnaPassoTraccia(traccia, s, 24, false));
    ASSERT_EQ(visto.cornici.size(), 5u);
    EXPECT_EQ(visto.cornici.front().first, "main");
    EXPECT_EQ(visto.correnti, std::vector<std::string>{"0"});
    // The outermost call's lista refers to main's; each inner one to the
    // succ of the node its caller's primo designates.
    std::set<std::string> attesi{"3:lista>main.lista"};
    for (std::size_t i = 0; i + 1 < 4; ++i) {
        const VariabileTraccia& primo = passo.pila[i + 1].variabili.at(1);
        ASSERT_EQ(primo.nome, "primo");
        ASSERT_EQ(primo.punta, Bersaglio::nodo);
        attesi.insert(std::to_string(i) + ":lista>succ-" + std::to_string(primo.puntaId));
    }
    EXPECT_EQ(visto.riferimenti, attesi);
}

TEST(TracciaReale, NodesStayPutWhileTheLinksTurnAndAreLaidOutAgainInMain) {
    const auto [inizio, fine] = chiamataRibalta();
    const Visto primo = leggi(disegnaPassoTraccia(traccia, inizio, 24, false));
    ASSERT_EQ(primo.legami.size(), 3u);
    std::set<std::pair<std::string, std::string>> sostituiti;
    for (std::size_t s = inizio; s <= fine; ++s) {
        const Visto visto = leggi(disegnaPassoTraccia(traccia, s, 24, false));
        EXPECT_EQ(visto.posti, primo.posti) << "step " << s;
        sostituiti.insert(visto.sostituiti.begin(), visto.sostituiti.end());
    }
    // Each link of the list before was seen replaced, and each turned.
    for (const auto& [da, a] : primo.legami) {
        EXPECT_EQ(sostituiti.count({da, a}), 1u) << da << ">" << a;
    }
    const Visto ultimo = leggi(disegnaPassoTraccia(traccia, fine, 24, false));
    std::set<std::pair<std::string, std::string>> girati;
    for (const auto& [da, a] : primo.legami) {
        girati.emplace(a, da);
    }
    EXPECT_EQ(ultimo.legami, girati);
    // In main again: list order from lista, 40 first.
    const Visto dopo = leggi(disegnaPassoTraccia(traccia, fine + 1, 24, false));
    std::vector<std::pair<long, std::string>> ordine;
    for (const auto& [id, posto] : dopo.posti) {
        ordine.emplace_back(posto.first, id);
    }
    std::sort(ordine.begin(), ordine.end());
    const PassoTraccia& passo = traccia.passi[fine + 1];
    std::vector<std::string> attesi;
    std::size_t id = passo.pila.back().variabili.at(0).puntaId;
    for (std::size_t k = 0; k < 4; ++k) {
        attesi.push_back(std::to_string(id));
        for (const NodoTraccia& nodo : passo.nodi) {
            if (nodo.id == id) {
                id = nodo.succId;
                break;
            }
        }
    }
    std::vector<std::string> visti;
    visti.reserve(ordine.size());
    for (const auto& [x, nome] : ordine) {
        visti.push_back(nome);
    }
    EXPECT_EQ(visti, attesi);
}

TEST(TracciaReale, APointerKeptPastDelTestaPointsAtItsGhostAndInitListaStrandsTheRest) {
    std::size_t pendente = 0;
    std::size_t persi = 0;
    const std::vector<std::string> disegni = disegnaTraccia(traccia, 24, true);
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        EXPECT_EQ(disegnaPassoTraccia(traccia, s, 24, true), disegni[s]);
        const Visto visto = leggi(disegni[s]);
        // Every dangling arrow ends at a ghost drawn (DelTesta's primo, just
        // after the delete, and main's vecchio).
        for (const std::string& freccia : visto.pendenti) {
            EXPECT_EQ(visto.liberati.count(freccia.substr(freccia.find('>') + 1)), 1u) << freccia;
            pendente += freccia.find(":vecchio>") != std::string::npos ? 1U : 0U;
        }
        if (visto.persi.size() == 3) {
            ++persi;
            EXPECT_TRUE(visto.nodi.empty());
        }
    }
    EXPECT_GT(pendente, 0u);
    EXPECT_GT(persi, 0u);
}

TEST(TracciaReale, AReturnedPointerIsNamedByItsNode) {
    std::size_t ritorni = 0;
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        const PassoTraccia& passo = traccia.passi[s];
        if (passo.evento != EventoTraccia::ritorno || !passo.conRitorna ||
            traccia.passi[s - 1].funzione != "ribaltaRicorsivo") {
            continue;
        }
        ++ritorni;
        const std::string didascalia = didascaliaPassoTraccia(traccia, s);
        EXPECT_NE(didascalia.find(", returned #"), std::string::npos) << didascalia;
        const std::vector<Elemento> titoli = [&] {
            std::vector<Elemento> elementi;
            std::string errore;
            EXPECT_TRUE(leggiXml(disegnaPassoTraccia(traccia, s, 24, false), elementi, errore));
            std::vector<Elemento> scelti;
            for (const Elemento& e : elementi) {
                if (e.nome == "title") {
                    scelti.push_back(e);
                }
            }
            return scelti;
        }();
        ASSERT_EQ(titoli.size(), 1u);
        EXPECT_EQ(titoli[0].testo, didascalia);
    }
    EXPECT_EQ(ritorni, 4u);  // each level of the reversal returns its list's new head
}

TEST(TracciaReale, ThePageOfTheDemosTraceTakesAtMostAKilobyteAStep) {
    ASSERT_GT(passiDimostrazione, 100u);
    const double perPasso =
        static_cast<double>(bytePagina) / static_cast<double>(passiDimostrazione);
    std::cout << "the page of ListaMain's trace: " << bytePagina << " bytes, " << passiDimostrazione
              << " steps, " << static_cast<long>(perPasso) << " bytes a step\n";
    EXPECT_LE(perPasso, 1024.0);
}

// Runs ListaTraccia in lavoro on sorgente, writing NOME.jsonl and NOME.html;
// returns its exit status, with its messages in messaggi. The demo takes 569
// steps: at most 2000 keep the trace of one caught in a loop (a list closed
// into a cycle, printed without end) to a few megabytes, where the default
// 10000 steps of its growing lists would write 80.
int esegui(const std::string& programma, const std::filesystem::path& lavoro,
           const std::string& sorgente, const std::string& nome, std::string& messaggi) {
    std::filesystem::remove(lavoro / (nome + ".jsonl"));
    const std::string comando = "cd '" + lavoro.string() + "' && '" + programma +
                                "' --max-steps 2000 --json " + nome + ".jsonl --html " + nome +
                                ".html '" + sorgente + "' >" + nome + ".out 2>" + nome + ".err";
    const int stato = std::system(comando.c_str());  // NOLINT(cert-env33-c): a test's own command
    std::ifstream errori(lavoro / (nome + ".err"));
    messaggi.assign(std::istreambuf_iterator<char>(errori), std::istreambuf_iterator<char>());
    return stato;
}

bool leggiDa(const std::filesystem::path& json, Traccia& letta) {
    std::ifstream ingresso(json);
    std::string errore;
    if (!leggiTraccia(ingresso, letta, errore, json.string())) {
        std::cerr << errore << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 5) {
        std::cerr << "usage: traccia_reale_test LISTATRACCIA SOURCE.cpp DEMO.cpp WORKDIR\n";
        return 2;
    }
    const std::filesystem::path lavoro = argv[4];
    std::filesystem::create_directories(lavoro);
    std::string messaggi;
    int stato = esegui(argv[1], lavoro, argv[2], "reale", messaggi);
    if (WIFEXITED(stato) && WEXITSTATUS(stato) == 2 &&
        (messaggi.find("ptrace") != std::string::npos ||
         messaggi.find("gdb") != std::string::npos)) {
        std::cout << "skipped: ListaTraccia cannot trace here: " << messaggi;
        return 77;
    }
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0 || !leggiDa(lavoro / "reale.jsonl", traccia)) {
        std::cerr << "ListaTraccia failed on " << argv[2] << " (" << stato << "): " << messaggi;
        return 1;
    }
    Traccia dimostrazione;
    stato = esegui(argv[1], lavoro, argv[3], "dimostrazione", messaggi);
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0 ||
        !leggiDa(lavoro / "dimostrazione.jsonl", dimostrazione)) {
        std::cerr << "ListaTraccia failed on " << argv[3] << " (" << stato << "): " << messaggi;
        return 1;
    }
    passiDimostrazione = dimostrazione.passi.size();
    bytePagina = std::filesystem::file_size(lavoro / "dimostrazione.html");
    return RUN_ALL_TESTS();
}
