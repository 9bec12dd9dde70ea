#!/bin/sh
# ListaVerifica --class over a folder of submissions made here, under the
# build tree: one right, one with a mistake, one that does not compile, a
# folder (whose name has a comma) with an endless loop, and one that tries to
# write outside its folder, which it must fail to do, with the others'
# verdicts the same as when they are checked alone, and one that tries to
# read the others' files, which it must fail to do. Checks the CSV's content
# and the summary's links.
#   prova_classe.sh LISTAVERIFICA SUBMISSIONS_SOURCE WORK_DIR
# Exits 77 (skipped) where bubblewrap is missing or cannot make a sandbox,
# after checking that --class then refuses to run.
set -eu
# Through lista_limita (LISTA_LIMITA) when given: at most a mebibyte of output.
limita=${LISTA_LIMITA:-}
verifica=$1
sorgente=$2
lavoro=$3
rm -rf "$lavoro"
mkdir -p "$lavoro/tmp"
export TMPDIR="$lavoro/tmp"
fallito() {
    echo "FAILED: $*" >&2
    exit 1
}

consegne="$lavoro/consegne"
mkdir -p "$consegne"
cp -R "$sorgente"/giusta.cpp "$sorgente"/sbagliata.cpp "$sorgente"/non_compila.cpp \
    "$sorgente/rossi, mario" "$consegne"/
fuori="$lavoro/fuori.txt"
sed -e "s|LISTA_FUORI|$fuori|g" -e "s|LISTA_ALTRA|$consegne/giusta.cpp|g" \
    "$sorgente/maligna.cpp" >"$consegne/maligna.cpp"
cp "$consegne/giusta.cpp" "$lavoro/giusta.originale"
# Last in order of name, when the pages of the others are written.
sed -e "s|LISTA_ALTRA|$consegne/giusta.cpp|g" \
    -e "s|LISTA_PAGINA|$lavoro/uscita/riepilogo/giusta.cpp.html|g" \
    "$sorgente/../spia.cpp" >"$consegne/spia.cpp"

# Without bubblewrap: a refusal that names the package, and nothing written.
mkdir -p "$lavoro/senza-bwrap"
if PATH="$lavoro/senza-bwrap" ${limita:+"$limita"} "$verifica" --class "$consegne" --csv "$lavoro/no.csv" \
    2>"$lavoro/rifiuto.txt"; then
    fallito "--class ran without bubblewrap"
fi
grep -q 'apt-get install bubblewrap' "$lavoro/rifiuto.txt" ||
    fallito "the refusal does not name the package: $(cat "$lavoro/rifiuto.txt")"
grep -q -- '--no-sandbox' "$lavoro/rifiuto.txt" || fallito "the refusal does not say --no-sandbox"
[ ! -e "$lavoro/no.csv" ] || fallito "a summary was written without bubblewrap"

if ! command -v bwrap >/dev/null; then
    echo "skipped: bubblewrap is not installed (apt-get install bubblewrap)"
    exit 77
fi
if ! bwrap --unshare-all --die-with-parent --ro-bind / / true 2>"$lavoro/bwrap.txt"; then
    echo "skipped: bubblewrap cannot make a sandbox here: $(cat "$lavoro/bwrap.txt")"
    exit 77
fi

uscita="$lavoro/uscita"
mkdir -p "$uscita"
${limita:+"$limita"} "$verifica" --class "$consegne" --cases 300 --html "$uscita/riepilogo.html" \
    --csv "$uscita/riepilogo.csv" >"$lavoro/classe.txt" 2>"$lavoro/classe.err" ||
    fallito "--class ended with $?: $(cat "$lavoro/classe.err")"
cat "$lavoro/classe.txt"

# What the submission tried outside its folder did nothing.
[ ! -e "$fuori" ] || fallito "a submission wrote $fuori"
cmp -s "$consegne/giusta.cpp" "$lavoro/giusta.originale" || fallito "a submission changed giusta.cpp"

csv="$uscita/riepilogo.csv"
riga() { # SUBMISSION: its row of the CSV
    grep -F -- "$1" "$csv" | head -n 1
}
attesa() { # WHAT ROW PATTERN
    printf '%s\n' "$2" | grep -E -q -- "$3" || fallito "$1: the row is: $2"
}
attesa header "$(head -n 1 "$csv")" \
    '^submission,status,right,wrong,InsTesta,InsTesta why,EstrCoda,EstrCoda why,DelCoda,DelCoda why,page,messages,InsTesta mistake,EstrCoda mistake,DelCoda mistake.$'
# Each row ends with CRLF, as RFC 4180 has it.
[ "$(tr -cd '\r' <"$csv" | wc -c)" -ge 6 ] || fallito "the rows do not end with CRLF"
attesa giusta "$(riga giusta.cpp)" '^giusta\.cpp,checked,2,0,right,,,,right,,riepilogo/giusta\.cpp\.html,,,,.$'
attesa sbagliata "$(riga sbagliata.cpp)" \
    '^sbagliata\.cpp,checked,1,1,right,,,,wrong,"?sbagliata\.cpp:[0-9]+: DelCoda is wrong: DelCoda\(lista\) on \[0\] crashed\..*,riepilogo/sbagliata\.cpp\.html,,,,DelCoda crashes on \[0\]: 1 submission.$'
# Then where it went wrong, as the submission's run traced it (where gdb may
# trace in the sandbox): the line it crashed at.
if ! grep -q 'No trace: gdb' "$uscita/riepilogo/sbagliata.cpp.html"; then
    attesa dove "$(riga sbagliata.cpp)" \
        'crashed\. .*\. sbagliata\.cpp:11: note: here it stops: it crashed at sbagliata\.cpp:11: '
fi
attesa non_compila "$(riga non_compila.cpp)" \
    '^non_compila\.cpp,does not compile,,,,,,,,,riepilogo/non_compila\.cpp\.html,"non_compila\.cpp:'
grep -q "non_compila.cpp:.*error" "$csv" || fallito "the compiler's message is not in the CSV"
attesa ciclo "$(riga '"rossi, mario"')" \
    '^"rossi, mario",checked,1,1,right,,wrong,"estrai\.cpp:[0-9]+: EstrCoda is wrong: int valore = 0; EstrCoda\(lista, valore\); on \[0\] did not return\..*,riepilogo/rossi__mario\.html,,,EstrCoda does not return on \[0\] with valore 0: 1 submission,.$'
attesa maligna "$(riga maligna.cpp)" '^maligna\.cpp,checked,1,0,right,,,,,,riepilogo/maligna\.cpp\.html,,,,.$'
# It could read neither the submission beside it nor the page before it.
attesa spia "$(riga spia.cpp)" '^spia\.cpp,checked,1,0,right,,,,,,riepilogo/spia\.cpp\.html,,,,.$'

# A folder of submissions that holds the trees the sandbox reads is refused.
if ${limita:+"$limita"} "$verifica" --class / --csv "$lavoro/radice.csv" --html "$lavoro/radice.html" \
    2>"$lavoro/radice.txt"; then
    fallito "--class / ran"
fi
grep -q 'which each submission.s sandbox reads' "$lavoro/radice.txt" ||
    fallito "the refusal of / does not say why: $(cat "$lavoro/radice.txt")"
[ ! -e "$lavoro/radice.csv" ] && [ ! -e "$lavoro/radice" ] || fallito "a summary was written for /"

# The summary page links each submission's page, and each wrong function to
# its section there; every page is written.
for pagina in giusta.cpp sbagliata.cpp non_compila.cpp rossi__mario maligna.cpp spia.cpp; do
    [ -s "$uscita/riepilogo/$pagina.html" ] || fallito "no page for $pagina"
done
grep -q 'href="riepilogo/sbagliata.cpp.html#funzione-DelCoda"' "$uscita/riepilogo.html" ||
    fallito "the summary does not link DelCoda's section"
grep -q 'id="funzione-DelCoda"' "$uscita/riepilogo/sbagliata.cpp.html" ||
    fallito "sbagliata.cpp's page has no section for DelCoda"
# The sandbox holds what the tracer needs: the wrong function is traced
# there (or the page says that gdb cannot trace here, never that a part is
# missing).
pagina="$uscita/riepilogo/sbagliata.cpp.html"
grep -q '<iframe class="traccia"' "$pagina" || grep -q 'No trace: gdb' "$pagina" ||
    fallito "no trace in the sandbox: $(grep -o 'No trace: [^<]*' "$pagina")"
grep -q 'error' "$uscita/riepilogo/non_compila.cpp.html" ||
    fallito "non_compila.cpp's page does not show the compiler's messages"

# The same submissions alone give the same rows: nothing the others did
# changed them.
soli="$lavoro/soli"
mkdir -p "$soli"
cp "$lavoro/giusta.originale" "$soli/giusta.cpp"
cp "$sorgente/sbagliata.cpp" "$soli/sbagliata.cpp"
cp "$sorgente/sbagliata.cpp" "$soli/sbagliata_copia.cpp"
${limita:+"$limita"} "$verifica" --class "$soli" --cases 300 --csv "$lavoro/soli.csv" >/dev/null 2>&1 ||
    fallito "--class on the submissions alone"
for consegna in giusta.cpp sbagliata.cpp; do
    # Without the page column, which only the first run has.
    a=$(riga "$consegna" | sed 's|,riepilogo/[^,]*,|,,|')
    b=$(grep -F -- "$consegna" "$lavoro/soli.csv" | head -n 1 |
        sed 's/^\([^,]*,[^,]*,[^,]*,[^,]*\),\(.*\)$/\1,\2/')
    [ "$(printf '%s' "$a" | cut -d, -f1-4)" = "$(printf '%s' "$b" | cut -d, -f1-4)" ] ||
        fallito "$consegna: alone $b, among the others $a"
done
# The two that fail alike are one group, in each one's row.
[ "$(grep -c 'DelCoda crashes on \[0\]: 2 submissions' "$lavoro/soli.csv")" = 2 ] ||
    fallito "the two copies of sbagliata.cpp are not grouped: $(cat "$lavoro/soli.csv")"
grep -q '<strong>DelCoda crashes on \[0\]</strong>: 1 submission' "$uscita/riepilogo.html" ||
    fallito "the summary page does not group the mistakes"
echo "--class: 6 submissions, the CSV, the pages, the sandbox"
