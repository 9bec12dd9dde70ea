#!/usr/bin/env bash
# Progress on long work, at a terminal driven through tmux: ListaTraccia
# counts the steps recorded while the program runs, then says that it draws
# the page, and erases that line before its last one; a prompt the program
# leaves waiting for an answer is never erased. ListaVerifica says how many
# functions are checked and which comes next, and erases that line before
# the verdicts. With the standard error in a file, neither writes a word of
# it.
#   prova_avanzamento.sh traccia LISTATRACCIA WORKDIR
#   prova_avanzamento.sh verifica LISTAVERIFICA WORKDIR SOURCE
# Exit status 77 (skipped) where tmux is missing, or gdb may not trace here.
set -u
modo=$1
programma=$2
lavoro=$3
command -v tmux >/dev/null || { echo "tmux not found: the terminal test is skipped"; exit 77; }
rm -rf "$lavoro"
mkdir -p "$lavoro"
cd "$lavoro" || exit 1
sessione="lista-avanzamento-$$"
sessioni=0
presa="$lavoro/tmux-0.sock"
t() { tmux -S "$presa" "$@"; }
trap 't kill-server 2>/dev/null' EXIT

fallisci() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    t capture-pane -p -t "$sessione" >&2
    echo "--- written to the terminal:" >&2
    tr '\r' '\n' <"$lavoro/terminale.log" | cat -v >&2
    exit 1
}

# avvia COMMAND: starts COMMAND at a terminal of 120 columns, in a tmux
# server of its own (one just ended may not have let go of its socket yet),
# with what is written to it kept in terminale.log; the pane stays, for its
# screen to be read, until the next avvia or the end of the test.
avvia() {
    t kill-server 2>/dev/null
    sessioni=$((sessioni + 1))
    presa="$lavoro/tmux-$sessioni.sock"
    rm -f "$lavoro/terminale.log"
    t -f /dev/null new-session -d -s "$sessione" -x 120 -y 50 \
        "read -r _; $1; echo \"[exit status \$?]\"; sleep 300"
    t pipe-pane -t "$sessione" -o "cat >'$lavoro/terminale.log'"
    t send-keys -t "$sessione" Enter
}

# al_terminale COMMAND: runs COMMAND as avvia does and waits for its end;
# the session stays for its screen to be read.
al_terminale() {
    avvia "$1"
    aspetta '^\[exit status [0-9]+\]$'
}

# Every wait looks for what it waits for until a deadline for the whole
# test, just within its ctest TIMEOUT (300 s tracing, 120 s checking), never
# for a length of time that an idle machine would need: a loaded one takes
# many times longer to compile, start gdb and run.
case $modo in
traccia) scadenza=$((SECONDS + 280)) ;;
*) scadenza=$((SECONDS + 110)) ;;
esac

# aspetta PATTERN: waits until a line of the screen matches.
aspetta() {
    until t capture-pane -p -t "$sessione" | grep -Eq -- "$1"; do
        ((SECONDS < scadenza)) || fallisci "the screen never showed /$1/"
        sleep 0.1
    done
}

# scritto PATTERN: what was written to the terminal holds it, the carriage
# returns taken as line ends. tmux copies the pane's output to the log
# through cat, which may lag behind the screen: it waits for it.
scritto() {
    until tr '\r' '\n' <"$lavoro/terminale.log" | grep -Eq -- "$1"; do
        ((SECONDS < scadenza)) || fallisci "nothing matching /$1/ was written to the terminal"
        sleep 0.1
    done
}

sullo_schermo_no() { # PATTERN: no line of the final screen matches
    ! t capture-pane -p -t "$sessione" | grep -Eq -- "$1" || fallisci "the screen still shows /$1/"
}

case $modo in
traccia)
    # A program that runs for a second or two, writing a line first.
    cat >giro.cpp <<'FINE'
#include <unistd.h>
#include <cstdio>
#include "lista.h"
int main() {
    std::printf("pronto\n");
    NodoLista* lista;
    InitLista(lista);
    for (int giro = 0; giro < 200; ++giro) {
        InsTesta(lista, giro);
        DelTesta(lista);
        usleep(5000);
    }
    std::printf("fatto\n");
    return 0;
}
FINE
    # One that asks a question and waits, then works in silence.
    cat >domanda.cpp <<'FINE'
#include <unistd.h>
#include <cstdio>
#include "lista.h"
int main() {
    std::printf("number? ");
    std::fflush(stdout);
    int n = 0;
    if (std::scanf("%d", &n) != 1) {
        return 1;
    }
    NodoLista* lista;
    InitLista(lista);
    for (int giro = 0; giro < 200; ++giro) {
        InsTesta(lista, n);
        DelTesta(lista);
        usleep(5000);
    }
    return 0;
}
FINE
    al_terminale "'$programma' --html giro.html giro.cpp"
    if t capture-pane -p -t "$sessione" | grep -q "may not trace programs here"; then
        echo "gdb may not trace here: the test is skipped"
        exit 77
    fi
    aspetta '^\[exit status 0\]$'
    scritto '^.\[KListaTraccia: [0-9]+ steps recorded$'
    scritto '^.\[KListaTraccia: [0-9]+ steps recorded; drawing the page$'
    aspetta '^pronto$'
    aspetta '^fatto$'
    sullo_schermo_no 'steps recorded'
    [ -s giro.html ] || fallisci "no page"

    avvia "'$programma' --html domanda.html domanda.cpp"
    aspetta '^number\? ?$'
    sleep 1.5  # the tracer would have rewritten its line in this time
    aspetta '^number\? ?$'
    t send-keys -t "$sessione" 7 Enter
    aspetta '^\[exit status 0\]$'
    aspetta '^number\? 7$'
    sullo_schermo_no 'steps recorded'

    # Standard error in a file: not a word of progress.
    al_terminale "'$programma' --html giro.html giro.cpp 2>errori.txt"
    aspetta '^\[exit status 0\]$'
    [ ! -s errori.txt ] || fallisci "the standard error got: $(cat -v errori.txt)"
    echo "ListaTraccia: the steps counted at a terminal, no prompt erased, nothing in a file"
    ;;
verifica)
    sorgente=$4
    al_terminale "'$programma' --cases 3000 '$sorgente'"
    aspetta '^\[exit status 1\]$'
    scritto '^.\[KListaVerifica: 0 of 4 functions checked; now InsTesta$'
    scritto '^.\[KListaVerifica: 3 of 4 functions checked; now esiste$'
    aspetta 'InsTesta is right \([0-9]+ cases\)$'
    sullo_schermo_no 'functions checked; now'
    al_terminale "'$programma' --cases 3000 '$sorgente' 2>errori.txt"
    aspetta '^\[exit status 1\]$'
    ! grep -q 'now' errori.txt || fallisci "the standard error got: $(cat -v errori.txt)"
    echo "ListaVerifica: the functions counted at a terminal, nothing in a file"
    ;;
*)
    echo "unknown mode $modo" >&2
    exit 2
    ;;
esac
