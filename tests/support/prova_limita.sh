#!/usr/bin/env bash
# Checks lista_limita, which the tests run their programs through: a
# program's output, status and signal come through unchanged, and a program
# that writes without end is stopped past the limit with status 125, having
# passed on exactly the limit.
#   prova_limita.sh LISTA_LIMITA
set -u
limita=$1
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
fallisci() {
    echo "FAIL: $*" >&2
    exit 1
}

"$limita" sh -c 'echo uscita; echo errori >&2; exit 3' >"$lavoro/out" 2>"$lavoro/err"
stato=$?
[ "$stato" = 3 ] && [ "$(cat "$lavoro/out")" = uscita ] && [ "$(cat "$lavoro/err")" = errori ] ||
    fallisci "a program's own output and status: $stato, $(cat "$lavoro/out"), $(cat "$lavoro/err")"
"$limita" sh -c 'kill -TERM $$' >/dev/null 2>&1
stato=$?
[ "$stato" = 143 ] || fallisci "a program ended by SIGTERM: status $stato, expected 143"

# Without end, on standard output and on standard error.
for dove in '' '>&2'; do
    timeout 60 "$limita" sh -c "yes lista $dove" >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
    [ "$stato" = 125 ] || fallisci "an endless writer ($dove): status $stato, expected 125"
    grep -q "^lista_limita: sh wrote more than 1048576 bytes: stopped it$" "$lavoro/err" ||
        fallisci "an endless writer ($dove): $(tail -c 300 "$lavoro/err")"
    passati=$(($(wc -c <"$lavoro/out") + $(grep -c '^lista$' "$lavoro/err") * 6))
    [ "$passati" -le 1048576 ] && [ "$passati" -ge 1048570 ] ||
        fallisci "an endless writer ($dove): $passati bytes passed on"
done
timeout 60 "$limita" --bytes 10 yes >"$lavoro/out" 2>/dev/null
[ "$(wc -c <"$lavoro/out")" = 10 ] || fallisci "--bytes 10 passed on $(wc -c <"$lavoro/out") bytes"
echo "ok: lista_limita"
