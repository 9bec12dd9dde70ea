#!/usr/bin/env bash
# Checks lista_limita, which the tests run their programs through: a
# program's output, status and signal come through unchanged, a program
# that writes without end is stopped past the limit with status 125, having
# passed on exactly the limit, and a program that allocates without end, or
# whose child or orphaned grandchild does, is stopped past the memory limit
# with status 125.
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

# Without end in memory: a string doubled until stopped at 100 MB, by the
# option or by the environment, in the program itself, in its child, and in
# a grandchild left running in the background once the program ended.
# shellcheck disable=SC2016 # expanded by the bash that runs it
crescita='x=a; while :; do x=$x$x; done'
controlla_memoria() {
    local come=$1
    shift
    timeout 60 "$@" >"$lavoro/out" 2>"$lavoro/err"
    stato=$?
    [ "$stato" = 125 ] || fallisci "an endless allocator ($come): status $stato, expected 125"
    grep -q "^lista_limita: bash and its children held [0-9]* bytes of memory, more than 100000000: stopped it$" \
        "$lavoro/err" || fallisci "an endless allocator ($come): $(tail -c 300 "$lavoro/err")"
    ! grep -q dopo "$lavoro/out" || fallisci "an endless allocator ($come): its parent went on"
}
controlla_memoria itself "$limita" --memory 100000000 bash -c "$crescita"
controlla_memoria child env LISTA_LIMITA_MEMORIA=100000000 "$limita" \
    bash -c "bash -c '$crescita'; echo dopo"
controlla_memoria grandchild "$limita" --memory 100000000 bash -c "(bash -c '$crescita' &); exit 0"
# Under the limit, the program runs to its end.
# shellcheck disable=SC2016 # expanded by the bash that runs it
timeout 60 "$limita" --memory 100000000 bash -c 'x=$(head -c 10000000 /dev/zero | tr "\\0" a); echo ${#x}' \
    >"$lavoro/out" 2>"$lavoro/err"
stato=$?
[ "$stato" = 0 ] && [ "$(cat "$lavoro/out")" = 10000000 ] ||
    fallisci "10 MB under a limit of 100 MB: status $stato, $(cat "$lavoro/out") $(cat "$lavoro/err")"
for sbagliato in "--memory 1G" "--memory -1"; do
    # shellcheck disable=SC2086
    "$limita" $sbagliato true 2>"$lavoro/err"
    stato=$?
    [ "$stato" = 125 ] && grep -q "takes a number" "$lavoro/err" ||
        fallisci "$sbagliato: status $stato, $(cat "$lavoro/err")"
done
echo "ok: lista_limita"
