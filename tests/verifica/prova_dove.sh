#!/bin/sh
# ListaVerifica names, for each wrong function, the step of the learner's
# code from which the contract can no longer hold, found from a trace of the
# function on its counterexample: a note after the function's verdict, in
# compiler form, also in --json as "dove"; with --html the trace on the page
# opens at that step. Each rule of doveSbagliata has a file here. Where no
# trace can be made, one line says so, and no note is given.
#   prova_dove.sh LISTAVERIFICA WORK_DIR   (run in tests/verifica)
set -eu
verifica=$1
lavoro=$2
mkdir -p "$lavoro"
fallito() {
    echo "FAILED: $*" >&2
    exit 1
}
# The file, and the note that must follow its verdict: in the order in which
# doveSbagliata checks each step, a node that the list needs freed or lost, a
# cycle, a link (main's or a node's) to a freed node, a value overwritten, a
# memory error, and else the return or where the call stops. Then crashes
# that the trace, run without the sanitizers, went past: the crash when the
# call visits its line only before the step found (a write past an array on
# the stack, a sum that overflows), that step when it visits it after (a
# cycle closed, then walked by a recursion until the stack overflows).
while IFS='|' read -r file nota; do
    nome=${file%.cpp}
    stato=0
    "$verifica" --json "$lavoro/$nome.json" "$file" >"$lavoro/$nome.txt" \
        2>"$lavoro/$nome.errori" || stato=$?
    [ "$stato" -eq 1 ] || fallito "$file: status $stato, not 1"
    if grep -q 'no trace: gdb' "$lavoro/$nome.errori"; then
        echo "skipped: $(cat "$lavoro/$nome.errori")"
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
    "$verifica" --html "$lavoro/$nome.html" "$file" >/dev/null || true
    passo=$(python3 -c 'import json, sys; print(next(f for f in json.load(open(sys.argv[1]))["funzioni"] if f["esito"] == "sbagliata")["dove"]["passo"])' "$lavoro/$nome.json")
    grep -q "class=\"punto-sbagliato\"" "$lavoro/$nome.html" || fallito "$file: the page lacks the note"
    grep -q "apri&quot;:$passo," "$lavoro/$nome.html" || fallito "$file: the trace does not open at step $passo"
done <<'CASI'
delpos_da_uno.cpp|12: note: here #1 was freed, but the list still needs it
ribalta_ciclo.cpp|13: note: here the list closes into a cycle: the succ of #2 points back to #1
ribalta_perde.cpp|9: note: here #2 was lost: nothing points to it any more, but the list still needs it
instesta_copia.cpp|11: note: here #1 was lost: nothing points to it any more, but the list still needs it
delcoda_penzola.cpp|18: note: here lista is left pointing to #1, which is freed
delcoda_succ_liberato.cpp|18: note: here the succ of #1 is left pointing to #2, which is freed
esiste_sentinella.cpp|15: note: here the valore of #1 was overwritten (0, now 1), but the list keeps it as it was
deltesta_liberato.cpp|7: note: here it read `#1.succ`, but #1 was freed
delcoda_due_volte.cpp|15: note: here it freed #1 again
delpos_perde.cpp|19: note: here it returns: #1 (value 0) was unlinked but never freed: it leaked
inscoda_lancia.cpp|9: note: here it stops: it threw an exception: empty list
ribalta_dieci.cpp|9: note: here it crashed: UndefinedBehaviorSanitizer: index 10 out of bounds for type 'NodoLista *[10]'
esiste_somma.cpp|9: note: here it crashed: UndefinedBehaviorSanitizer: signed integer overflow: 1073741824 + 1073741824 cannot be represented in type 'int'
inscoda_ciclo.cpp|20: note: here the list closes into a cycle: the succ of #1 points back to #1
CASI
# Without gdb: the verdicts as they are, no note of where, and one line that
# says why, naming the functions.
stato=0
LISTA_GDB="$lavoro/nessun-gdb" "$verifica" --json "$lavoro/senza.json" delcoda_uno.cpp ribalta_perde.cpp \
    >"$lavoro/senza.txt" 2>"$lavoro/senza.errori" || stato=$?
[ "$stato" -eq 1 ] || fallito "without gdb: status $stato, not 1"
! grep -q ': note: here ' "$lavoro/senza.txt" || fallito "without gdb, a note of where: $(cat "$lavoro/senza.txt")"
[ "$(grep -c ' is wrong: ' "$lavoro/senza.txt")" -eq 2 ] || fallito "without gdb, not two verdicts: $(cat "$lavoro/senza.txt")"
[ "$(wc -l <"$lavoro/senza.errori")" -eq 1 ] &&
    grep -q '^ListaVerifica: where DelCoda and ribaltaIterativo went wrong is not known: no trace: gdb not found' "$lavoro/senza.errori" ||
    fallito "without gdb, not one line that says why: $(cat "$lavoro/senza.errori")"
! grep -q '"dove"' "$lavoro/senza.json" || fallito "without gdb, --json has \"dove\""
echo "passed"
