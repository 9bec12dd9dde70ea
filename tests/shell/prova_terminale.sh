#!/usr/bin/env bash
# ListaShell at a terminal, driven through tmux: the prompt, a command and
# its list line, history recall and Tab completion of a name (with libedit),
# the completion listing and help fitting 80 columns, an error that does not
# end the session and shows a ^ under its column, Ctrl-C cancelling the line
# being typed (with ^C after it where the terminal shows controls), and
# Ctrl-D ending the session with status 0 and the terminal echoing again.
#   prova_terminale.sh SHELL libedit|plain
# Exit status 77 (skipped) where tmux is missing.
set -u
shell=$1
editor=$2
command -v tmux >/dev/null || { echo "tmux not found: the terminal test is skipped"; exit 77; }

lavoro=$(mktemp -d)
sessione="lista-prova-$$"
presa="$lavoro/tmux.sock"
t() { tmux -S "$presa" "$@"; }
trap 't kill-server 2>/dev/null; rm -rf "$lavoro"' EXIT

fallisci() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    t capture-pane -p -t "$sessione" >&2
    exit 1
}

# Waits until the screen shows a line matching the pattern.
aspetta() { # PATTERN
    for _ in $(seq 100); do
        t capture-pane -p -t "$sessione" | grep -Eq -- "$1" && return 0
        sleep 0.1
    done
    fallisci "the screen never showed /$1/"
}

# HOME without an .editrc, so that only the shell's own bindings count.
# Every line on the screen fits its 80 columns: tmux joins the rows of a
# wrapped line (-J), so a longer one shows as longer.
entro80() { # WHAT
    t capture-pane -p -J -t "$sessione" | awk -v cosa="$1" '
        length($0) > 80 { print cosa ": a line of " length($0) " columns: " $0; exit 1 }' >&2 ||
        fallisci "$1 does not fit 80 columns"
}

HOME="$lavoro" t -f /dev/null new-session -d -s "$sessione" -x 80 -y 50 \
    "stty -echoctl 2>/dev/null; '$shell'; echo \"exit status \$?\"; stty -a | grep -Eq '(^| )echo( |\$)' && echo 'echo on'; sleep 30"
aspetta '^lista> ?$'

t send-keys -t "$sessione" 'InsTesta 5' Enter
aspetta '^5 *$'
if [ "$editor" = libedit ]; then
    # Up recalls the previous line.
    t send-keys -t "$sessione" Up Enter
    aspetta '^5 +5 *$'
    # Tab completes a unique prefix of a command name.
    t send-keys -t "$sessione" 'InsC' Tab '7' Enter
    aspetta '^lista> InsCoda 7$'
    aspetta '^5 +5 +7 *$'
    t send-keys -t "$sessione" 'ribaltaI' Tab Enter
else
    # Plain lines: the same commands typed out.
    for riga in 'InsTesta 5' 'InsCoda 7' 'ribaltaIterativo'; do
        t send-keys -t "$sessione" "$riga" Enter
    done
fi
aspetta '^7 +5 +5 *$'
# An error is reported, with the line and a ^ under the column, and the
# session goes on.
t send-keys -t "$sessione" 'InsTesta  9x' Enter
aspetta "^<stdin>:5:11: error: '9x' is not an integer$"
aspetta '^    InsTesta  9x$'
aspetta '^              \^$'
t send-keys -t "$sessione" 'EstrCoda' Enter
aspetta '^valore 5$'
# Ctrl-C cancels the line being typed and gives a fresh prompt; the list
# is as it was, and the next command works.
t send-keys -t "$sessione" 'DelTesta'
aspetta '^lista> DelTesta$'
t send-keys -t "$sessione" C-c
aspetta '^lista> ?$'
t send-keys -t "$sessione" 'StampaLista' Enter
aspetta '^lista> StampaLista$'
t send-keys -t "$sessione" 'EstrTesta' Enter
aspetta '^valore 7$'
# help fits 80 columns, and so does the listing of every name on Tab.
t send-keys -t "$sessione" 'help' Enter
aspetta '^exit +end the session$'
entro80 help
if [ "$editor" = libedit ]; then
    t send-keys -t "$sessione" C-l
    t send-keys -t "$sessione" Tab
    aspetta 'eliminaElemPostoDispari'
    aspetta 'StampaLista'
    entro80 "the completion listing"
    for nome in InitLista InsTesta InsCoda InsPos EstrTesta EstrCoda EstrPos DelTesta DelCoda \
        DelPos ribaltaIterativo ribaltaRicorsivo esiste eliminaElemPostoDispari \
        eliminaElemPostoPari StampaLista help exit; do
        t capture-pane -p -J -t "$sessione" | grep -Eq "(^| )$nome( |$)" || fallisci "Tab did not list $nome"
    done
    t send-keys -t "$sessione" C-c
fi
# Ctrl-D ends it with status 0, and the terminal echoes again.
t send-keys -t "$sessione" C-d
aspetta '^exit status 0$'
aspetta '^echo on$'
# Where the terminal shows control characters (stty echoctl), a Ctrl-C
# leaves ^C after the dropped line, as shells do, so that it does not look
# run.
t kill-server
presa="$lavoro/tmux-echoctl.sock"  # a server of its own: the first may still be ending
HOME="$lavoro" t -f /dev/null new-session -d -s "$sessione" -x 80 -y 50 \
    "stty echoctl 2>/dev/null; '$shell'; echo \"exit status \$?\"; sleep 30"
aspetta '^lista> ?$'
t send-keys -t "$sessione" 'DelTesta'
aspetta '^lista> DelTesta$'
t send-keys -t "$sessione" C-c
aspetta '^lista> DelTesta\^C$'
t send-keys -t "$sessione" 'InsTesta 4' Enter
aspetta '^4 *$'
t send-keys -t "$sessione" C-d
aspetta '^exit status 0$'
echo "ok: terminal"
