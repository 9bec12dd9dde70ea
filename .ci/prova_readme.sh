#!/usr/bin/env bash
# Runs the README's commands exactly as written, in order, from the top of the
# tree, and checks their output where the README shows it. A fenced block is
# checked when an HTML comment right before it says how:
#   <!-- ci: prerequisites -->  an apt-get line; every package it names must be
#                               in the package list of .ci/run
#   <!-- ci: run -->            every line is run by bash, stopping at the
#                               first that fails
#   <!-- ci: output -->         lines starting "$ " are run by one bash; what
#                               they write (stdout and stderr) must be exactly
#                               the block's other lines
#   <!-- ci: file PATH -->      the block is written to PATH, under the top of
#                               the tree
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
        if ! diff -u "$blocco.atteso" "$blocco.uscita"; then
            fallisci "the output of block $n differs from the README (- README, + now)"
        fi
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
