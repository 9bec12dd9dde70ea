// The pictures of a real trace: ListaTraccia runs reale.cpp (four nodes
// reversed by recursion, a pointer kept past DelTesta, InitLista), and each
// picture is parsed and checked against the trace it was drawn from, each
// step's sentence against what the step did. The examples' traces too: the
// cell pointer of inserimento_ordinato.cpp, and ribalta_ricorsivo.cpp with
// ten nodes laid out at its deepest step. The page of the demo's trace is
// held to its size: a kilobyte a step at most.
//   traccia_reale_test LISTATRACCIA SOURCE.cpp DEMO.cpp EXAMPLES WORKDIR
// Exits 77, saying why, where gdb is missing or may not trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "leggi_traccia.h"
#include "misura_traccia.h"
#include "traccia.h"
#include "visto.h"

namespace {

Traccia traccia;
Traccia ordinato;               // esempi/inserimento_ordinato.cpp
Traccia ribalta10;              // esempi/ribalta_ricorsivo.cpp, with ten nodes
Traccia mezzo;                  // a node freed out of the middle, not unlinked
std::filesystem::path tracce;   // the folder of the traces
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
    EXPECT_EQ(visto.cornici.front().second, "0");  // the running frame on top
    EXPECT_EQ(visto.cornici.back().first, "main");
    EXPECT_EQ(visto.correnti, std::vector<std::string>{"0"});
    // The outermost call's lista refers to main's; each inner one to the
    // succ of the node its caller's primo designates.
    std::set<std::string> attesi{"3:lista>main.lista"};
    for (std::size_t i = 0; i + 1 < 4; ++i) {
        const VariabileTraccia& primo = passo.pila[i + 1].variabili.at(1);
        ASSERT_EQ(primo.nome, "primo");
        ASSERT_EQ(primo.punta, Bersaglio::nodo);
        attesi.insert(std::to_string(i) + ":lista>" + std::to_string(primo.puntaId) + ".succ");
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
                id = nodo.campi.at(1).puntaId;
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

// Every step's sentence of t, and the summary, as the page has them.
struct Frasi {
    std::vector<std::string> frase;
    std::vector<std::string> piegata;
    std::string riepilogo;
};

Frasi frasiDi(const Traccia& t) {
    MisureTraccia misure;
    for (const PassoTraccia& passo : t.passi) {
        misuraPasso(misure, passo);
    }
    DisegnoTraccia disegno;
    iniziaDisegno(disegno, t, misure, 24, false);
    Frasi frasi;
    for (const PassoTraccia& passo : t.passi) {
        PassoTraccia copia = passo;
        const PassoDisegnato disegnato = disegnaPassoSeguente(disegno, copia);
        EXPECT_EQ(disegnato.frase.rfind("<span class=\"frase\">", 0), 0u) << disegnato.frase;
        frasi.frase.push_back(disegnato.frase);
        frasi.piegata.push_back(disegnato.piegata);
    }
    frasi.riepilogo = riepilogoTraccia(disegno, t.fine);
    return frasi;
}

// How many of testi match modello.
std::size_t quante(const std::vector<std::string>& testi, const std::string& modello) {
    const std::regex re(modello);
    return static_cast<std::size_t>(
        std::count_if(testi.begin(), testi.end(),
                      [&](const std::string& t) { return std::regex_search(t, re); }));
}

TEST(TracciaReale, EachStepSaysInASentenceWhatItChanged) {
    const Frasi frasi = frasiDi(traccia);
    const std::string c = "<code>";
    const std::string fc = "</code>";
    struct Caso {
        const char* cosa;
        std::string modello;
        std::size_t quante;
    };
    const Caso casi[] = {
        // InsTesta's line makes a node; the return of ribaltaRicorsivo goes
        // into nuovoPrimo (three inner levels); each inner level turns its
        // caller's link through its reference (the outermost, main's lista).
        {"a node made", "[Mm]ade #[1-4] \\(value [1-4]0\\)", 4},
        {"a link set through a reference",
         c + "#([1-4])\\.succ" + fc + " now points to #[1-4] \\(was #[1-4]\\), written through " +
             c + "lista" + fc + ", bound to " + c + "#\\1\\.succ" + fc,
         2},
        {"a link set through a pointer",
         c + "#[1-4]\\.succ" + fc + " now points to null \\(was #[1-4]\\), written through " + c +
             "primo-&gt;succ" + fc,
         3},
        {"a return into a variable",
         c + "ribaltaRicorsivo" + fc + " returned #[1-4] \\(value [1-4]0\\) into " + c +
             "nuovoPrimo" + fc,
         3},
        {"a node freed", "Freed #[1-4] \\(value [1-4]0\\)", 1},
        {"nodes lost", "lost: #[1-4] #[1-4] #[1-4], nothing points to them any more", 1},
        {"a pointer left on a freed node",
         c + "vecchio" + fc + " of " + c + "main" + fc +
             " is left pointing to #[1-4], which is freed",
         1},
    };
    for (const Caso& caso : casi) {
        EXPECT_EQ(quante(frasi.frase, caso.modello), caso.quante)
            << caso.cosa << ": " << caso.modello;
    }
    // A call into the library, folded into one step: what the whole call did.
    const Caso piegate[] = {
        {"InsTesta",
         c + "InsTesta\\(lista, i \\* 10\\)" + fc +
             " added #([1-4]) \\(value [1-4]0\\) at the front; " + c + "lista" + fc +
             " now points to #\\1 \\(was #[1-4]\\)\\.",
         3},
        {"InsTesta into the empty list",
         c + "InsTesta\\(lista, i \\* 10\\)" + fc +
             " added #1 \\(value 40\\) as the list's only node; " + c + "lista" + fc +
             " now points to #1 \\(was null\\)\\.",
         1},
        {"ribaltaRicorsivo",
         c + "ribaltaRicorsivo\\(lista\\)" + fc +
             " reversed the list, now 40 30 20 10 and returned #1 \\(value 40\\); " + c + "lista" +
             fc + " now points to #1 \\(was #4\\)",
         1},
        {"DelTesta",
         c + "DelTesta\\(lista\\)" + fc + " removed #1 \\(value 40\\); " + c + "lista" + fc +
             " now points to #2 \\(was #1\\); " + c + "vecchio" + fc +
             " is left pointing to #1, which is freed\\.",
         1},
        {"InitLista",
         c + "InitLista\\(lista\\)" + fc + ": " + c + "lista" + fc +
             " now points to null \\(was #[1-4]\\); lost: #[1-4] #[1-4] #[1-4]",
         1},
    };
    for (const Caso& caso : piegate) {
        EXPECT_EQ(quante(frasi.piegata, caso.modello), caso.quante)
            << caso.cosa << ": " << caso.modello;
    }
    // Only the first step of the program's code after a call has one.
    for (std::size_t s = 0; s < traccia.passi.size(); ++s) {
        if (!frasi.piegata[s].empty()) {
            EXPECT_FALSE(traccia.passi[s].file == "libreria/lista.cpp" ||
                         traccia.passi[s].file.find("lista.cpp") ==
                             traccia.passi[s].file.size() - 9)
                << s;
            EXPECT_NE(traccia.passi[s - 1].file, traccia.passi[s].file) << s;
        }
    }
}

TEST(TracciaReale, TheSummaryListsTheNodesNeverFreedWithTheLinesThatMadeThem) {
    const Frasi frasi = frasiDi(traccia);
    const std::string& riepilogo = frasi.riepilogo;
    EXPECT_EQ(riepilogo.rfind("<div class=\"riepilogo\">", 0), 0u) << riepilogo;
    std::size_t mai = 0;
    for (const NodoTraccia& nodo : traccia.passi.back().nodi) {
        if (nodo.stato == StatoNodoTraccia::liberato) {
            continue;
        }
        ++mai;
        // InsTesta made them, called at line 11 of the program (never the
        // library's line); InitLista lost them at line 16.
        const std::string voce = "#" + std::to_string(nodo.id) + " (value " +
                                 nodo.campi.at(0).valore +
                                 ") was lost at line 16, never freed: made at line 11";
        EXPECT_NE(riepilogo.find(voce), std::string::npos) << voce << "\n" << riepilogo;
    }
    EXPECT_EQ(mai, 3u);
    EXPECT_EQ(riepilogo.find("lista.cpp"), std::string::npos) << riepilogo;
    EXPECT_NE(riepilogo.find("<code>vecchio</code> of <code>main</code> was left pointing to #"),
              std::string::npos)
        << riepilogo;
    EXPECT_NE(riepilogo.find("the program exited with status 0"), std::string::npos) << riepilogo;
}

TEST(TracciaReale, ALinkLeftOnAFreedNodeIsSaidAtItsStepAndInTheSummary) {
    const Frasi frasi = frasiDi(mezzo);
    EXPECT_EQ(quante(frasi.frase,
                     "Freed #2 \\(value 2\\); lost: #1, nothing points to it any "
                     "more; <code>#3\\.succ</code> is left pointing to #2, which is "
                     "freed\\."),
              1u);
    EXPECT_EQ(quante(frasi.frase, "is left pointing"), 1u);  // said once, at the delete
    EXPECT_NE(frasi.riepilogo.find("<code>#3.succ</code> was left pointing to #2, which is freed"),
              std::string::npos)
        << frasi.riepilogo;
    // The first node a call adds is the list's only one, neither front nor end.
    EXPECT_EQ(quante(frasi.piegata,
                     "InsTesta\\(lista, 3\\)</code> added #1 \\(value 3\\) as "
                     "the list's only node"),
              1u);
    // Back in main after a call, the reference written through is named with
    // its function, not confused with main's own lista.
    EXPECT_EQ(quante(frasi.frase,
                     "<code>lista</code> now points to #3 \\(was #2\\), written "
                     "through <code>lista</code> of <code>InsTesta</code>"),
              1u);
}

TEST(TracciaReale, APointerToACellIsAnArrowToThatCell) {
    // inserisciOrdinato's collegamento walks the cells: main's lista, then
    // the nodes' succ.
    std::set<std::string> celle;
    for (std::size_t s = 0; s < ordinato.passi.size(); ++s) {
        const Visto visto = leggi(disegnaPassoTraccia(ordinato, s, 24, false));
        for (const Elemento& e : visto.tutti) {
            if (haClasse(e, "puntatore") && haClasse(e, "cella")) {
                EXPECT_EQ(e.attributi.at("data-da"), "collegamento");
                const std::string a = e.attributi.at("data-a");
                celle.insert(a.rfind("main.", 0) == 0 ? "main." : a.substr(a.find('.')));
            }
            if (e.nome == "text") {
                EXPECT_EQ(e.testo.rfind("0x", 0), std::string::npos) << "step " << s;
            }
        }
    }
    EXPECT_EQ(celle, (std::set<std::string>{"main.", ".succ"}));
}

// The number in a style's rule for selettore, property proprieta.
double regola(const std::string& stile, const std::string& selettore,
              const std::string& proprieta) {
    double valore = 0;
    for (std::size_t da = stile.find(selettore); da != std::string::npos;
         da = stile.find(selettore, da + 1)) {
        const std::size_t apre = stile.find('{', da);
        const std::size_t chiude = stile.find('}', apre);
        const std::size_t dove = stile.find(proprieta + ":", apre);
        if (dove != std::string::npos && dove < chiude) {
            valore = std::stod(stile.substr(dove + proprieta.size() + 1));  // the last rule wins
        }
    }
    return valore;
}

TEST(TracciaReale, TenNodesAtTheDeepestStepShowTheRunningFrameAndTheListTogether) {
    std::size_t s = 0;
    for (std::size_t i = 0; i < ribalta10.passi.size(); ++i) {
        if (ribalta10.passi[i].pila.size() > ribalta10.passi[s].pila.size()) {
            s = i;
        }
    }
    ASSERT_EQ(ribaltaAperte(ribalta10.passi[s]), 10u);
    const std::string svg = disegnaPassoTraccia(ribalta10, s, 24, true);
    const Visto visto = leggi(svg);  // every box inside the picture
    ASSERT_EQ(visto.nodi.size(), 10u);
    const Elemento& radice = visto.tutti.at(0);
    // As wide as the page's column beside the source at 1280 pixels at
    // most: drawn there at its own size or larger, never shrunk.
    const long larghezza = std::stol(radice.attributi.at("width"));
    EXPECT_LE(larghezza, 760);
    // The labels of the nodes at 11 pixels at least at that scale.
    const std::string stile =
        svg.substr(svg.find("<style>"), svg.find("</style>") - svg.find("<style>"));
    EXPECT_GE(regola(stile, ".etichetta", "font-size"), 11.0);
    EXPECT_GE(regola(stile, ".indice", "font-size"), 11.0);
    // The running frame and the whole list above 560 units: in view below
    // the page's header and controls at 900 pixels.
    long fondo = 0;
    for (const auto& [id, posto] : visto.posti) {
        fondo = std::max(fondo, posto.second + 36 + 20);
    }
    bool corrente = false;
    for (std::size_t i = 0; i < visto.tutti.size(); ++i) {
        const Elemento& e = visto.tutti[i];
        if (haClasse(e, "cornice") && haClasse(e, "corrente")) {
            const Elemento& bordo = visto.tutti.at(i + 1);
            ASSERT_TRUE(haClasse(bordo, "cornice-bordo"));
            fondo = std::max(fondo, std::stol(bordo.attributi.at("y")) +
                                        std::stol(bordo.attributi.at("height")));
            corrente = true;
        }
        // The arrows of the frames that do not run are fainter, at 3:1
        // against the background still; the running frame's are not.
        if (e.nome == "g" && (haClasse(e, "puntatore") || haClasse(e, "riferimento")) &&
            e.attributi.at("data-a") != "nullo") {
            const auto opacita = e.attributi.find("opacity");
            if (haClasse(e, "corrente")) {
                EXPECT_EQ(opacita, e.attributi.end());
            } else {
                ASSERT_NE(opacita, e.attributi.end());
                EXPECT_LT(std::stod(opacita->second), 1.0);
                EXPECT_GE(std::stod(opacita->second), 0.8);
            }
        }
    }
    EXPECT_TRUE(corrente);
    EXPECT_LE(fondo, 560);
}

TEST(TracciaReale, TheQuickMeasureIsThatOfTheRecordsRead) {
    for (const auto& [nome, t] : {std::pair<std::string, const Traccia*>{"reale", &traccia},
                                  {"ordinato", &ordinato},
                                  {"ribalta10", &ribalta10}}) {
        SCOPED_TRACE(nome);
        MisureTraccia attese;
        for (const PassoTraccia& passo : t->passi) {
            misuraPasso(attese, passo);
        }
        std::ifstream ingresso(tracce / (nome + ".jsonl"));
        MisureTraccia misure;
        std::string errore;
        ASSERT_TRUE(misuraTraccia(ingresso, misure, errore)) << errore;
        EXPECT_EQ(misure.nome, attese.nome);
        EXPECT_EQ(misure.valore, attese.valore);
        EXPECT_EQ(misure.testata, attese.testata);
        EXPECT_EQ(misure.posti, attese.posti);
        EXPECT_EQ(misure.conPuntatori, attese.conPuntatori);
    }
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
    if (argc != 6) {
        std::cerr
            << "usage: traccia_reale_test LISTATRACCIA SOURCE.cpp DEMO.cpp EXAMPLES WORKDIR\n";
        return 2;
    }
    tracce = argv[5];
    const std::filesystem::path& lavoro = tracce;
    const std::filesystem::path esempi = argv[4];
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
    // The recursive reversal with ten nodes instead of four.
    {
        std::ifstream esempio(esempi / "ribalta_ricorsivo.cpp");
        std::string testo((std::istreambuf_iterator<char>(esempio)),
                          std::istreambuf_iterator<char>());
        const std::string da = "int v = 4;";
        if (testo.find(da) == std::string::npos) {
            std::cerr << "ribalta_ricorsivo.cpp no longer starts from " << da << '\n';
            return 1;
        }
        testo.replace(testo.find(da), da.size(), "int v = 10;");
        std::ofstream(lavoro / "ribalta10.cpp") << testo;
    }
    // A learner's slip: the middle node deleted, its predecessor's link
    // left on it.
    std::ofstream(lavoro / "mezzo.cpp") << "#include \"lista.h\"\n"
                                           "int main() {\n"
                                           "    NodoLista* lista = nullptr;\n"
                                           "    InsTesta(lista, 3);\n"
                                           "    InsTesta(lista, 2);\n"
                                           "    InsTesta(lista, 1);\n"
                                           "    delete lista->succ;\n"
                                           "    return 0;\n"
                                           "}\n";
    for (const auto& [sorgente, nome, letta] :
         {std::tuple<std::string, std::string, Traccia*>{
              (esempi / "inserimento_ordinato.cpp").string(), "ordinato", &ordinato},
          {(lavoro / "ribalta10.cpp").string(), "ribalta10", &ribalta10},
          {(lavoro / "mezzo.cpp").string(), "mezzo", &mezzo}}) {
        stato = esegui(argv[1], lavoro, sorgente, nome, messaggi);
        if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0 ||
            !leggiDa(lavoro / (nome + ".jsonl"), *letta)) {
            std::cerr << "ListaTraccia failed on " << sorgente << " (" << stato
                      << "): " << messaggi;
            return 1;
        }
    }
    bytePagina = std::filesystem::file_size(lavoro / "dimostrazione.html");
    return RUN_ALL_TESTS();
}
