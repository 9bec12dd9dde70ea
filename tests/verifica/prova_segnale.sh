#!/usr/bin/env bash
# ListaVerifica stopped by SIGINT while a bench runs: it ends with 128 + 2,
# leaves no scratch folder and no child behind.
#   bash prova_segnale.sh LISTAVERIFICA SOURCE WORKDIR
set -u
programma=$1 sorgente=$2 lavoro=$3
rm -rf "$lavoro"
mkdir -p "$lavoro"
TMPDIR=$lavoro "$programma" --cases 100000000 "$sorgente" >/dev/null &
pid=$!
for _ in $(seq 300); do
    compgen -G "$lavoro/ListaVerifica-*/progresso" >/dev/null && break
    sleep 0.1
done
compgen -G "$lavoro/ListaVerifica-*/progresso" >/dev/null || { echo "no bench started"; exit 1; }
kill -INT "$pid"
wait "$pid"
stato=$?
[ "$stato" = 130 ] || { echo "status $stato, expected 130"; exit 1; }
[ -z "$(ls -A "$lavoro")" ] || { echo "left behind: $(ls "$lavoro")"; exit 1; }
if pgrep -f "$lavoro/" >/dev/null; then
    echo "a child is left: $(pgrep -af "$lavoro/")"
    exit 1
fi
echo "passed"
