#!/usr/bin/env bash
# A paste into the terminal backend in tmux (bracketed, as tmux sends it to a program that
# asks): a paste of two lines runs both, one too long for the prompt's line (1,210 keys) is
# refused whole, so nothing of it runs, and the title says when the run has ended.
set -uo pipefail
zarvik=$(realpath "$1")
if ! command -v tmux >/dev/null; then
  echo "skipped: tmux is needed (scripts/install-deps installs it)"
  exit 77
fi
work=$(mktemp -d)
socket=$work/tmux
cleanup() { tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
failed=0

# paste TEXT: TEXT pasted into the pane as tmux pastes, with its bracket marks.
paste() {
  tmux -S "$socket" set-buffer -- "$1"
  tmux -S "$socket" paste-buffer -p -d
  sleep 0.5
}

tmux -S "$socket" -f /dev/null new-session -d -x 100 -y 40 \
  "cd '$work' && env ZARVIK_TERMINAL=symbols ZARVIK_VIDEO=terminal ZARVIK_DRIVE_C='$work' COMSPEC=/bin/sh '$zarvik' \
   2>'$work/err'; echo \$? >'$work/status'; sleep 30"
tmux -S "$socket" set-option -g set-titles on
sleep 1
tmux -S "$socket" send-keys x
sleep 1
paste $'touch p1\ntouch p2\n'
sleep 1
[[ -e $work/p1 && -e $work/p2 ]] || { echo "FAIL: the pasted lines did not run"; failed=1; }
paste "touch cut $(printf 'y %.0s' {1..600})"$'\n'
tmux -S "$socket" send-keys -l "touch after"
tmux -S "$socket" send-keys Enter
sleep 1
[[ ! -e $work/cut && ! -e $work/y ]] || { echo "FAIL: a long paste was cut and run"; failed=1; }
[[ -e $work/after ]] || { echo "FAIL: the line after a refused paste did not run alone"; failed=1; }

tmux -S "$socket" send-keys Escape
sleep 0.5
title=$(tmux -S "$socket" display-message -p '#{pane_title}')
[[ $title == "ZARVIK — press a key to close" ]] || { echo "FAIL: the title after Escape: [$title]"; failed=1; }
tmux -S "$socket" capture-pane -p >"$work/screen"
grep -q "ZARVIK — press a key to close" "$work/screen" || { echo "FAIL: no word of the end on the last row"; failed=1; }
tmux -S "$socket" send-keys x
for ((i = 0; i < 100; ++i)); do [[ -s $work/status ]] && break; sleep 0.1; done
[[ $(cat "$work/status" 2>/dev/null) == 0 ]] || { echo "FAIL: exit status $(cat "$work/status" 2>/dev/null)"; failed=1; }
[[ $failed -eq 0 ]] && echo "ok: pastes whole in a terminal, and the end said"
exit $failed
