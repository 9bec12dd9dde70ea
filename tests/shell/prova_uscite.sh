#!/usr/bin/env bash
# ListaShell's outputs (--svg and --html) end to end, one check a call:
#   prova_uscite.sh CHECK SHELL WORKDIR
# WORKDIR is a folder under the build tree, emptied first. Exit status 0 when
# the check passes, 77 when it cannot run here (skipped, with the reason),
# anything else when it fails.
set -u
controllo=$1
shell=$2
lavoro=$3
rm -rf "$lavoro"
mkdir -p "$lavoro/d"
cd "$lavoro/d" || exit 1  # what the checks compare; out and err lie beside it

fallisci() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the shell, bounded in time, with the given arguments; leaves its
# output, errors and status in out, err and $stato.
# The shell keeps at most a mebibyte of its output, through lista_limita
# (LISTA_LIMITA, from the test): past it the check fails instead of filling
# the disk.
limita=(${LISTA_LIMITA:+"$LISTA_LIMITA"})
esegui() {
    timeout 60 "${limita[@]}" "$shell" "$@" >../out 2>../err
    stato=$?
}

stato_atteso() { # STATUS WHAT
    [ "$stato" = "$1" ] || fallisci "$2: status $stato, expected $1; stderr: $(head -c 600 ../err)"
}

# How many entries a folder holds, hidden ones too.
quanti() { # DIR
    find "$1" -mindepth 1 -maxdepth 1 -printf . | wc -c
}

# The fingerprint of a folder: every name, with its type and its bytes.
impronta() { # DIR
    (cd "$1" && find . -mindepth 1 -printf '%p %y %l\n' | sort && find . -type f -exec md5sum {} + | sort)
}

printf 'InsTesta 3\nInsTesta 1\nInsPos 2 1\nesiste 2\neliminaElemPostoPari\nInitLista\n' >prova.lista

case $controllo in
rifiuti)
    # A refused run changes nothing on disk: each case starts from the 7
    # pictures and the page of a good run, and is refused with status 2 and
    # a message, before any command runs.
    esegui -q --svg passi --html pagina.html prova.lista
    stato_atteso 0 "the first run"
    [ "$(quanti passi)" = 7 ] || fallisci "the first run wrote $(quanti passi) pictures"
    mkdir -p vuota/step-0003.svg piena/step-0003.svg
    touch piena/step-0003.svg/x piena/step-0009.svg
    mkfifo fifo/step-0001.svg 2>/dev/null || { mkdir -p fifo && mkfifo fifo/step-0001.svg; }
    ln -s passi collegamento
    # CASE | OPTIONS | PATTERN OF THE MESSAGE
    while IFS='|' read -r nome opzioni messaggio; do
        [ -n "$nome" ] || continue
        prima=$(impronta .)
        eval "esegui $opzioni prova.lista"
        [ "$stato" = 2 ] || fallisci "$nome: status $stato, expected 2"
        [ ! -s ../out ] || fallisci "$nome: a command ran: $(head -c 200 ../out)"
        grep -Eq -- "$messaggio" ../err || fallisci "$nome: stderr '$(cat ../err)', expected /$messaggio/"
        dopo=$(impronta .)
        [ "$prima" = "$dopo" ] || fallisci "$nome: the disk changed: $(diff <(echo "$prima") <(echo "$dopo"))"
    done <<'EOF'
page under a missing folder|-q --svg passi --html /nonexistent/p.html|--html /nonexistent/p.html: cannot write the file: No such file or directory \(the folder /nonexistent does not exist\)$
page onto a folder|-q --svg passi --html passi|--html passi: cannot write the file: Is a directory
page on a picture's name|-q --svg passi --html passi/step-0002.svg|--html passi/step-0002.svg: a picture's name in the --svg folder passi
page on a picture's name, another spelling|-q --svg passi --html ./passi/step-0099.svg|a picture's name in the --svg folder
page on a picture's name in a folder to be made|-q --svg nuova/ --html nuova/step-0001.svg|--html nuova/step-0001.svg: a picture's name in the --svg folder nuova/
svg is a link|-q --svg collegamento --html pagina.html|--svg collegamento: is a symbolic link
svg is a link, with a slash|-q --svg collegamento/ --html pagina.html|--svg collegamento/: is a symbolic link
empty folder under a picture's name|-q --svg vuota --html pagina.html|--svg vuota: step-0003.svg is not a picture file \(a folder\); nothing was removed
full folder under a picture's name|-q --svg piena --html pagina.html|--svg piena: step-0003.svg is not a picture file \(a folder\)
FIFO under a picture's name|-q --svg fifo|--svg fifo: step-0001.svg is not a picture file \(not a regular file\)
empty --svg|-q --svg '' --html pagina.html|--svg needs a name, not an empty one
empty --html|-q --svg passi --html ''|--html needs a name, not an empty one
page is the script|-q --svg passi --html prova.lista|--html prova.lista is the script itself
svg under a missing folder|-q --svg manca/passi --html pagina.html|--svg manca/passi: cannot make the folder: its parent manca does not exist$
EOF
    # The script itself saved under a picture's name in DIR, read by its
    # name, through a link, or on standard input: the run would remove it.
    cp prova.lista passi/step-0009.svg
    ln -s passi/step-0009.svg tramite.lista
    for come in "passi/step-0009.svg" "tramite.lista" "<passi/step-0009.svg"; do
        prima=$(impronta .)
        eval "esegui -q --svg passi $come"
        [ "$stato" = 2 ] || fallisci "the script in DIR, as $come: status $stato, expected 2"
        grep -q -- '--svg passi: step-0009.svg is the script itself' ../err ||
            fallisci "the script in DIR, as $come: stderr '$(cat ../err)'"
        [ "$prima" = "$(impronta .)" ] || fallisci "the script in DIR, as $come: the disk changed"
    done
    ;;

link)
    # A link planted as a picture's name, or as the page in a folder that
    # others can write into, is replaced, never followed.
    echo "not yours" >vittima
    mkdir -m 700 passi
    ln -s "$lavoro/vittima" passi/step-0001.svg
    ln -s "$lavoro/vittima" passi/step-0100.svg
    mkdir -m 1777 comune
    ln -s "$lavoro/vittima" comune/p.html
    esegui -q --svg passi --html comune/p.html prova.lista
    stato_atteso 0 "the run"
    [ "$(cat vittima)" = "not yours" ] || fallisci "the link's target was written"
    # The page may lie in the --svg folder, even one that the run makes.
    esegui -q --svg nuova --html nuova/indice.html prova.lista
    stato_atteso 0 "the page in a new --svg folder"
    [ "$(quanti nuova)" = 8 ] && grep -q '</html>' nuova/indice.html ||
        fallisci "the new folder holds: $(ls nuova)"
    # And the folder may be spelled otherwise in the page's path.
    esegui -q --svg altra --html ./altra/indice.html prova.lista
    stato_atteso 0 "the page in a new --svg folder spelled otherwise"
    [ "$(quanti altra)" = 8 ] || fallisci "the new folder holds: $(ls altra)"
    for f in passi/step-0001.svg comune/p.html; do
        [ -f "$f" ] && [ ! -L "$f" ] || fallisci "$f is not a new regular file"
    done
    [ ! -e passi/step-0100.svg ] && [ ! -L passi/step-0100.svg ] || fallisci "the earlier run's link stayed"
    grep -q '<svg' passi/step-0001.svg || fallisci "step-0001.svg is not a picture"
    grep -q '</html>' comune/p.html || fallisci "the page is not whole"
    ;;

cartelle)
    # An --svg folder that others can change is refused, and one that cannot
    # be listed. Ownership means something only to a user who is not root,
    # so as root the shell runs as nobody.
    come=()
    if [ "$(id -u)" = 0 ]; then
        command -v setpriv >/dev/null ||
            { echo "skipped: running as root without setpriv to become an unprivileged user"; exit 77; }
        come=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        chown nobody "$lavoro" "$lavoro/d" && chmod 755 "$lavoro" "$lavoro/d"
        "${come[@]}" test -x "$shell" -a -w "$lavoro/d" ||
            { echo "skipped: the user nobody cannot reach the build tree (a folder above it is closed to others)"; exit 77; }
        altro=root
    else
        echo "skipped: the folders of another user need root to set up"
        exit 77
    fi
    chmod 644 prova.lista
    mkdir -m 755 altrui            # root's, seen by nobody
    mkdir -m 777 aperta sticky chiusa mia
    chmod 1777 sticky
    chown nobody aperta sticky chiusa mia
    chmod 300 chiusa              # nobody can write into it but not list it
    chmod 700 mia
    touch chiusa/step-0009.svg altrui/step-0009.svg
    chown nobody chiusa/step-0009.svg
    # CASE | FOLDER | STATUS | PATTERN
    while IFS='|' read -r nome cartella atteso messaggio; do
        [ -n "$nome" ] || continue
        prima=$(impronta .)
        timeout 60 "${come[@]}" "$shell" -q --svg "$cartella" prova.lista >../out 2>../err
        stato=$?
        stato_atteso "$atteso" "$nome"
        grep -Eq -- "$messaggio" ../err || fallisci "$nome: stderr '$(cat ../err)', expected /$messaggio/"
        if [ "$atteso" = 2 ]; then
            [ "$prima" = "$(impronta .)" ] || fallisci "$nome: the disk changed"
        fi
    done <<EOF
another user's folder|altrui|2|--svg altrui: the folder belongs to another user \(uid 0\)
a world-writable folder|aperta|2|--svg aperta: the folder is writable by everyone
a folder that cannot be listed|chiusa|2|--svg chiusa: cannot open the folder: Permission denied
a sticky world-writable folder of one's own|sticky|0|^note: 1 node is no longer reachable
one's own folder|mia|0|^note: 1 node is no longer reachable
EOF
    # A page over another user's file in a sticky folder that is not ours
    # cannot be renamed into place: refused before any command runs.
    mkdir -m 1777 comune
    echo "root's page" >comune/altrui.html
    chmod 644 comune/altrui.html
    timeout 60 "${come[@]}" "$shell" --html comune/altrui.html prova.lista >../out 2>../err
    stato=$?
    stato_atteso 2 "a page over another user's file in a sticky folder"
    [ ! -s ../out ] || fallisci "a page over another user's file: a command ran"
    grep -q -- "--html comune/altrui.html: cannot write the file: Operation not permitted" ../err ||
        fallisci "a page over another user's file: stderr '$(cat ../err)'"
    [ "$(cat comune/altrui.html)" = "root's page" ] || fallisci "another user's page was changed"
    [ "$(ls -A comune)" = altrui.html ] || fallisci "a temporary file was left: $(ls -A comune)"
    [ -e chiusa/step-0009.svg ] || fallisci "the stale picture was removed"
    [ "$(quanti mia)" = 7 ] || fallisci "the own folder holds $(quanti mia) pictures"
    : "$altro"
    ;;

scrittura)
    # A write that fails mid-run (here: past a limit on the file size) is
    # reported at once, the run goes on and ends with status 2, no
    # half-written file is left, and an earlier page stays whole.
    esegui -q --html pagina.html prova.lista
    stato_atteso 0 "the first run"
    cp pagina.html pagina.prima
    awk 'BEGIN { for (i = 0; i < 40; i++) print "InsTesta " i; print "StampaLista" }' >lunga.lista
    mkdir passi
    (trap '' XFSZ; ulimit -f 8 && exec timeout 60 "$shell" -q --svg passi --html pagina.html lunga.lista) >../out 2>../err
    stato=$?
    stato_atteso 2 "a run past the size limit"
    [ "$(grep -c 'ListaShell: cannot write passi/step-[0-9]*.svg: File too large' ../err)" = 1 ] ||
        fallisci "stderr: $(cat ../err)"
    grep -q 'ListaShell: cannot write pagina.html: File too large' ../err || fallisci "stderr: $(cat ../err)"
    # The run went on to its end.
    [ "$(wc -l <../out)" = 1 ] || fallisci "stdout: $(cat ../out)"
    cmp -s pagina.html pagina.prima || fallisci "the earlier page was changed"
    find passi -mindepth 1 -maxdepth 1 ! -name 'step-[0-9]*.svg' | grep . && fallisci "a temporary file was left"
    for f in passi/*.svg; do
        tail -c 7 "$f" | grep -q '</svg>' || fallisci "$f is half-written"
    done
    ;;

*)
    fallisci "unknown check $controllo"
    ;;
esac
echo "ok: $controllo"
