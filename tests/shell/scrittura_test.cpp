// Writing outputs safely (scrittura/scrittura.h): a new file under a temporary
// name renamed into place, links replaced rather than followed where others
// may have planted them, and folders that others can change refused.
#include "scrittura.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path cartellaDiProva(const std::string& nome) {
    fs::path cartella = fs::path(LISTA_CARTELLA_PROVA) / nome;
    fs::remove_all(cartella);
    fs::create_directories(cartella);
    return cartella;
}

std::string leggi(const fs::path& nome) {
    std::ifstream file(nome, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void scrivi(const fs::path& nome, const std::string& testo) {
    std::ofstream(nome, std::ios::binary) << testo;
}

std::size_t voci(const fs::path& cartella) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(cartella), fs::directory_iterator()));
}

// Until it is renamed, the new file is invisible at its name: the earlier
// one is whole there; after, the new one is whole there; and an abandoned
// one leaves nothing behind.
TEST(Scrittura, TheEarlierFileStaysWholeUntilTheNewOneReplacesIt) {
    const fs::path c = cartellaDiProva("sostituzione");
    scrivi(c / "p.html", "earlier page");
    std::string errore;
    FileNuovo file;
    ASSERT_TRUE(apriFileNuovo(file, (c / "p.html").string(), errore)) << errore;
    ASSERT_TRUE(scriviFileNuovo(file, "new ", errore)) << errore;
    EXPECT_EQ(leggi(c / "p.html"), "earlier page");
    ASSERT_TRUE(scriviFileNuovo(file, "page", errore)) << errore;
    EXPECT_EQ(leggi(c / "p.html"), "earlier page");
    ASSERT_TRUE(concludiFileNuovo(file, errore)) << errore;
    EXPECT_EQ(leggi(c / "p.html"), "new page");
    EXPECT_EQ(voci(c), 1u);

    ASSERT_TRUE(apriFileNuovo(file, (c / "p.html").string(), errore)) << errore;
    ASSERT_TRUE(scriviFileNuovo(file, "half", errore)) << errore;
    abbandonaFileNuovo(file);
    EXPECT_EQ(leggi(c / "p.html"), "new page");
    EXPECT_EQ(voci(c), 1u);
}

// A link at the name, in a folder that others can write into, is replaced
// by the new file; what it pointed to is untouched. In the user's own
// folder, where nobody else could have made it, the link is the user's and
// is followed.
TEST(Scrittura, ALinkWhereOthersCanWriteIsReplacedNeverFollowed) {
    const fs::path c = cartellaDiProva("link");
    const fs::path aperta = c / "aperta";
    const fs::path mia = c / "mia";
    fs::create_directories(aperta);
    fs::create_directories(mia);
    ASSERT_EQ(chmod(aperta.c_str(), 01777), 0);
    ASSERT_EQ(chmod(mia.c_str(), 0755), 0);
    scrivi(c / "vittima", "not yours");
    fs::create_symlink(c / "vittima", aperta / "p.html");
    fs::create_symlink(c / "vittima", mia / "p.html");
    std::string errore;

    FileNuovo file;
    ASSERT_TRUE(apriFileNuovo(file, (aperta / "p.html").string(), errore)) << errore;
    ASSERT_TRUE(scriviFileNuovo(file, "page", errore)) << errore;
    ASSERT_TRUE(concludiFileNuovo(file, errore)) << errore;
    EXPECT_EQ(leggi(c / "vittima"), "not yours");
    EXPECT_FALSE(fs::is_symlink(aperta / "p.html"));
    EXPECT_EQ(leggi(aperta / "p.html"), "page");

    ASSERT_TRUE(apriFileNuovo(file, (mia / "p.html").string(), errore)) << errore;
    ASSERT_TRUE(scriviFileNuovo(file, "mine", errore)) << errore;
    ASSERT_TRUE(concludiFileNuovo(file, errore)) << errore;
    EXPECT_TRUE(fs::is_symlink(mia / "p.html"));
    EXPECT_EQ(leggi(c / "vittima"), "mine");
    // The user's own link to a file still to be made makes that file, as a
    // shell's > would, and stays a link.
    fs::create_symlink("../nuovo.html", mia / "q.html");
    ASSERT_TRUE(apriFileNuovo(file, (mia / "q.html").string(), errore)) << errore;
    ASSERT_TRUE(scriviFileNuovo(file, "new", errore)) << errore;
    ASSERT_TRUE(concludiFileNuovo(file, errore)) << errore;
    EXPECT_TRUE(fs::is_symlink(mia / "q.html"));
    EXPECT_EQ(leggi(c / "nuovo.html"), "new");

    // Inside an open folder (the pictures' way) a link is always replaced.
    fs::create_symlink(c / "vittima", mia / "step-0001.svg");
    Cartella cartella;
    ASSERT_TRUE(apriCartella(cartella, mia.string(), true, errore)) << errore;
    ASSERT_TRUE(scriviFileIntero(cartella, "step-0001.svg", "<svg/>", errore)) << errore;
    chiudiCartella(cartella);
    EXPECT_FALSE(fs::is_symlink(mia / "step-0001.svg"));
    EXPECT_EQ(leggi(c / "vittima"), "mine");
}

TEST(Scrittura, ADeviceIsWrittenAsItIsAndAFolderIsRefused) {
    std::string errore;
    FileNuovo file;
    ASSERT_TRUE(apriFileNuovo(file, "/dev/null", errore)) << errore;
    EXPECT_TRUE(file.diretto);
    ASSERT_TRUE(scriviFileNuovo(file, "nothing", errore)) << errore;
    ASSERT_TRUE(concludiFileNuovo(file, errore)) << errore;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const fs::path c = cartellaDiProva("cartella");
    fs::create_directories(c / "sotto");
    EXPECT_FALSE(apriFileNuovo(file, (c / "sotto").string(), errore));
    EXPECT_EQ(errore, "Is a directory");
    EXPECT_FALSE(apriFileNuovo(file, (c / "manca" / "p.html").string(), errore));
    EXPECT_EQ(errore, "No such file or directory");
    EXPECT_EQ(voci(c), 1u);
}

TEST(Scrittura, AFolderOthersCanChangeIsRefusedWithTheReason) {
    const fs::path c = cartellaDiProva("protetta");
    const struct {
        const char* nome;
        mode_t modo;
        bool diAltri;        // owned by another user (needs root to set up)
        const char* motivo;  // empty when accepted
    } casi[] = {
        {"own, 0700", 0700, false, ""},
        {"own, 0755", 0755, false, ""},
        {"own, sticky and world-writable", 01777, false, ""},
        {"own, world-writable", 0777, false, "writable by everyone"},
        {"own, group-writable", 0770, false, "writable by its group"},
        {"another user's", 0755, true, "belongs to another user"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const fs::path d = c / std::to_string(&caso - casi);
        fs::create_directories(d);
        ASSERT_EQ(chmod(d.c_str(), caso.modo), 0);
        if (caso.diAltri) {
            const uid_t altro = geteuid() == 0 ? 65534 : 0;
            if (chown(d.c_str(), altro, static_cast<gid_t>(-1)) != 0) {
                std::printf("skipped '%s': cannot give a folder to another user here\n", caso.nome);
                continue;
            }
        }
        Cartella cartella;
        std::string errore;
        ASSERT_TRUE(apriCartella(cartella, d.string(), true, errore)) << errore;
        const bool protetta = cartellaProtetta(cartella, errore);
        chiudiCartella(cartella);
        if (*caso.motivo == '\0') {
            EXPECT_TRUE(protetta) << errore;
        } else {
            EXPECT_FALSE(protetta);
            EXPECT_NE(errore.find(caso.motivo), std::string::npos) << errore;
        }
    }
}

TEST(Scrittura, AFolderReachedThroughALinkIsRefusedWhenAskedTo) {
    const fs::path c = cartellaDiProva("cartellaLink");
    fs::create_directories(c / "vera");
    fs::create_directory_symlink(c / "vera", c / "finta");
    Cartella cartella;
    std::string errore;
    for (const std::string& finta : {(c / "finta").string(), (c / "finta").string() + "//"}) {
        SCOPED_TRACE(finta);
        EXPECT_FALSE(apriCartella(cartella, finta, true, errore));
        EXPECT_EQ(errore, "is a symbolic link; give the folder itself");
    }
    EXPECT_TRUE(apriCartella(cartella, (c / "finta").string(), false, errore)) << errore;
    chiudiCartella(cartella);
    scrivi(c / "file", "");
    EXPECT_FALSE(apriCartella(cartella, (c / "file").string(), true, errore));
    EXPECT_EQ(errore, "not a folder");
}

}  // namespace
