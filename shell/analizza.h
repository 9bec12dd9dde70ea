// Parsing one line of ListaShell into a command. A line holds one command:
// its name, case-sensitive, then its integer arguments, separated by spaces
// or tabs. Everything from '#' to the end of the line is a comment, and a
// line with nothing else is blank. Integers are decimal, with an optional
// sign, and must fit in int.
#ifndef LISTA_SHELL_ANALIZZA_H
#define LISTA_SHELL_ANALIZZA_H

#include <cstddef>
#include <string>
#include <string_view>

#include "operazioni.h"

// The commands: the library's operations, named as lista.h names them (the
// table of operazioni.h, in its order), then the shell's own.
enum class Operazione {
#define LISTA_COMANDO(nome, ...) nome,
    LISTA_OPERAZIONI(LISTA_COMANDO)
#undef LISTA_COMANDO
        StampaLista,
    Help,
    Exit,
};

// One entry of the command table: the name a line uses, how many integer
// arguments follow it and what they are called, and what it does.
struct VoceComando {
    std::string_view nome;
    Operazione operazione;
    int argomenti;
    const char* parametri;
    const char* descrizione;
};

// Every command, in the order help lists them.
extern const VoceComando* const comandi;
extern const std::size_t numeroComandi;

// A parsed command, with the line's text without its comment and without
// the blanks around it.
struct ComandoAnalizzato {
    Operazione operazione = Operazione::Help;
    int argomenti[2] = {0, 0};
    std::string_view testo;
};

// Why a line was rejected, and where: colonna counts bytes from 1.
struct ErroreRiga {
    std::size_t colonna = 0;
    std::string messaggio;
};

enum class Analisi { Vuota, Comando, Errore };

// Parses riga (without its newline). Vuota for a blank or comment-only line;
// Comando with comando filled; Errore with errore filled, for bytes that are
// not text (NUL, control characters, invalid UTF-8), an unknown name (with
// the closest name suggested), a missing or extra argument, a token that is
// not an integer, or an integer outside int. comando.testo points into riga.
Analisi analizzaRiga(std::string_view riga, ComandoAnalizzato& comando, ErroreRiga& errore);

// How a command is written: its name and its parameters, as "InsPos v pos".
std::string usoDi(const VoceComando& voce);

#endif
