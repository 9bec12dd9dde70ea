// The command line of the programs: the messages of a bad option or an
// error, an option's number, a C++ source told by its name, a program found
// along PATH. POSIX; nothing here knows of the list.
#ifndef LISTA_COMANDO_H
#define LISTA_COMANDO_H

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace comando {

// Writes "PROGRAMMA: MESSAGGIO" and the line that points to --help on the
// standard error, as for an option the program cannot take; returns 2, the
// exit status of a bad option.
int usoErrato(const char* programma, const std::string& messaggio);

// Writes "PROGRAMMA: MESSAGGIO" on the standard error; returns 2.
int errore(const char* programma, const std::string& messaggio);

// A long option as written, without the "=value" given with it:
// "--cases=5" gives "--cases".
std::string opzioneLunga(const char* scritta);

// The message for what getopt_long refused, called with opterr 0 and an
// optstring that begins with ':'. scelta is what it returned (':' for a
// missing argument, otherwise an unknown option or one given an argument it
// does not take), scritta the word it stopped at (argv[optind - 1]), and
// conosciuta whether optopt is one of the program's options (so that what
// was refused is the argument given to it):
//   option '--json' needs an argument
//   unknown option '--nessuna'        (optopt 0: an unknown long option)
//   option '--help' takes no argument (conosciuta)
//   unknown option '-x'
std::string opzioneRifiutata(int scelta, int optopt, const char* scritta, bool conosciuta);

// True when testo is a whole number in decimal digits alone (no sign, no
// space), within the range of numero and not less than minimo; it is then in
// numero. numero is unspecified when false.
template <typename Intero>
bool leggiNumero(const char* testo, std::common_type_t<Intero> minimo, Intero& numero) {
    static_assert(std::is_unsigned_v<Intero>, "leggiNumero reads unsigned numbers");
    const char* fine = testo + std::strlen(testo);
    const auto [dove, esito] = std::from_chars(testo, fine, numero);
    return esito == std::errc() && dove == fine && numero >= minimo;
}

// The name among nomi closest to parola, ignoring case (the fewest
// insertions, deletions and substitutions of letters that turn one into the
// other), when it is close enough to suggest as "did you mean NAME?": a slip
// of two letters, or of a third of the name. Empty when none is; the first
// of equally close names.
std::string nomeVicino(std::string_view parola, const std::vector<std::string_view>& nomi);

// The absolute path of the program that runs (/proc/self/exe), or empty
// where the system does not say.
std::string eseguibileProprio();

// The folder of that program, or empty.
std::string cartellaEseguibile();

// The temporary folder of a run, $TMPDIR/PROGRAMMA-XXXXXX (under /tmp when
// TMPDIR is unset), removed with everything in it when the Lavoro goes, or
// before (rimuovi); kept, to look into, when the environment variable tieni
// is set.
struct Lavoro {
    std::string cartella;
    const char* tieni = nullptr;
    Lavoro() = default;
    Lavoro(const Lavoro&) = delete;
    Lavoro& operator=(const Lavoro&) = delete;
    ~Lavoro() { rimuovi(); }
    void rimuovi();
};

// Makes the folder of lavoro; false, with errno, when it cannot.
bool creaLavoro(Lavoro& lavoro, const char* programma, const char* tieni);

// True when testo ends with coda.
bool finisceCon(const std::string& testo, const std::string& coda);

// True when nome ends as a C++ source's does: .cpp, .cc, .cxx, .c++ or .C.
bool eSorgente(const std::string& nome);

// A file's name as another program's argument: "./NAME" when it begins with
// '-', so that a file named like an option ("-rf.cpp") is taken as a file.
std::string comeFile(const std::string& nome);

// The program that execvp would run for nome: nome itself when it holds a
// '/' and is executable, otherwise the first regular executable file
// named nome in PATH's folders (an empty one is "."; without PATH,
// /usr/local/bin:/usr/bin:/bin). Empty when there is none.
std::string cercaNelPath(const std::string& nome);

}  // namespace comando

#endif
