// The teacher's run: ListaVerifica --class DIR checks every submission in
// DIR (a C++ source, or a folder of sources), each as a run of ListaVerifica
// of its own, inside bubblewrap when it is there, several at once, and
// writes a summary: a page (a table of submissions and functions, each
// verdict linking the submission's own page, written in a folder beside it)
// and a CSV file, as spreadsheets read it (RFC 4180).
#ifndef LISTA_VERIFICA_CLASSE_H
#define LISTA_VERIFICA_CLASSE_H

#include <string>
#include <vector>

// The bounds of one submission's run, compiler and traces included.
struct LimitiClasse {
    double secondi = 60;                        // on the clock
    double cpu = 120;                           // CPU time of all its processes
    unsigned long long memoria = 2ULL << 30;    // resident, all its processes
    std::size_t processi = 48;                  // at once
    unsigned long long tmpByte = 256ULL << 20;  // what it writes, in its /tmp
    unsigned long long tmpFile = 10000;         // files and folders there
};

struct OpzioniClasse {
    std::string cartella;              // DIR
    std::string fileHtml;              // the summary page, or empty
    std::string fileCsv;               // the CSV file, or empty
    bool senzaIsolamento = false;      // run without bubblewrap when it is missing
    std::vector<std::string> inoltro;  // options given to every run (--cases N, --seed S...)
    unsigned lavori = 0;               // submissions at once; 0: one for each core
    LimitiClasse limiti;
};

// One field of a CSV file: quoted when it holds a comma, a quote, a line
// break or leading or trailing spaces, its quotes doubled.
std::string campoCsv(const std::string& testo);

// A text field of the summary's CSV: campoCsv of the text with its control
// characters (but line breaks and tabs) and its bytes that are not UTF-8
// escaped, and a leading ' when it begins with = + - @, a tab or a carriage
// return, which a spreadsheet would take for a formula.
std::string cellaCsv(const std::string& testo);

// A name of a file as the summary shows it, and as a submission's copy is
// named: every byte that is not part of a UTF-8 character as \xNN, control
// characters as \e, \n, \t... (or \uNNNN), and a backslash doubled.
std::string nomeSicuro(const std::string& nome);

// A name on the terminal: nomeSicuro, in double quotes when it holds
// anything but letters, digits, spaces and . , _ - + ( ), so that no name
// reads as a verdict.
std::string nomeTerminale(const std::string& nome);

// The submissions in cartella, in order of name: each .cpp (.cc, .cxx)
// file, each folder, and each link (which is not followed: its row says so);
// hidden entries are left out.
std::vector<std::string> consegneIn(const std::string& cartella);

// Runs it all; returns the exit status (0 once the summary is written,
// 2 for a usage error, bubblewrap missing, or a summary that cannot be
// written; 128 + N after signal N, with the summary of what was done),
// having said why on stderr.
int eseguiClasse(const OpzioniClasse& opzioni);

#endif
