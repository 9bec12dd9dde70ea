// Reading the lines of a session: from a script (a file, or standard input
// that is not a terminal), or from a person at a terminal, with line
// editing, history and completion of command names when the shell was built
// with libedit.
#ifndef LISTA_SHELL_LEGGI_H
#define LISTA_SHELL_LEGGI_H

#include <signal.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The longest line accepted, in bytes, without its newline.
constexpr std::size_t rigaMassima = 4096;

struct Lettore {
    int fd = -1;                // read with read(2); -1 when reading from memory
    bool interattivo = false;   // prompt, and libedit where built with it
    void* editor = nullptr;     // libedit's EditLine, when in use
    void* storia = nullptr;     // libedit's History, when in use
    bool ecoControlli = false;  // the terminal shows a Ctrl-C as ^C (stty echoctl)
    std::size_t numeroRiga = 0;
    // The bytes read and not yet taken: dati[inizio, fine). dati is blocco's,
    // or the text given to apriLettoreTesto.
    std::vector<char> blocco;
    const char* dati = nullptr;
    std::size_t inizio = 0;
    std::size_t fine = 0;
    bool finito = false;
    bool inizioTesto = true;   // nothing read yet: a byte-order mark may come
    bool scartaResto = false;  // a line was handed over before its end: skip the rest
    int errore = 0;            // errno of the read that failed
    std::string copia;         // a line that is not whole in dati, or was typed
    // Called before the reader waits for more input (a read(2)), so that the
    // answers to the lines so far are out before it blocks.
    void (*primaDiAttendere)(void*) = nullptr;
    void* contestoAttesa = nullptr;
    // When set, a wait for input ends as soon as *segnale is not 0; the
    // signals in segnali, which set it, are blocked around the look at it.
    const volatile std::sig_atomic_t* segnale = nullptr;
    const sigset_t* segnali = nullptr;
};

// Riga: a line. TroppoLunga: a line past rigaMassima bytes. Fine: the end of
// input. ErroreLettura: reading failed (errno in lettore.errore).
// Interrotta: a signal interrupted the wait for input; the line being read
// is dropped, and the next call reads on.
enum class Lettura { Riga, TroppoLunga, Fine, ErroreLettura, Interrotta };

// Prepares to read from the descriptor fd; interattivo shows the prompt
// "lista> " and, with libedit, edits the line on the terminal (fd is then
// standard input). Input is read with read(2), taking what has arrived: a
// line from a pipe or a terminal is handed over as soon as it is whole, while
// a file is read 64 KiB at a time.
void apriLettore(Lettore& lettore, int fd, bool interattivo);

// Prepares to read the lines of testo, which must outlive the reading.
void apriLettoreTesto(Lettore& lettore, std::string_view testo);

// Reads the next line, without its newline (a final "\r" of a CRLF line is
// dropped too), and counts it; riga shows it until the next call. A UTF-8
// byte-order mark at the start of the input is skipped. A line that is
// known to be bad before its end (a NUL, a control character other than tab,
// a C1 control, or more than rigaMassima bytes) is handed over as soon as
// that byte is read, without reading on: Riga up to and including the bad
// character, for the parser to report, or TroppoLunga with its first
// rigaMassima bytes. The rest of such a line is skipped by the next call.
Lettura leggiRiga(Lettore& lettore, std::string_view& riga);

void chiudiLettore(Lettore& lettore);

// The names laid out in columns, down then across, as ls does, each column
// as wide as the longest name and two spaces, in lines of at most larghezza
// columns (one name a line when even two do not fit). Tab completion lists
// its candidates so.
std::string inColonne(const std::vector<std::string_view>& nomi, std::size_t larghezza);

#endif
