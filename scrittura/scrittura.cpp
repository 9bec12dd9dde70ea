#include "scrittura.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::string perche(int causa) { return std::strerror(causa); }

// Retries an open that a signal interrupted and leaves errno for the caller. The mode 0666, cut by
// the umask, counts only when modo holds O_CREAT.
int apri(int cartella, const char* nome, int modo) {
    int fd = -1;
    do {
        fd = openat(cartella, nome, modo | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A name for the temporary file that no earlier run left: a leading dot and
// a suffix, so that it is never taken for one of the files being written.
std::string nomeTemporaneo(const std::string& nome, unsigned tentativo) {
    // Atomic: the pages of a teacher's run are written from several threads.
    static std::atomic<unsigned> contatore{0};
    const auto tempo = static_cast<unsigned long>(std::time(nullptr));
    char suffisso[64];
    std::snprintf(suffisso, sizeof suffisso, ".%ld-%lx-%x-%x.tmp", static_cast<long>(getpid()),
                  tempo, ++contatore, tentativo);
    return "." + nome + suffisso;
}

// Makes the temporary file for nome in the folder cartella.
bool creaTemporaneo(FileNuovo& file, std::string& errore) {
    for (unsigned tentativo = 0; tentativo < 100; ++tentativo) {
        std::string temporaneo = nomeTemporaneo(file.nome, tentativo);
        const int fd =
            apri(file.cartella, temporaneo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (fd >= 0) {
            file.fd = fd;
            file.temporaneo = std::move(temporaneo);
            return true;
        }
        // Only a name already taken is worth another try; another cause, such as a folder without
        // write permission, would fail the same way each time.
        if (errno != EEXIST) {
            errore = perche(errno);
            return false;
        }
    }
    errore = "no free temporary name beside it";
    return false;
}

// Whether only its owner, this user or root, can change the folder.
bool soloDelProprietario(int cartella) {
    struct stat info {};
    // A failed fstat counts as no, so the link is then not followed. The sticky bit is no excuse
    // here, unlike in cartellaProtetta.
    return fstat(cartella, &info) == 0 && (info.st_uid == geteuid() || info.st_uid == 0) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// What the link nome in the folder cartella holds, into meta.
bool leggiLink(int cartella, const std::string& nome, std::string& meta) {
    char testo[PATH_MAX];
    const ssize_t n = readlinkat(cartella, nome.c_str(), testo, sizeof testo);
    // readlinkat cuts a long target without saying so and adds no final zero: a full buffer is
    // taken as cut short, and the length comes from n.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof testo) {
        return false;
    }
    meta.assign(testo, static_cast<std::size_t>(n));
    return true;
}

void chiudi(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

void dividiPercorso(const std::string& percorso, std::string& cartella, std::string& nome) {
    // One slash is kept, so "/" gives "/" and an empty name, which apriFileNuovo refuses; "a/b//"
    // gives "a" and "b".
    std::string p = percorso;
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    const std::size_t barra = p.rfind('/');
    if (barra == std::string::npos) {
        cartella = ".";
        nome = p;
    } else {
        cartella = barra == 0 ? "/" : p.substr(0, barra);
        nome = p.substr(barra + 1);
    }
}

bool apriCartella(Cartella& cartella, const std::string& percorso, bool senzaLink,
                  std::string& errore) {
    chiudiCartella(cartella);
    cartella.percorso = percorso;
    // A trailing slash would have the last component's link followed.
    std::string nome = percorso;
    while (senzaLink && nome.size() > 1 && nome.back() == '/') {
        nome.pop_back();
    }
    const int fd =
        apri(AT_FDCWD, nome.c_str(), O_RDONLY | O_DIRECTORY | (senzaLink ? O_NOFOLLOW : 0));
    if (fd < 0) {
        // lstat and strerror may change errno, so the cause is saved here and put back before
        // returning: apriFileNuovo builds its own message from it.
        const int causa = errno;
        struct stat info {};
        // O_NOFOLLOW|O_DIRECTORY meets a link with ELOOP or with ENOTDIR.
        if (senzaLink && (causa == ELOOP || causa == ENOTDIR) && lstat(nome.c_str(), &info) == 0 &&
            S_ISLNK(info.st_mode)) {
            errore = "is a symbolic link; give the folder itself";
        } else if (causa == ENOTDIR) {
            errore = "not a folder";
        } else {
            errore = "cannot open the folder: " + perche(causa);
        }
        errno = causa;
        return false;
    }
    cartella.fd = fd;
    return true;
}

void chiudiCartella(Cartella& cartella) { chiudi(cartella.fd); }

bool cartellaProtetta(const Cartella& cartella, std::string& errore) {
    struct stat info {};
    if (fstat(cartella.fd, &info) != 0) {
        errore = "cannot examine the folder: " + perche(errno);
        return false;
    }
    if (info.st_uid != geteuid()) {
        errore = "the folder belongs to another user (uid " + std::to_string(info.st_uid) +
                 "), who could plant links in it; use a folder of your own";
        return false;
    }
    // Mode 0775 is refused for its group and 0777 for everyone, while 1777 passes if the folder is
    // the user's own.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
        errore = std::string("the folder is writable by ") +
                 ((info.st_mode & S_IWOTH) != 0 ? "everyone" : "its group") +
                 ", who could plant links in it; make it yours alone (chmod go-w) or use "
                 "another";
        return false;
    }
    return true;
}

bool apriFileNuovo(FileNuovo& file, const Cartella& cartella, const std::string& nome,
                   std::string& errore) {
    abbandonaFileNuovo(file);
    file.nome = nome;
    // The file gets its own descriptor of the folder, so the caller may close cartella at once and
    // the later rename still finds it.
    file.cartella = fcntl(cartella.fd, F_DUPFD_CLOEXEC, 0);
    if (file.cartella < 0) {
        errore = perche(errno);
        return false;
    }
    struct stat info {};
    // The link itself is examined, so a link to a folder is not taken for a folder here; the
    // rename replaces it.
    const bool esiste = fstatat(file.cartella, nome.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (esiste && S_ISDIR(info.st_mode)) {
        errore = perche(EISDIR);
        abbandonaFileNuovo(file);
        return false;
    }
    // In a sticky folder (such as /tmp) only the owner of a file, or of the
    // folder, may rename over it: found now rather than after the run.
    struct stat sua {};
    // For example, user 1000 is refused over a file of user 1001 in a sticky folder owned by root,
    // but not over a file of their own.
    if (esiste && fstat(file.cartella, &sua) == 0 && (sua.st_mode & S_ISVTX) != 0 &&
        geteuid() != 0 && info.st_uid != geteuid() && sua.st_uid != geteuid()) {
        errore = perche(EPERM) + " (another user's file, in a sticky folder)";
        abbandonaFileNuovo(file);
        return false;
    }
    if (!creaTemporaneo(file, errore)) {
        abbandonaFileNuovo(file);
        return false;
    }
    return true;
}

bool apriFileNuovo(FileNuovo& file, const std::string& percorso, std::string& errore) {
    abbandonaFileNuovo(file);
    std::string destinazione = percorso;
    // Twice at most: the user's own link is followed once, to a path with
    // no link left in it.
    for (bool seguito = false;; seguito = true) {
        std::string nomeCartella;
        std::string nome;
        dividiPercorso(destinazione, nomeCartella, nome);
        if (nome.empty() || nome == "." || nome == "..") {
            errore = perche(EISDIR);
            return false;
        }
        Cartella cartella;
        if (!apriCartella(cartella, nomeCartella, false, errore)) {
            errore = perche(errno);
            return false;
        }
        struct stat info {};
        const bool esiste = fstatat(cartella.fd, nome.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        // On the second pass a link is no longer followed: it falls through to the opening by
        // folder, which replaces it. This also bounds the loop.
        if (!seguito && esiste && S_ISLNK(info.st_mode) && soloDelProprietario(cartella.fd)) {
            // The user's own link: what it leads to is the destination.
            struct stat meta {};
            if (fstatat(cartella.fd, nome.c_str(), &meta, 0) == 0 && !S_ISREG(meta.st_mode) &&
                !S_ISDIR(meta.st_mode)) {
                // With info now describing the target, the tests below refuse a block device and
                // open a device or FIFO through the link.
                info = meta;  // a device or a FIFO: written as it is, below
            } else if (char* reale = realpath(destinazione.c_str(), nullptr)) {
                destinazione = reale;
                std::free(reale);
                chiudiCartella(cartella);
                continue;
            } else if (errno == ENOENT && leggiLink(cartella.fd, nome, destinazione)) {
                // A link to a file still to be made, as a shell's > would
                // make it: its target, read from the link's own folder.
                if (destinazione.front() != '/') {
                    // A relative target starts from the link's folder: out/p leading to q/r
                    // becomes out/q/r. leggiLink refuses an empty target, so front is valid.
                    destinazione.insert(0, nomeCartella + "/");
                }
                chiudiCartella(cartella);
                continue;
            }
        }
        if (esiste && S_ISBLK(info.st_mode)) {
            errore = "a block device, not a file";
            chiudiCartella(cartella);
            return false;
        }
        if (esiste && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) {
            // Nothing to replace: a device or a FIFO takes the bytes itself.
            file.nome = nome;
            file.diretto = true;
            // O_NOCTTY keeps a terminal opened here from becoming the process's controlling
            // terminal.
            file.fd = apri(cartella.fd, nome.c_str(), O_WRONLY | O_NOCTTY);
            chiudiCartella(cartella);
            if (file.fd < 0) {
                errore = perche(errno);
                return false;
            }
            return true;
        }
        const bool aperto = apriFileNuovo(file, cartella, nome, errore);
        chiudiCartella(cartella);
        return aperto;
    }
}

// Goes on after a partial write: if 4096 of 10000 bytes are taken, the next call offers the other
// 5904. On failure the file stays open, and the caller must abandon it.
bool scriviFileNuovo(FileNuovo& file, std::string_view dati, std::string& errore) {
    while (!dati.empty()) {
        const ssize_t scritti = write(file.fd, dati.data(), dati.size());
        if (scritti < 0 && errno == EINTR) {
            continue;
        }
        if (scritti <= 0) {
            // A write of zero bytes sets no errno, so it is reported as an input/output error
            // instead of being repeated forever.
            errore = perche(scritti < 0 ? errno : EIO);
            return false;
        }
        dati.remove_prefix(static_cast<std::size_t>(scritti));
    }
    return true;
}

bool concludiFileNuovo(FileNuovo& file, std::string& errore) {
    const int fd = file.fd;
    // Cleared before the close, so that abbandonaFileNuovo cannot close the same number again. A
    // close interrupted by a signal counts as done.
    file.fd = -1;
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) {
        errore = perche(errno);
        abbandonaFileNuovo(file);
        return false;
    }
    if (!file.diretto &&
        renameat(file.cartella, file.temporaneo.c_str(), file.cartella, file.nome.c_str()) != 0) {
        // The reason is taken before the cleanup, whose own calls may change errno.
        errore = perche(errno);
        abbandonaFileNuovo(file);
        return false;
    }
    // Once renamed, the temporary name is forgotten, so a later abbandonaFileNuovo has nothing to
    // remove.
    file.temporaneo.clear();
    chiudi(file.cartella);
    return true;
}

void abbandonaFileNuovo(FileNuovo& file) {
    chiudi(file.fd);
    // The folder's descriptor is closed last because the removal needs it.
    if (!file.temporaneo.empty() && file.cartella >= 0) {
        unlinkat(file.cartella, file.temporaneo.c_str(), 0);
    }
    file.temporaneo.clear();
    file.diretto = false;
    chiudi(file.cartella);
}

bool scriviFileIntero(const Cartella& cartella, const std::string& nome, std::string_view dati,
                      std::string& errore) {
    FileNuovo file;
    if (!apriFileNuovo(file, cartella, nome, errore)) {
        return false;
    }
    if (!scriviFileNuovo(file, dati, errore)) {
        abbandonaFileNuovo(file);
        return false;
    }
    return concludiFileNuovo(file, errore);
}
