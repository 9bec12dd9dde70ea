#!/usr/bin/env bash
# End-to-end checks of the ListaShell program, one check a call:
#   prova_shell.sh CHECK SHELL [ARG]...
# Exit status 0 when the check passes, 77 when it cannot run here (skipped),
# anything else when it fails.
set -u
controllo=$1
shell=$2
shift 2
# Under the build tree: the test gives TMPDIR.
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT

fallisci() {
    echo "FAIL: $*" >&2
    exit 1
}

# The programs' runs keep at most a mebibyte of their output, through
# lista_limita (LISTA_LIMITA, from the test): past it the program is stopped
# and the check fails (status 125), so that a shell caught in a loop cannot
# fill the disk.
limita=(${LISTA_LIMITA:+"$LISTA_LIMITA"})

# Runs the shell with the given arguments on standard input; leaves its
# output, errors and status in $lavoro/out, $lavoro/err and $stato.
esegui() {
    "${limita[@]}" "$shell" "$@" >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
}

atteso() { # STATUS OUT ERR
    [ "$stato" = "$1" ] || fallisci "status $stato, expected $1; stderr: $(head -c 600 "$lavoro/err")"
    [ "$(cat "$lavoro/out")" = "$2" ] || fallisci "stdout: $(head -c 600 "$lavoro/out"), expected: $2"
    [ "$(cat "$lavoro/err")" = "$3" ] || fallisci "stderr: $(head -c 600 "$lavoro/err"), expected: $3"
}

case $controllo in
opzioni)
    # Options and files: bad ones exit 2 before any command runs.
    esegui --help </dev/null
    [ "$stato" = 0 ] && grep -q -- '--quiet' "$lavoro/out" || fallisci "--help"
    esegui --version </dev/null
    atteso 0 "ListaShell $1" ""
    esegui --frobnicate </dev/null
    atteso 2 "" "ListaShell: unknown option '--frobnicate'
Try 'ListaShell --help' for more information."
    esegui -x </dev/null
    atteso 2 "" "ListaShell: unknown option '-x'
Try 'ListaShell --help' for more information."
    esegui -zq </dev/null
    atteso 2 "" "ListaShell: unknown option '-z'
Try 'ListaShell --help' for more information."
    esegui --quiet=3 </dev/null
    atteso 2 "" "ListaShell: option '--quiet' takes no argument
Try 'ListaShell --help' for more information."
    esegui --html </dev/null
    atteso 2 "" "ListaShell: option '--html' needs an argument
Try 'ListaShell --help' for more information."
    # A prefix of two long options is ambiguous, not unknown.
    esegui --max 3 </dev/null
    atteso 2 "" "ListaShell: option '--max' is ambiguous; possibilities: '--max-nodes' '--max-steps'
Try 'ListaShell --help' for more information."
    esegui --max-s 3 --help </dev/null
    [ "$stato" = 0 ] || fallisci "an unambiguous prefix was refused"
    esegui "$lavoro/assente.lista" </dev/null
    atteso 2 "" "ListaShell: cannot read '$lavoro/assente.lista': No such file or directory"
    esegui "$lavoro" </dev/null
    atteso 2 "" "ListaShell: cannot read '$lavoro': Is a directory"
    printf 'InsTesta 1\n' >"$lavoro/a.lista"
    esegui "$lavoro/a.lista" "$lavoro/a.lista" </dev/null
    [ "$stato" = 2 ] || fallisci "two scripts accepted"
    esegui --max-nodes 0 "$lavoro/a.lista" </dev/null
    [ "$stato" = 2 ] || fallisci "--max-nodes 0 accepted"
    # The page must not overwrite the script it is made from.
    esegui --html "$lavoro/a.lista" "$lavoro/a.lista" </dev/null
    atteso 2 "" "ListaShell: --html $lavoro/a.lista is the script itself"
    # shellcheck disable=SC2094 # the script read is the page asked for, on purpose
    esegui --html "$lavoro/a.lista" <"$lavoro/a.lista"
    atteso 2 "" "ListaShell: --html $lavoro/a.lista is the script itself"
    [ "$(cat "$lavoro/a.lista")" = "InsTesta 1" ] || fallisci "the script was overwritten"

    # A script file: errors name it; the lines before the error ran.
    printf 'InsTesta 1\nInsCoda 2 # two\n\nDelPos\nInsTesta 3\n' >"$lavoro/errore.lista"
    esegui -q "$lavoro/errore.lista" </dev/null
    atteso 1 "" "$lavoro/errore.lista:4:7: error: missing argument (usage: DelPos pos)"
    esegui <"$lavoro/errore.lista"
    atteso 1 "1	
1	2	" "<stdin>:4:7: error: missing argument (usage: DelPos pos)"
    # Output that cannot be written is a failure, not a success.
    "$shell" "$lavoro/a.lista" >/dev/full 2>"$lavoro/err" </dev/null
    stato=$?
    [ "$stato" = 2 ] && grep -q 'cannot write the output' "$lavoro/err" || fallisci "status $stato writing to /dev/full"
    # A script that runs to its end, or to exit, ends with 0.
    esegui -q < <(printf 'InsTesta 1\nexit\nfrobnicate\n')
    atteso 0 "" ""
    ;;

dimostrazione)
    # The demonstration script under --quiet prints exactly ListaMain's list
    # lines, and a "valore N" line where ListaMain prints a read's label.
    listamain=$1 script=$2
    "${limita[@]}" "$listamain" >"$lavoro/main.out" || fallisci "ListaMain failed"
    awk '
        dopoRibalta { dopoRibalta = 0; next }       # the label ends with its own newline
        /^ribalta ricorsivo$/ { dopoRibalta = 1; next }
        /^Estr[A-Za-z]* (\[[0-9]+\] )?-?[0-9]+$/ { print "valore " $NF; next }
        /[A-Za-z]/ { next }                          # other labels
        { print }' "$lavoro/main.out" >"$lavoro/atteso"
    [ "$(grep -c '^valore' "$lavoro/atteso")" = 3 ] || fallisci "the demo's reads were not found"
    esegui -q "$script" </dev/null
    [ "$stato" = 0 ] || fallisci "status $stato"
    cmp "$lavoro/out" "$lavoro/atteso" || fallisci "output differs: $(diff "$lavoro/out" "$lavoro/atteso")"
    [ ! -s "$lavoro/err" ] || fallisci "stderr: $(cat "$lavoro/err")"
    ;;

ricorsione)
    # ribaltaRicorsivo runs on a list of exactly the limit's length and is
    # refused one node above it, without touching the list.
    limite=$1
    genera() { # N
        awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) print "InsTesta " i % 1000 }'
        printf 'ribaltaRicorsivo\nEstrTesta\nEstrCoda\n'
    }
    esegui -q < <(genera "$limite")
    atteso 0 "valore 0
valore $(((limite - 1) % 1000))" ""
    esegui -q < <(genera $((limite + 1)))
    atteso 1 "" "<stdin>:$((limite + 2)):1: error: ribaltaRicorsivo refused: the list has more than $limite nodes, too deep for this shell's stack (one frame a node); use ribaltaIterativo"
    ;;

memoria)
    # Out of memory: a script that inserts without end, under a limit on the
    # address space, is stopped with "error: out of memory" and status 1.
    # The limit leaves room for the command thread's stack.
    limite_kib=$1
    (ulimit -v "$limite_kib" && yes 'InsTesta 7' | "${limita[@]}" "$shell" -q >"$lavoro/out" 2>"$lavoro/err")
    stato=$?
    [ "$stato" = 1 ] || fallisci "status $stato; stderr: $(head -c 600 "$lavoro/err")"
    grep -Eq '^<stdin>:[0-9]+:1: error: out of memory$' "$lavoro/err" ||
        fallisci "stderr: $(head -c 600 "$lavoro/err")"
    ;;

memcheck)
    # Under valgrind's memcheck: no error, and nothing in use at exit, the
    # nodes that InitLista made unreachable included.
    valgrind=$1
    printf '%s\n' 'InsTesta 1' 'InsCoda 2' 'InsPos 3 1' 'InitLista' 'InsTesta 4' 'InsTesta 5' \
        'ribaltaRicorsivo' 'DelCoda' 'InitLista' 'InsTesta 6' 'eliminaElemPostoPari' 'InsTesta 7' \
        'StampaLista' >"$lavoro/perdite.lista"
    "${limita[@]}" "$valgrind" --error-exitcode=9 --leak-check=full "$shell" -q "$lavoro/perdite.lista" \
        >"$lavoro/out" 2>"$lavoro/err" </dev/null
    stato=$?
    [ "$stato" = 0 ] || fallisci "status $stato: $(tail -n 30 "$lavoro/err")"
    grep -q 'in use at exit: 0 bytes in 0 blocks' "$lavoro/err" || fallisci "$(tail -n 30 "$lavoro/err")"
    ;;

segnali)
    # A signal mid-script: the page holds the steps so far, whole, with a
    # line saying where and why the run stopped, and the status is 128 + N.
    # Until then an earlier page stays as it was. Job control gives the
    # background shell SIGINT as a terminal would (without it, bash starts
    # background jobs with SIGINT ignored, and an ignored signal stays so).
    set -m
    for segnale in INT TERM HUP; do
        rm -f "$lavoro/tubo" && mkfifo "$lavoro/tubo"
        echo "an earlier page" >"$lavoro/p.html"
        timeout 60 "$shell" --html "$lavoro/p.html" "$lavoro/tubo" >"$lavoro/out" 2>"$lavoro/err" &
        pid=$!
        exec 3>"$lavoro/tubo"
        printf 'InsTesta 1\nInsTesta 2\n' >&3
        for _ in $(seq 100); do
            [ "$(wc -l <"$lavoro/out")" = 2 ] && break
            sleep 0.1
        done
        [ "$(wc -l <"$lavoro/out")" = 2 ] || fallisci "SIG$segnale: the lines did not run: $(cat "$lavoro/out")"
        [ "$(cat "$lavoro/p.html")" = "an earlier page" ] || fallisci "SIG$segnale: the earlier page changed before the end"
        kill -s "$segnale" -- "$pid"
        wait "$pid"
        stato=$?
        exec 3>&-
        atteso_stato=$((128 + $(kill -l "$segnale")))
        [ "$stato" = "$atteso_stato" ] || fallisci "SIG$segnale: status $stato, expected $atteso_stato; stderr: $(cat "$lavoro/err")"
        grep -q "^ListaShell: SIG$segnale (signal [0-9]*) stopped the shell after line 2; the steps before it are kept$" "$lavoro/err" ||
            fallisci "SIG$segnale: stderr: $(cat "$lavoro/err")"
        tail -c 8 "$lavoro/p.html" | grep -q '</html>' || fallisci "SIG$segnale: the page is not whole"
        grep -q "\"errore\":{\"riga\":3,\"colonna\":1,\"messaggio\":\"SIG$segnale" "$lavoro/p.html" ||
            fallisci "SIG$segnale: the page does not say where and why it stopped"
        # The steps are compressed; the page's plain data count them.
        grep -q '{"passi":3,"righe":' "$lavoro/p.html" ||
            fallisci "SIG$segnale: the page does not hold the start and two steps"
    done
    set +m
    # SIGPIPE: the reader of the output went away.
    awk 'BEGIN { for (i = 0; i < 200000; i++) print "InsTesta " i % 10; }' >"$lavoro/lunga.lista"
    timeout 60 "$shell" --html "$lavoro/p.html" "$lavoro/lunga.lista" 2>"$lavoro/err" | head -n 1 >/dev/null
    stato=${PIPESTATUS[0]}
    [ "$stato" = 141 ] || fallisci "SIGPIPE: status $stato; stderr: $(head -c 600 "$lavoro/err")"
    grep -q '^ListaShell: SIGPIPE (signal 13) stopped the shell after line [0-9]*' "$lavoro/err" ||
        fallisci "SIGPIPE: stderr: $(head -c 600 "$lavoro/err")"
    tail -c 8 "$lavoro/p.html" | grep -q '</html>' || fallisci "SIGPIPE: the page is not whole"
    ;;

zero)
    # Endless input without a newline: the first byte (NUL) decides, and
    # the shell stops there rather than read on for a newline.
    timeout 60 "${limita[@]}" "$shell" /dev/zero </dev/null >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
    atteso 1 "" "/dev/zero:1:1: error: NUL byte: a line must be text"
    timeout 60 "${limita[@]}" "$shell" </dev/zero >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
    atteso 1 "" "<stdin>:1:1: error: NUL byte: a line must be text"
    timeout 60 "${limita[@]}" "$shell" < <(printf 'InsTesta 1\n'; yes x | tr -d '\n') >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
    atteso 1 "1	" "<stdin>:2:4097: error: line longer than 4096 bytes"
    ;;

coprocesso)
    # A program that writes a line and waits for the answer gets it at once,
    # before it writes the next; "read -t" ends the wait if the shell held
    # the answer back.
    coproc LISTA { timeout 60 "$shell"; }
    for i in 1 2 3; do
        echo "InsCoda $i" >&"${LISTA[1]}"
        IFS= read -r -t 20 risposta <&"${LISTA[0]}" || fallisci "no answer to line $i"
        atteso_riga=$(seq -s '	' 1 "$i")
        [ "$risposta" = "$atteso_riga	" ] || fallisci "answer to line $i: '$risposta'"
    done
    echo "EstrCoda" >&"${LISTA[1]}"
    IFS= read -r -t 20 risposta <&"${LISTA[0]}" || fallisci "no answer to EstrCoda"
    [ "$risposta" = "valore 3" ] || fallisci "answer to EstrCoda: '$risposta'"
    # shellcheck disable=SC1083 # bash closes the descriptor held in LISTA[1]
    exec {LISTA[1]}>&-
    wait "$LISTA_PID"
    stato=$?
    [ "$stato" = 0 ] || fallisci "status $stato"
    ;;

pilaridotta)
    # Under a limit on the address space too small for the 512 MiB stack,
    # the shell starts on a smaller one, says so once, and allows a shorter
    # recursion.
    limite_kib=$1
    (ulimit -v "$limite_kib" && printf 'InsTesta 1\nInsTesta 2\nribaltaRicorsivo\n' |
        timeout 60 "${limita[@]}" "$shell" >"$lavoro/out" 2>"$lavoro/err")
    stato=$?
    [ "$stato" = 0 ] || fallisci "status $stato; stderr: $(cat "$lavoro/err")"
    [ "$(cat "$lavoro/out")" = "$(printf '1\t\n2\t1\t\n1\t2\t')" ] || fallisci "stdout: $(cat "$lavoro/out")"
    [ "$(wc -l <"$lavoro/err")" = 1 ] &&
        grep -Eq '^note: memory is short: the commands run on a [0-9]+ MiB stack, not 512 MiB, so ribaltaRicorsivo reverses lists of at most [0-9]+ nodes$' "$lavoro/err" ||
        fallisci "stderr: $(cat "$lavoro/err")"
    ;;

descrittori)
    # Closed standard descriptors are opened on /dev/null first: with stderr
    # closed the page does not land on descriptor 2 and collect the notes;
    # with stdin closed the input is empty.
    printf 'InsTesta 1\nInitLista\nStampaLista\n' >"$lavoro/nota.lista"
    "$shell" --html "$lavoro/p.html" "$lavoro/nota.lista" >"$lavoro/out" 2>&-
    stato=$?
    [ "$stato" = 0 ] || fallisci "stderr closed: status $stato"
    head -c 15 "$lavoro/p.html" | grep -q '<!DOCTYPE html>' || fallisci "the page does not begin as one"
    grep -q 'note:' "$lavoro/p.html" && fallisci "the notes went into the page"
    tail -c 8 "$lavoro/p.html" | grep -q '</html>' || fallisci "the page is not whole"
    "$shell" <&- >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
    atteso 0 "" ""
    # A read error is an error on the page too: here standard input is a folder.
    "$shell" --html "$lavoro/p.html" <"$lavoro" >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
    atteso 2 "" "<stdin>: error: cannot read: Is a directory"
    grep -q '"errore":{"riga":1,"colonna":1,"messaggio":"cannot read: Is a directory"}' "$lavoro/p.html" ||
        fallisci "the page does not show the read error"
    ;;

eco)
    # --echo on the demo script reads as a session: each command line as
    # "lista> LINE", then exactly what that line printed (what the script up
    # to it prints, past what the script before it printed).
    script=$1
    esegui --echo "$script" </dev/null
    [ "$stato" = 0 ] && [ ! -s "$lavoro/err" ] || fallisci "status $stato; stderr: $(cat "$lavoro/err")"
    mv "$lavoro/out" "$lavoro/trascrizione"
    : >"$lavoro/atteso"
    : >"$lavoro/prefisso"
    prima=0
    while IFS= read -r riga; do
        printf '%s\n' "$riga" >>"$lavoro/prefisso"
        comando=${riga%%#*}
        [ -n "${comando//[[:space:]]/}" ] || continue
        printf 'lista> %s\n' "$riga" >>"$lavoro/atteso"
        "${limita[@]}" "$shell" "$lavoro/prefisso" >"$lavoro/out" </dev/null 2>/dev/null
        tail -c +$((prima + 1)) "$lavoro/out" >>"$lavoro/atteso"
        prima=$(wc -c <"$lavoro/out")
    done <"$script"
    cmp -s "$lavoro/trascrizione" "$lavoro/atteso" ||
        fallisci "the transcript differs: $(diff "$lavoro/trascrizione" "$lavoro/atteso" | head -20)"
    [ "$(grep -c '^lista> ' "$lavoro/trascrizione")" -gt 20 ] || fallisci "too few commands echoed"
    # Without --echo, not one line of it.
    esegui "$script" </dev/null
    grep -q '^lista> ' "$lavoro/out" && fallisci "lines echoed without --echo"
    ;;

sorgente)
    # A C++ source given as a script: by its name or by its first line it is
    # refused with status 2, naming ListaTraccia; nothing runs and no output
    # is made. A script whose comments merely mention C++ still runs.
    esempio=$1
    # The outputs' folder stays empty: no page, no pictures, no temporary file.
    mkdir "$lavoro/uscite"
    rifiutato() { # FILE
        esegui --html "$lavoro/uscite/p.html" --svg "$lavoro/uscite/passi" "$1" </dev/null
        atteso 2 "" "$1: error: this file looks like C++, not a script of commands; to trace it, run: ListaTraccia $1"
        [ -z "$(ls -A "$lavoro/uscite")" ] || fallisci "$1: made $(ls -A "$lavoro/uscite")"
    }
    for estensione in cpp cc cxx h hpp; do
        printf 'InsTesta 1\n' >"$lavoro/script.$estensione"
        rifiutato "$lavoro/script.$estensione"
    done
    righe=('#include <lista.h>' '  #include "lista.h"' '// reverses a list' '/* a program */'
        'int main() {' '#pragma once' 'using namespace std;' $'\xEF\xBB\xBF#include <cstdio>')
    for i in "${!righe[@]}"; do
        printf '%s\nInsTesta 1\n' "${righe[$i]}" >"$lavoro/primo$i.lista"
        rifiutato "$lavoro/primo$i.lista"
    done
    rifiutato "$esempio"
    # Scripts that are not C++: a comment after "#", a name that only
    # contains a C++ extension, a last line that is C++.
    printf '# include nothing: a comment\n#int main\nInsTesta 1\n' >"$lavoro/commento.lista"
    esegui "$lavoro/commento.lista" </dev/null
    atteso 0 "1	" ""
    printf 'InsTesta 2\n' >"$lavoro/a.cpp.lista"
    esegui "$lavoro/a.cpp.lista" </dev/null
    atteso 0 "2	" ""
    printf 'InsTesta 3\n// then C++\n' >"$lavoro/dopo.lista"
    esegui "$lavoro/dopo.lista" </dev/null
    atteso 1 "3	" "$lavoro/dopo.lista:2:1: error: unknown command '//' (help lists the commands)"
    ;;

*)
    fallisci "unknown check $controllo"
    ;;
esac
echo "ok: $controllo"
