#!/usr/bin/env bash
# The terminal backend in a real terminal, tmux. In the mode chosen there (text, since tmux
# passes no pictures through) at 80x24: the typed keys as Devanagari text in the pane, a
# command's output as it printed it, the cursor behind what was typed. In colour symbols:
# the start screen's cells in its two colours only, its dashed line as a run of lower-block
# symbols, the green prompt after the first key. After each run the pane back on its normal
# screen with the cursor shown.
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

capture() { tmux -S "$socket" capture-pane -p -e >"$work/screen"; }
# wait_for PYTHON-CONDITION: up to 10 s for the captured screen to meet it.
check() {
  python3 - "$work/screen" "$1" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
colours = set()
for l in lines:
    colours |= {tuple(map(int, c)) for c in re.findall(r"[34]8;2;(\d+);(\d+);(\d+)", l)}
plain = [re.sub(r"\x1b\[[0-9;:]*m", "", l).rstrip() for l in lines]
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}
wait_for() {
  local i
  for ((i = 0; i < 100; ++i)); do
    capture
    check "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: $2"; cat "$work/screen" | head -20; cat "$work/err"; exit 1
}

# ends_normally: Escape at the prompt, a key at the closing wait, then the pane as before.
ends_normally() {
  tmux -S "$socket" send-keys Escape
  sleep 0.3
  tmux -S "$socket" send-keys x
  for ((i = 0; i < 100; ++i)); do [[ -s $work/status ]] && break; sleep 0.1; done
  [[ $(cat "$work/status" 2>/dev/null) == 0 ]] || { echo "FAIL: exit status $(cat "$work/status")"; exit 1; }
  state=$(tmux -S "$socket" display-message -p '#{alternate_on} #{cursor_flag}')
  [[ $state == "0 1" ]] || { echo "FAIL: alternate screen, cursor after the run: $state"; exit 1; }
  tmux -S "$socket" kill-server 2>/dev/null
  rm -f "$work/status"
  sleep 0.2
}

tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 24 \
  "cd '$work' && env -u ZARVIK_TERMINAL COLORTERM=truecolor ZARVIK_VIDEO=terminal ZARVIK_DRIVE_C='$work' COMSPEC=/bin/sh '$zarvik' \
   2>'$work/err'; echo \$? >'$work/status'; sleep 30"
wait_for 'any("Press any key" in p for p in plain)' "the start screen as text"
tmux -S "$socket" send-keys x
sleep 0.5
tmux -S "$socket" send-keys -l KML
wait_for 'any(p.endswith("\u0915\u092e\u0932") for p in plain)' "the typed कमल as text"
cursor=$(tmux -S "$socket" display-message -p '#{cursor_x},#{cursor_y},#{cursor_flag}')
[[ $cursor == "8,0,1" ]] || { echo "FAIL: the cursor behind च:\\>कमल: $cursor"; exit 1; }
tmux -S "$socket" send-keys -l $'\r'
sleep 0.5
tmux -S "$socket" send-keys -l $'echo 12345 ZARVIK\r'
wait_for '"12345 ZARVIK" in plain' "the output of echo as printed"
wait_for '(0, 170, 0) in colours and (170, 170, 170) in colours' "the prompt green, the output grey"
ends_normally

# The whole screen, not the zoomed part that 160 columns would show (tests/terminal_picture_test.cpp
# has the zoom): the dashed line is looked for at its own size.
tmux -S "$socket" -f /dev/null new-session -d -x 160 -y 50 \
  "cd '$work' && ZARVIK_TERMINAL=symbols ZARVIK_TERMINAL_ZOOM=off COLORTERM=truecolor ZARVIK_VIDEO=terminal ZARVIK_DRIVE_C='$work' '$zarvik' \
   2>'$work/err'; echo \$? >'$work/status'; sleep 30"
wait_for 'any("▁" * 10 in p for p in plain)' "the start screen's dashed line"
check 'colours == {(0, 0, 0), (170, 170, 170)}' ||
  { echo "FAIL: the start screen is not grey on black only"; exit 1; }
tmux -S "$socket" send-keys x
wait_for '(0, 170, 0) in colours' "the green prompt of the graphics screen"
ends_normally
echo "PASS"
