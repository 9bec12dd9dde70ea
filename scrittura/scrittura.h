// Writing output files so that a run loses nothing and follows no link that
// someone else planted. A file is written under a new temporary name in its
// own folder (created with O_CREAT|O_EXCL|O_NOFOLLOW, so nothing that is
// already there is opened), then renamed over its name: a reader sees the
// earlier file or the whole new one, never half of one, and a link at the
// name is replaced rather than written through. A folder that others may
// change is refused before anything is written into it.
//
// These are POSIX calls (openat, renameat, fstatat) on open folder
// descriptors, so that a folder cannot be swapped for another between the
// check and the write.
#ifndef LISTA_SCRITTURA_SCRITTURA_H
#define LISTA_SCRITTURA_SCRITTURA_H

#include <string>
#include <string_view>

// The folder part and the last name of a path: "a/b" gives "a" and "b", "b"
// gives "." and "b", "/b" gives "/" and "b"; trailing slashes are dropped.
void dividiPercorso(const std::string& percorso, std::string& cartella, std::string& nome);

// A folder held open. percorso is the path it was opened by, for messages.
struct Cartella {
    int fd = -1;
    std::string percorso;
};

// Opens the folder at percorso. With senzaLink a symbolic link as its last
// component is refused (the folder's own name must not lead elsewhere).
// Fails when it is missing (errno is then ENOENT), is not a folder, or
// cannot be opened.
bool apriCartella(Cartella& cartella, const std::string& percorso, bool senzaLink,
                  std::string& errore);

// Closes it; harmless on a folder that is not open.
void chiudiCartella(Cartella& cartella);

// True when only the user running the program can change what the folder
// holds: it is owned by that user, and writable by nobody else unless it is
// sticky (where others cannot remove or rename what is not theirs).
bool cartellaProtetta(const Cartella& cartella, std::string& errore);

// A file being written. While it is open, the new bytes go into a temporary
// file beside the destination; concludi renames it into place.
struct FileNuovo {
    int cartella = -1;       // the destination's folder (owned by the FileNuovo)
    int fd = -1;             // where the bytes go
    std::string nome;        // the destination's name in its folder
    std::string temporaneo;  // the temporary file's name in its folder; empty when diretto
    bool diretto = false;    // an existing device or FIFO, written as it is
};

// Every function below that can fail returns false with the reason, as
// strerror gives it or a sentence, in errore; the caller names the file.

// Opens a new file that will replace nome inside cartella (which stays the
// caller's): the temporary file is made now, so that a folder that takes no
// files is found before anything else happens. Refuses a destination that is
// a folder, or another user's file in a sticky folder of another user, which
// the rename could not replace.
bool apriFileNuovo(FileNuovo& file, const Cartella& cartella, const std::string& nome,
                   std::string& errore);

// The same for a path: its folder is opened (links in the folder's path are
// followed, as any program would). At the path itself:
// - nothing, a regular file, or a link in a folder that others can write
//   into: a new file replaces it (a link is replaced, never followed);
// - a link in a folder that only its owner (this user or root) can write,
//   hence not planted by anyone else: the link is followed, and what it leads
//   to is treated as the path itself (a link to a missing file makes it);
// - an existing character device or FIFO (such as /dev/null): written as it
//   is, since there is no file to replace; a block device is refused.
bool apriFileNuovo(FileNuovo& file, const std::string& percorso, std::string& errore);

// Writes all of dati.
bool scriviFileNuovo(FileNuovo& file, std::string_view dati, std::string& errore);

// Closes the file and renames it into place. When that fails the temporary
// file is removed.
bool concludiFileNuovo(FileNuovo& file, std::string& errore);

// Closes the file and removes the temporary file, leaving the destination
// as it was. Harmless on a file that is not open.
void abbandonaFileNuovo(FileNuovo& file);

// Writes a whole file at once: apriFileNuovo in cartella, scriviFileNuovo,
// concludiFileNuovo; on failure nothing is left behind.
bool scriviFileIntero(const Cartella& cartella, const std::string& nome, std::string_view dati,
                      std::string& errore);

#endif
