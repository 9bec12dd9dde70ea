#!/bin/sh
# ListaVerifica --html on a learner's file: the page holds each wrong
# function's line exactly as the check printed it, its reason, and a trace;
# and --html changes nothing else (the output and the --json result are those
# of a run without it).
#   prova_html.sh LISTAVERIFICA SOURCE.cpp WORK_DIR
set -eu
# Through lista_limita (LISTA_LIMITA) when given: at most a mebibyte of output.
limita=${LISTA_LIMITA:-}
verifica=$1
sorgente=$2
lavoro=$3
mkdir -p "$lavoro/tmp"
export TMPDIR="$lavoro/tmp"
fallito() {
    echo "FAILED: $*" >&2
    exit 1
}
stato=0
${limita:+"$limita"} "$verifica" --json "$lavoro/mio.json" --html "$lavoro/mio.html" "$sorgente" >"$lavoro/mio.txt" || stato=$?
[ "$stato" -eq 1 ] || fallito "the check of $sorgente ended with $stato, not 1"
stato=0
${limita:+"$limita"} "$verifica" --json "$lavoro/senza.json" "$sorgente" >"$lavoro/senza.txt" || stato=$?
# Every wrong function is traced, with --html or not: the output, with its
# notes of where each went wrong, and the --json result, with "dove", are
# the same.
cmp "$lavoro/mio.txt" "$lavoro/senza.txt" || fallito "--html changed the output"
python3 - "$lavoro/mio.json" "$lavoro/senza.json" <<'FINE' || fallito "--html changed the --json result"
import json, sys
con, senza = (json.load(open(nome)) for nome in sys.argv[1:])
assert con == senza
FINE
sbagliate=$(grep -c ' is wrong: ' "$lavoro/mio.txt")
[ "$sbagliate" -ge 1 ] || fallito "no wrong function in $sorgente"
# Each line, as HTML writes it (its quotes and ampersands escaped).
grep ' is wrong: ' "$lavoro/mio.txt" | while IFS= read -r riga; do
    html=$(printf '%s' "$riga" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' \
        -e 's/"/\&quot;/g' -e "s/'/\&#39;/g")
    grep -F -q "<p class=\"verdetto\"><code>$html</code></p>" "$lavoro/mio.html" ||
        fallito "the page lacks: $riga"
done
# Where gdb may not trace (a container without ptrace), the page says so
# instead, and the traces are skipped.
if grep -q 'No trace: gdb' "$lavoro/mio.html"; then
    echo "skipped: $(grep -o 'No trace: gdb[^<]*' "$lavoro/mio.html" | head -n 1)"
    exit 77
fi
[ "$(grep -o '<iframe class="traccia"' "$lavoro/mio.html" | wc -l)" -eq "$sbagliate" ] ||
    fallito "not one trace for each wrong function: $(grep -o 'No trace: [^<]*' "$lavoro/mio.html" | head -n 1)"
[ "$(grep -c ': note: here ' "$lavoro/mio.txt")" -eq "$sbagliate" ] ||
    fallito "not one note of where it went wrong for each wrong function"
echo "--html: $sbagliate wrong functions, their lines, their traces and where they went wrong"
