#!/usr/bin/env bash
# ListaShell at a terminal, driven through tmux: the prompt, a command and
# its list line, history recall and Tab completion of a name (with libedit),
# an error that does not end the session, and Ctrl-D ending it with status 0.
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
HOME="$lavoro" t -f /dev/null new-session -d -s "$sessione" -x 100 -y 30 \
    "stty -echoctl 2>/dev/null; '$shell'; echo \"exit status \$?\"; sleep 30"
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
# An error is reported and the session goes on.
t send-keys -t "$sessione" 'insTesta 9' Enter
aspetta "^<stdin>:5:1: error: unknown command 'insTesta' \\(did you mean InsTesta\\?\\)$"
t send-keys -t "$sessione" 'EstrCoda' Enter
aspetta '^valore 5$'
# Ctrl-D ends it with status 0.
t send-keys -t "$sessione" C-d
aspetta '^exit status 0$'
echo "ok: terminal"
