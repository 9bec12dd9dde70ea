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
#include "registra.h"
#include "risorse.h"
#include "supporto.h"
#include "xml.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, under the build tree.
fs::path cartellaDiProva(const std::string& nome) {
    fs::path cartella = fs::path(LISTA_CARTELLA_PROVA) / nome;
    fs::remove_all(cartella);
    fs::create_directories(cartella);
    return cartella;
}

std::string leggiFile(const fs::path& nome) {
    std::ifstream file(nome, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs a short script through the interface, as the shell does.
void corsaBreve(Registro& registro) {
    NodoLista* lista = nullptr;
    const std::vector<NodoLista*> perse;
    registraPasso(registro, lista, perse, 0, "", "", "");
    registraRiga(registro, "# two values </script><img src=x onerror=alert(1)>");
    registraRiga(registro, "InsTesta 1");
    InsTesta(lista, 1);
    registraPasso(registro, lista, perse, 2, "InsTesta 1", "", "1\t");
    registraRiga(registro, "InsTesta 2");
    InsTesta(lista, 2);
    registraPasso(registro, lista, perse, 3, "InsTesta 2", "", "2\t1\t");
    registraRiga(registro, "EstrTesta x");
    registraErrore(registro, 4, 11, "extra argument");
    libera(lista);
}

TEST(Registro, WritesOnePicturePerStepAndThePage) {
    const fs::path cartella = cartellaDiProva("passi");
    OpzioniRegistro opzioni;
    opzioni.cartellaSvg = (cartella / "svg").string();  // made by apriRegistro
    opzioni.filePagina = (cartella / "pagina.html").string();
    Registro registro;
    std::string errore;
    ASSERT_TRUE(apriRegistro(registro, opzioni, errore)) << errore;
    corsaBreve(registro);
    ASSERT_TRUE(chiudiRegistro(registro, errore)) << errore;

    for (const char* nome : {"step-0000.svg", "step-0001.svg", "step-0002.svg"}) {
        std::vector<Elemento> elementi;
        ASSERT_TRUE(leggiXml(leggiFile(cartella / "svg" / nome), elementi, errore)) << nome;
        EXPECT_EQ(elementi[0].nome, "svg");
        EXPECT_EQ(conClasse(elementi, "testa").size(), 1u);
    }
    EXPECT_FALSE(fs::exists(cartella / "svg" / "step-0003.svg"));

    // The page holds its script only as the two script elements it has, and
    // the data in the second holds no markup character at all.
    const std::string pagina = leggiFile(cartella / "pagina.html");
    const std::string apertura = "<script type=\"application/json\" id=\"dati\">";
    const std::size_t inizio = pagina.find(apertura);
    ASSERT_NE(inizio, std::string::npos);
    const std::size_t fine = pagina.find("</script>", inizio);
    const std::string json =
        pagina.substr(inizio + apertura.size(), fine - inizio - apertura.size());
    EXPECT_EQ(json.find_first_of("<>&"), std::string::npos);
    EXPECT_NE(json.find("\\u003cimg src=x onerror=alert(1)\\u003e"), std::string::npos);
    EXPECT_NE(json.find("\"errore\":{\"riga\":4,\"colonna\":11,\"messaggio\":\"extra argument\"}"),
              std::string::npos);
    EXPECT_EQ(json.find("\"riga\":", 0), json.find("\"riga\":0,"));  // the steps start at line 0
}

TEST(Registro, StopsRecordingAtMaxSteps) {
    const fs::path cartella = cartellaDiProva("fermato");
    OpzioniRegistro opzioni;
    opzioni.cartellaSvg = cartella.string();
    opzioni.filePagina = (cartella / "pagina.html").string();
    opzioni.maxPassi = 2;
    Registro registro;
    std::string errore;
    ASSERT_TRUE(apriRegistro(registro, opzioni, errore)) << errore;
    corsaBreve(registro);
    ASSERT_TRUE(chiudiRegistro(registro, errore)) << errore;
    EXPECT_TRUE(fs::exists(cartella / "step-0001.svg"));
    EXPECT_FALSE(fs::exists(cartella / "step-0002.svg"));
    EXPECT_EQ(registro.pagina.passi.size(), 2u);
    EXPECT_TRUE(registro.pagina.fermato);
    EXPECT_EQ(registro.pagina.rigaFermata, 3u);
    EXPECT_EQ(registro.pagina.righe.size(), 3u);  // the script up to where recording stopped
}

TEST(Registro, OutputsThatCannotBeWrittenAreRefusedBeforeAnyStep) {
    const fs::path cartella = cartellaDiProva("rifiuti");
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

TEST(Registro, ThePageCarriesItsOwnFilesInline) {
    EXPECT_EQ(risorsaPaginaJs().find("</script"), std::string::npos);
    EXPECT_EQ(risorsaPaginaCss().find("</style"), std::string::npos);
    EXPECT_EQ(risorsaDisegnoCss().find_first_of("<&"), std::string::npos);
    std::ostringstream scritta;
    scriviPagina(scritta, DatiPagina{});
    const std::string pagina = scritta.str();
    for (const char* collegamento : {"href=", "src=", "http:", "https:", "@import", "url("}) {
        EXPECT_EQ(pagina.find(collegamento), std::string::npos) << collegamento;
    }
    EXPECT_NE(pagina.find(risorsaPaginaJs()), std::string::npos);
    EXPECT_NE(pagina.find(risorsaDisegnoCss()), std::string::npos);
}

}  // namespace
