#!/bin/sh
# ListaVerifica --html names, for each wrong function it traces, the step of
# the learner's code from which the contract can no longer hold: a note after
# the function's verdict, in compiler form, also in --json as "dove", and the
# trace on the page opens at that step.
#   prova_dove.sh LISTAVERIFICA WORK_DIR   (run in tests/verifica)
set -eu
verifica=$1
lavoro=$2
mkdir -p "$lavoro"
fallito() {
    echo "FAILED: $*" >&2
    exit 1
}
# The file, and the note that must follow its verdict.
while IFS='|' read -r file nota; do
    nome=${file%.cpp}
    stato=0
    "$verifica" --json "$lavoro/$nome.json" --html "$lavoro/$nome.html" "$file" \
        >"$lavoro/$nome.txt" || stato=$?
    [ "$stato" -eq 1 ] || fallito "$file: status $stato, not 1"
    if grep -q 'No trace: gdb' "$lavoro/$nome.html"; then
        echo "skipped: $(grep -o 'No trace: gdb[^<]*' "$lavoro/$nome.html" | head -n 1)"
        exit 77
    fi
    # The note comes right after the verdict's own lines.
    atteso="$file:$nota"
    awk -v atteso="$atteso" '
        / is wrong: / { verdetto = NR; next }
        $0 == atteso { trovato = verdetto > 0; exit }
        verdetto > 0 && $0 !~ /: note: / { verdetto = 0 }
        END { exit trovato ? 0 : 1 }' "$lavoro/$nome.txt" ||
        fallito "$file: no note '$atteso' after the verdict; the output was: $(cat "$lavoro/$nome.txt")"
    python3 - "$lavoro/$nome.json" "$atteso" <<'FINE' || fallito "$file: --json lacks the note"
import json, sys
funzione = next(f for f in json.load(open(sys.argv[1]))["funzioni"] if f["esito"] == "sbagliata")
dove = funzione["dove"]
assert "%s:%d: note: %s" % (dove["file"], dove["riga"], dove["nota"]) == sys.argv[2], dove
FINE
    # The page shows it, and its trace opens at that step.
    passo=$(python3 -c 'import json, sys; print(next(f for f in json.load(open(sys.argv[1]))["funzioni"] if f["esito"] == "sbagliata")["dove"]["passo"])' "$lavoro/$nome.json")
    grep -q "class=\"punto-sbagliato\"" "$lavoro/$nome.html" || fallito "$file: the page lacks the note"
    grep -q "apri&quot;:$passo," "$lavoro/$nome.html" || fallito "$file: the trace does not open at step $passo"
done <<'CASI'
delpos_da_uno.cpp|12: note: here #1 was freed, but the list still needs it
ribalta_ciclo.cpp|13: note: here the list closes into a cycle: the succ of #2 points back to #1
ribalta_perde.cpp|9: note: here #2 was lost: nothing points to it any more, but the list still needs it
instesta_copia.cpp|11: note: here #1 was lost: nothing points to it any more, but the list still needs it
delcoda_penzola.cpp|18: note: here lista is left pointing to #1, which is freed
deltesta_liberato.cpp|7: note: here it read `#1.succ`, but #1 was freed
delpos_perde.cpp|19: note: here it returns: #1 (value 0) was unlinked but never freed: it leaked
CASI
echo "passed"
