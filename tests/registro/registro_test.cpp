// The recording through the shell's interface: files written, the bound on
// steps, outputs that cannot be written, and the page's safe embedding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pagina.h"
#include "pagina_letta.h"
#include "registra.h"
#include "risorse.h"
#include "supporto.h"
#include "xml.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, under the build tree.
fs::path cartellaDiProva(const std::string& nome) {
    // Each test needs a nome of its own: the folder is emptied first, so files from an earlier run
    // cannot satisfy a check, and two tests sharing a name would delete each other's output.
    fs::path cartella = fs::path(LISTA_CARTELLA_PROVA) / nome;
    fs::remove_all(cartella);
    fs::create_directories(cartella);
    return cartella;
}

// Reads in binary so that pictures can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error; leggiPagina then refuses it as data that are not JSON.
std::string leggiFile(const fs::path& nome) {
    std::ifstream file(nome, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs a short script through the interface, as the shell does.
void corsaBreve(Registro& registro) {
    NodoLista* lista = nullptr;
    const std::vector<NodoLista*> perse;
    // The starting picture: an empty list and a default Passo, recorded before any line. With the
    // two insertions below it makes three steps, numbered 0 to 2.
    registraPasso(registro, lista, perse, Passo{});
    registraRiga(registro, "# two values </script><img src=x onerror=alert(1)>");
    registraRiga(registro, "InsTesta 1");
    InsTesta(lista, 1);
    registraPasso(registro, lista, perse, Passo{2, "InsTesta 1", "", "", nullptr, true, 0});
    registraRiga(registro, "InsTesta 2");
    InsTesta(lista, 2);
    registraPasso(registro, lista, perse, Passo{3, "InsTesta 2", "", "", nullptr, true, 0});
    registraRiga(registro, "EstrTesta x");
    registraErrore(registro, 4, 11, "extra argument");
    libera(lista);
}

TEST(Registro, WritesOnePicturePerStepAndThePageTheSamePictures) {
    const fs::path cartella = cartellaDiProva("passi");
    OpzioniRegistro opzioni;
    opzioni.cartellaSvg = (cartella / "svg").string();  // made by apriRegistro
    opzioni.filePagina = (cartella / "pagina.html").string();
    Registro registro;
    std::string errore;
    ASSERT_TRUE(apriRegistro(registro, opzioni, errore)) << errore;
    corsaBreve(registro);
    // The outputs are read back only after the recording is closed and has reported success.
    ASSERT_TRUE(chiudiRegistro(registro, errore)) << errore;

    const std::string html = leggiFile(cartella / "pagina.html");
    PaginaLetta pagina;
    ASSERT_TRUE(leggiPagina(html, pagina, errore)) << errore;
    ASSERT_EQ(pagina.passi.size(), 3u);
    const char* nomi[] = {"step-0000.svg", "step-0001.svg", "step-0002.svg"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string svg = leggiFile(cartella / "svg" / nomi[i]);
        std::vector<Elemento> elementi;
        ASSERT_TRUE(leggiXml(svg, elementi, errore)) << nomi[i];
        EXPECT_EQ(elementi[0].nome, "svg");
        // Holds for the empty list of step 0 too: each picture shows the head exactly once.
        EXPECT_EQ(conClasse(elementi, "testa").size(), 1u);
        EXPECT_EQ(pagina.passi[i].at("svg"), svg) << nomi[i];
    }
    // The refused fourth line leaves an error in the data, not a picture.
    EXPECT_FALSE(fs::exists(cartella / "svg" / "step-0003.svg"));
    EXPECT_EQ(pagina.passi[0].at("riga"), 0);  // the steps start at line 0
    // InsTesta puts the new value in front, so after 1 and then 2 the list reads 2, 1, with a tab
    // after each value.
    EXPECT_EQ(pagina.passi[2].at("lista"), "2\t1\t");

    // The page holds its data only as the script elements it has, and the
    // plain data hold no markup character at all.
    const std::string json = contenuto(html, "<script type=\"application/json\" id=\"dati\">");
    EXPECT_EQ(json.find_first_of("<>&"), std::string::npos);
    EXPECT_NE(json.find("\\u003cimg src=x onerror=alert(1)\\u003e"), std::string::npos);
    EXPECT_EQ(pagina.dati.at("errore"),
              (nlohmann::json{{"riga", 4}, {"colonna", 11}, {"messaggio", "extra argument"}}));
    EXPECT_EQ(pagina.dati.at("passi"), 3);
}

// --max-steps counts commands: N of them are recorded after the start.
TEST(Registro, StopsRecordingAtMaxStepsCommandsAfterTheStart) {
    const fs::path cartella = cartellaDiProva("fermato");
    OpzioniRegistro opzioni;
    opzioni.cartellaSvg = cartella.string();
    opzioni.filePagina = (cartella / "pagina.html").string();
    opzioni.maxPassi = 1;
    Registro registro;
    std::string errore;
    ASSERT_TRUE(apriRegistro(registro, opzioni, errore)) << errore;
    corsaBreve(registro);
    EXPECT_EQ(registro.pagina.righe.size(), 3u);  // the script up to where recording stopped
    ASSERT_TRUE(chiudiRegistro(registro, errore)) << errore;
    EXPECT_TRUE(fs::exists(cartella / "step-0001.svg"));
    EXPECT_FALSE(fs::exists(cartella / "step-0002.svg"));
    PaginaLetta pagina;
    ASSERT_TRUE(leggiPagina(leggiFile(cartella / "pagina.html"), pagina, errore)) << errore;
    EXPECT_EQ(pagina.passi.size(), 2u);
    EXPECT_EQ(pagina.dati.at("fermato"), (nlohmann::json{{"riga", 3}, {"maxPassi", 1}}));
}

TEST(Registro, OutputsThatCannotBeWrittenAreRefusedBeforeAnyStep) {
    const fs::path cartella = cartellaDiProva("rifiuti");
    // The temporary stream closes at the end of this statement, so the file already exists when
    // the cases try to use it as a folder.
    std::ofstream(cartella / "un-file") << "x";
    const struct {
        const char* nome;
        std::string svg;
        std::string html;
        const char* messaggio;
    } casi[] = {
        {"svg into a file", (cartella / "un-file").string(), "", "not a folder"},
        {"svg under a missing folder", (cartella / "manca" / "svg").string(), "",
         "cannot make the folder"},
        {"html under a missing folder", "", (cartella / "manca" / "p.html").string(),
         "cannot write the file"},
        {"html onto a folder", "", cartella.string(), "cannot write the file"},
    };
    // Each case sets just one of the two paths, so the refusal can have only one cause, and the
    // message must contain that path as well as the reason.
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        OpzioniRegistro opzioni;
        opzioni.cartellaSvg = caso.svg;
        opzioni.filePagina = caso.html;
        Registro registro;
        std::string errore;
        EXPECT_FALSE(apriRegistro(registro, opzioni, errore));
        EXPECT_NE(errore.find(caso.messaggio), std::string::npos) << errore;
        EXPECT_NE(errore.find(caso.svg.empty() ? caso.html : caso.svg), std::string::npos)
            << errore;
    }
}

TEST(Registro, ThePageCarriesItsOwnFilesInlineAndAllowsOnlyThoseByTheirHashes) {
    for (const char* nome : {"pagina.js", "passi.js"}) {
        EXPECT_FALSE(risorsa(nome).testo.empty()) << nome;
        // HTML ends an inline script at the first "</script", even inside a string or comment of
        // the code, so a built-in file containing it would be cut short there. The same goes for
        // "</style" in the stylesheets.
        EXPECT_EQ(risorsa(nome).testo.find("</script"), std::string::npos) << nome;
    }
    for (const char* nome : {"pagina.css", "disegno.css"}) {
        EXPECT_FALSE(risorsa(nome).testo.empty()) << nome;
        EXPECT_EQ(risorsa(nome).testo.find("</style"), std::string::npos) << nome;
    }
    // Without '<' or '&' the stylesheet reads the same as XML text, with nothing to escape.
    EXPECT_EQ(risorsa("disegno.css").testo.find_first_of("<&"), std::string::npos);
    // An unknown name gives an entry whose nome is empty.
    EXPECT_TRUE(risorsa("nessuno.js").nome.empty());
    std::ostringstream scritta;
    DatiPagina dati;
    // A page with no steps is enough here, and it must still hold an array, if an empty one, or
    // leggiPagina refuses it.
    scriviPagina(scritta, dati, FineRegistro{});
    const std::string html = scritta.str();
    for (const char* collegamento : {"href=", "src=", "http:", "https:", "@import", "url("}) {
        EXPECT_EQ(html.find(collegamento), std::string::npos) << collegamento;
    }
    PaginaLetta pagina;
    std::string errore;
    ASSERT_TRUE(leggiPagina(html, pagina, errore)) << errore;
    EXPECT_TRUE(pagina.passi.empty());

    // Each inline script and style is one of the built-in files, byte for
    // byte, and the policy allows exactly those by their hashes: no
    // 'unsafe-inline', nothing fetched.
    const auto elenca = [](const std::vector<std::string>& testi) {
        std::string elenco;
        for (const std::string& testo : testi) {
            bool trovato = false;
            for (const char* nome : {"pagina.js", "passi.js", "pagina.css", "disegno.css"}) {
                if (risorsa(nome).testo == testo) {
                    elenco += " 'sha256-" + std::string(risorsa(nome).sha256) + "'";
                    trovato = true;
                }
            }
            EXPECT_TRUE(trovato) << testo.substr(0, 80);
        }
        return elenco;
    };
    EXPECT_EQ(pagina.script.size(), 2u);
    EXPECT_EQ(pagina.stili.size(), 2u);
    // Compares the whole policy, so an extra directive or source, or hashes in another order than
    // the elements, fails too.
    EXPECT_EQ(pagina.politica, "default-src 'none'; style-src" + elenca(pagina.stili) +
                                   "; script-src" + elenca(pagina.script));
    EXPECT_EQ(pagina.politica.find("unsafe"), std::string::npos);
    for (const char* nome : {"pagina.js", "passi.js", "pagina.css", "disegno.css"}) {
        // Base64 turns each 3 bytes, or the rest, into 4 characters: 32 bytes make 11 groups, so
        // 44 with the padding.
        EXPECT_EQ(risorsa(nome).sha256.size(), 44u) << nome;  // 32 bytes in base64
    }
}

}  // namespace
