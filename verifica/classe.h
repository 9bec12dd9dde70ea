// The teacher's run: ListaVerifica --class DIR checks every submission in
// DIR (a C++ source, or a folder of sources), each as a run of ListaVerifica
// of its own in a scratch folder, inside bubblewrap when it is there, and
// writes a summary: a page (a table of submissions and functions, each
// verdict with its reason and a link to the submission's own page, written in
// a folder beside it) and a CSV file, as spreadsheets read it (RFC 4180).
#ifndef LISTA_VERIFICA_CLASSE_H
#define LISTA_VERIFICA_CLASSE_H

#include <string>
#include <vector>

struct OpzioniClasse {
    std::string cartella;              // DIR
    std::string fileHtml;              // the summary page, or empty
    std::string fileCsv;               // the CSV file, or empty
    bool senzaIsolamento = false;      // run without bubblewrap when it is missing
    std::vector<std::string> inoltro;  // options given to every run (--cases N, --seed S...)
    double secondi = 600;              // for one submission, compile and traces included
};

// One field of a CSV file: quoted when it holds a comma, a quote, a line
// break or leading or trailing spaces, its quotes doubled.
std::string campoCsv(const std::string& testo);

// The submissions in cartella, in order of name: each .cpp (.cc, .cxx)
// file, and each folder; hidden entries and links are left out.
std::vector<std::string> consegneIn(const std::string& cartella);

// Runs it all; returns the exit status (0 once the summary is written,
// 2 for a usage error, bubblewrap missing, or a summary that cannot be
// written), having said why on stderr.
int eseguiClasse(const OpzioniClasse& opzioni);

#endif
