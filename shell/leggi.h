// Reading the lines of a session: from a script (a file, or standard input
// that is not a terminal), or from a person at a terminal, with line
// editing, history and completion of command names when the shell was built
// with libedit.
#ifndef LISTA_SHELL_LEGGI_H
#define LISTA_SHELL_LEGGI_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The longest line accepted, in bytes, without its newline.
constexpr std::size_t rigaMassima = 4096;

struct Lettore {
    std::FILE* file = nullptr;
    bool interattivo = false;  // prompt, and libedit where built with it
    void* editor = nullptr;    // libedit's EditLine, when in use
    void* storia = nullptr;    // libedit's History, when in use
    std::size_t numeroRiga = 0;
    // A script is read a block at a time: blocco[inizio, fine) is not yet read.
    std::vector<char> blocco;
    std::size_t inizio = 0;
    std::size_t fine = 0;
    bool finito = false;
    std::string copia;  // a line that is not whole in blocco, or was typed
};

enum class Lettura { Riga, TroppoLunga, Fine, ErroreLettura };

// Prepares to read from file; interattivo shows the prompt "lista> " and, with
// libedit, edits the line on the terminal.
void apriLettore(Lettore& lettore, std::FILE* file, bool interattivo);

// Reads the next line, without its newline (a final "\r" of a CRLF line is
// dropped too), and counts it; riga shows it until the next call. TroppoLunga
// when it is longer than rigaMassima: riga holds its first rigaMassima bytes
// and the rest is skipped. Fine at the end of input, ErroreLettura when
// reading failed.
Lettura leggiRiga(Lettore& lettore, std::string_view& riga);

void chiudiLettore(Lettore& lettore);

#endif
