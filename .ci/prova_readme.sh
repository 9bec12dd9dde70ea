#!/usr/bin/env bash
# Runs the README's commands exactly as written, in order, from the top of the
# tree, and checks their output where the README shows it. A fenced block is
# checked when an HTML comment right before it says how:
#   <!-- ci: prerequisites -->  an apt-get line; it updates the package lists
#                               first (a fresh machine has none), and every
#                               package it names must be in the package list
#                               of .ci/run
#   <!-- ci: run -->            every line is run by bash, stopping at the
#                               first that fails
#   <!-- ci: output -->         lines starting "$ " are run by one bash; what
#                               they write (stdout and stderr) must be exactly
#                               the block's other lines (unless gdb may not
#                               trace here, and the output says so)
#   <!-- ci: file PATH -->      the block is written to PATH, under the top of
#                               the tree
#   <!-- ci: trace -->          as run, for ListaTraccia: where gdb may not
#                               trace here (ptrace), it says so and goes on
#   <!-- ci: session -->        a session at a terminal: "$ COMMAND" starts it
#                               in tmux, each "lista> LINE" is typed at its
#                               prompt (^D is Ctrl-D), and the screen must
#                               then read as the block does (tabs expanded,
#                               trailing blanks dropped)
# HOME is a folder under build/ci-readme, so that "$HOME/.local" and the like
# stay inside the build tree. Run on a fresh clone, this is the newcomer's
# first ten minutes.
#   bash .ci/prova_readme.sh [README.md]
set -euo pipefail
cd "$(dirname "$0")/.."
readme=${1:-README.md}

lavoro=build/ci-readme
rm -rf "$lavoro"
mkdir -p "$lavoro/blocchi" "$lavoro/home"
casa=$(cd "$lavoro/home" && pwd)

# Splits the README into the marked blocks: NNN.tipo, NNN.arg and NNN.testo.
awk -v dir="$lavoro/blocchi" '
    match($0, /^<!-- ci: [a-z]+( [^ ]+)? -->$/) {
        n++; split(substr($0, 10, length($0) - 13), parti, " ")
        nome = sprintf("%s/%03d", dir, n)
        printf "%s", parti[1] > (nome ".tipo"); close(nome ".tipo")
        printf "%s", parti[2] > (nome ".arg"); close(nome ".arg")
        printf "" > (nome ".testo")
        atteso = 1; next
    }
    atteso && /^```/ { atteso = 0; dentro = 1; next }
    atteso && !/^$/ { print "line " NR ": a ci: mark is not followed by a block" > "/dev/stderr"; exit 1 }
    dentro && /^```$/ { dentro = 0; close(nome ".testo"); next }
    dentro { print >> (nome ".testo") }
' "$readme"

fallisci() {
    echo "README check failed: $*" >&2
    exit 1
}

# sessione BLOCK: plays the session of BLOCK.testo at a terminal, in tmux.
sessione() {
    local blocco=$1 presa="$1.tmux" nome=readme riga prompt=0 comando
    comando=$(sed -n '1s/^\$ //p' "$blocco.testo")
    [ -n "$comando" ] || fallisci "a session block must start with \"\$ COMMAND\""
    echo "== README: $comando (a session at a terminal, checked)"
    t() { tmux -S "$presa" "$@"; }
    # Wide and tall enough that nothing wraps or scrolls; the pane stays on
    # the screen after the program ends.
    HOME=$casa t -f /dev/null new-session -d -s "$nome" -x 200 -y 100 \
        "stty -echoctl 2>/dev/null; $comando; echo \"[exit status \$?]\"; sleep 60"
    aspetta() { # PATTERN COUNT: waits until COUNT lines of the screen match
        local _
        for _ in $(seq 100); do
            (($(t capture-pane -p -t "$nome" | grep -Ec -- "$1") >= $2)) && return 0
            sleep 0.1
        done
        echo "the screen never showed $2 lines matching /$1/:" >&2
        t capture-pane -p -t "$nome" >&2
        return 1
    }
    while IFS= read -r riga; do
        case $riga in
        "lista> "*)
            prompt=$((prompt + 1))
            aspetta '^lista>( |$)' "$prompt" || { t kill-server; return 1; }
            riga=${riga#lista> }
            if [ "$riga" = "^D" ]; then
                t send-keys -t "$nome" C-d
            else
                t send-keys -t "$nome" -l "$riga"
                t send-keys -t "$nome" Enter
            fi
            ;;
        esac
    done <"$blocco.testo"
    aspetta '^\[exit status [0-9]+\]$' 1 || { t kill-server; return 1; }
    t capture-pane -p -t "$nome" | sed 's/[[:space:]]*$//' | sed '/^\[exit status 0\]$/,$d' >"$blocco.uscita"
    t kill-server
    sed '1d' "$blocco.testo" | expand | sed 's/[[:space:]]*$//' >"$blocco.atteso"
    diff -u "$blocco.atteso" "$blocco.uscita"
}

n=0
for tipo_file in "$lavoro"/blocchi/*.tipo; do
    blocco=${tipo_file%.tipo}
    tipo=$(cat "$tipo_file")
    arg=$(cat "$blocco.arg")
    testo=$blocco.testo
    n=$((n + 1))
    case $tipo in
    prerequisites)
        # shellcheck disable=SC2207
        nomi=($(sed -n 's/.*apt-get install -y //p' "$testo"))
        ((${#nomi[@]})) || fallisci "no apt-get install line in block $n"
        grep -Eq '^(sudo )?apt-get update && (sudo )?apt-get install -y ' "$testo" ||
            fallisci "block $n must run apt-get update before apt-get install: a fresh machine has no package lists"
        elenco=" $(sed -n 's/^pacchetti=(\(.*\))$/\1/p' .ci/run) "
        for p in "${nomi[@]}"; do
            [[ $elenco == *" $p "* ]] || fallisci "package $p is not in .ci/run's list"
        done
        echo "== README: prerequisites in .ci/run: ${nomi[*]}"
        ;;
    run)
        while IFS= read -r riga; do
            [ -n "$riga" ] || continue
            echo "== README: $riga"
            HOME=$casa bash -euo pipefail -c "$riga" || fallisci "'$riga' failed"
        done <"$testo"
        ;;
    output)
        sed -n 's/^\$ //p' "$testo" >"$blocco.sh"
        grep -v '^\$ ' "$testo" >"$blocco.atteso" || true
        echo "== README: $(head -n 1 "$blocco.sh") (output checked)"
        HOME=$casa bash "$blocco.sh" >"$blocco.uscita" 2>&1 || true
        if ! diff -u "$blocco.atteso" "$blocco.uscita" >"$blocco.diff"; then
            # ListaVerifica traces its wrong functions: where gdb may not
            # trace, it says so instead of where they went wrong.
            grep -q "may not trace programs here" "$blocco.uscita" || {
                cat "$blocco.diff"
                fallisci "the output of block $n differs from the README (- README, + now)"
            }
            echo "== README: skipped, gdb may not trace here: $(head -n 1 "$blocco.sh")"
        fi
        ;;
    trace)
        while IFS= read -r riga; do
            [ -n "$riga" ] || continue
            echo "== README: $riga"
            if ! HOME=$casa bash -euo pipefail -c "$riga" 2>"$blocco.errori"; then
                cat "$blocco.errori" >&2
                grep -q "may not trace programs here" "$blocco.errori" ||
                    fallisci "'$riga' failed"
                echo "== README: skipped, gdb may not trace here: $riga"
            fi
        done <"$testo"
        ;;
    session)
        sessione "$blocco" || fallisci "the session of block $n differs from the README"
        ;;
    file)
        [ -n "$arg" ] || fallisci "block $n has no file name"
        mkdir -p "$(dirname "$arg")"
        cp "$testo" "$arg"
        echo "== README: wrote $arg"
        ;;
    *)
        fallisci "unknown mark 'ci: $tipo'"
        ;;
    esac
done
((n > 0)) || fallisci "no marked blocks in $readme"
echo "== README: $n blocks checked"
