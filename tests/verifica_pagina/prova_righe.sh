#!/bin/sh
# The page's verdict lines are the check's own: for each learner's file of a
# folder (tests/verifica, a mistake of each kind), every line that
# ListaVerifica prints for a wrong function is, byte for byte, the verdict
# line of that function's section in its --html page.
#   prova_righe.sh LISTAVERIFICA DIR WORK_DIR
set -eu
# Through lista_limita (LISTA_LIMITA) when given: at most a mebibyte of output.
limita=${LISTA_LIMITA:-}
verifica=$1
cartella=$2
lavoro=$3
mkdir -p "$lavoro/tmp"
export TMPDIR="$lavoro/tmp"
fallito() {
    echo "FAILED: $*" >&2
    exit 1
}
controllate=0
for sorgente in "$cartella"/*.cpp; do
    nome=$(basename "$sorgente" .cpp)
    stato=0
    ${limita:+"$limita"} "$verifica" --cases 300 --html "$lavoro/$nome.html" "$sorgente" >"$lavoro/$nome.txt" 2>/dev/null ||
        stato=$?
    [ "$stato" -eq 1 ] || continue
    grep ' is wrong: ' "$lavoro/$nome.txt" >"$lavoro/$nome.righe"
    while IFS= read -r riga; do
        html=$(printf '%s' "$riga" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' \
            -e 's/"/\&quot;/g' -e "s/'/\&#39;/g")
        grep -F -q "<p class=\"verdetto\"><code>$html</code></p>" "$lavoro/$nome.html" ||
            fallito "$nome: the page lacks: $riga"
        controllate=$((controllate + 1))
    done <"$lavoro/$nome.righe"
done
[ "$controllate" -ge 10 ] || fallito "only $controllate lines checked"
echo "$controllate verdict lines, each in its page"
