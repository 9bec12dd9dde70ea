#!/usr/bin/env bash
# End-to-end checks of the ListaShell program, one check a call:
#   prova_shell.sh CHECK SHELL [ARG]...
# Exit status 0 when the check passes, 77 when it cannot run here (skipped),
# anything else when it fails.
set -u
controllo=$1
shell=$2
shift 2
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT

fallisci() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the shell with the given arguments on standard input; leaves its
# output, errors and status in $lavoro/out, $lavoro/err and $stato.
esegui() {
    "$shell" "$@" >"$lavoro/out" 2>"$lavoro/err"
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
    "$listamain" >"$lavoro/main.out" || fallisci "ListaMain failed"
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
    (ulimit -v "$limite_kib" && yes 'InsTesta 7' | "$shell" -q >"$lavoro/out" 2>"$lavoro/err")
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
    "$valgrind" --error-exitcode=9 --leak-check=full "$shell" -q "$lavoro/perdite.lista" \
        >"$lavoro/out" 2>"$lavoro/err" </dev/null
    stato=$?
    [ "$stato" = 0 ] || fallisci "status $stato: $(tail -n 30 "$lavoro/err")"
    grep -q 'in use at exit: 0 bytes in 0 blocks' "$lavoro/err" || fallisci "$(tail -n 30 "$lavoro/err")"
    ;;

*)
    fallisci "unknown check $controllo"
    ;;
esac
echo "ok: $controllo"
