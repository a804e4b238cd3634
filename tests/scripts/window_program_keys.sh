#!/usr/bin/env bash
# Keys, text, the mouse and pastes reach a program run from the shell in a real window under
# Xvfb as they reach it in xterm: a raw-mode reader logs the bytes of every key of a table
# (program_key_table.py, checked first against xterm itself when it is installed, then
# through the terminal backend running in that xterm), Devanagari typed with xdotool,
# clicks, a drag and the wheel with mouse reporting on (SGR), a bracketed paste, Shift with
# a drag still selecting, htop ended by a click; keys typed ahead of the next prompt come to
# it as text, Enter and Backspace only, so an Escape among them ends nothing.
set -uo pipefail
zarvik=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.bash"
for tool in python3 xclip; do
  command -v $tool >/dev/null || { echo "skipped: $tool is needed (scripts/install-deps)"; exit 77; }
done
xvfb_start

failed=0
fail() { echo "FAIL ($1): $2"; failed=1; }
reader=$here/raw_key_reader.py
# Typed at the prompt under a short name: a line longer than the screen is wide is cut.
cp "$reader" "$work/r.py"

# wait_for FILE: until it exists (the reader has started), at most 20 seconds.
wait_for() {
  local i
  for ((i = 0; i < 200; ++i)); do [[ -e $1 ]] && return 0; sleep 0.1; done
  return 1
}
# logged LOG BEFORE: the bytes LOG got after BEFORE bytes, once they stopped coming, as hex.
logged() {
  local last=-1 i
  for ((i = 0; i < 30; ++i)); do
    [[ $(stat -c %s "$1") -gt $2 ]] && break
    sleep 0.1
  done
  while [[ $(stat -c %s "$1") != "$last" ]]; do last=$(stat -c %s "$1"); sleep 0.2; done
  tail -c +$(($2 + 1)) "$1" | od -An -tx1 | tr -d ' \n'
}
# holds FILE TEXT: until FILE holds TEXT, at most 10 seconds.
holds() {
  local i
  for ((i = 0; i < 100; ++i)); do [[ $(cat "$1" 2>/dev/null) == "$2" ]] && return 0; sleep 0.1; done
  return 1
}
hex() { printf '%b' "$1" | od -An -tx1 | tr -d ' \n'; }
# expect NAME LOG WANT(printf %b) ACTION...: the action's bytes in LOG are WANT.
expect() {
  local name=$1 log=$2 want
  want=$(hex "$3")
  shift 3
  local before
  before=$(stat -c %s "$log")
  "$@"
  local got
  got=$(logged "$log" "$before")
  [[ $got == "$want" ]] || fail "$name" "the program got [$got], not [$want]"
}

# --- xterm itself: the table is what it sends --------------------------------------------
if command -v xterm >/dev/null; then
  LC_ALL=C.UTF-8 xterm -xrm 'XTerm*metaSendsEscape: true' -title raw-xterm \
    -e python3 "$reader" "$work/xterm.log" 2>/dev/null &
  started_pids+=($!)
  xwindow=$(timeout 20 xdotool search --sync --name '^raw-xterm$' | head -n 1)
  if [[ -n $xwindow ]] && wait_for "$work/xterm.log"; then
    focus_window "$xwindow"
    sleep 0.3
    python3 "$here/program_key_table.py" "$work/xterm.log" | sed 's/^FAIL/FAIL (xterm)/' ||
      failed=1
    xdotool key ctrl+d ctrl+d
  else
    fail xterm "no xterm window, or the reader did not start in it"
  fi
fi

# --- the terminal backend in that xterm: the keys pass through as xterm sent them ---------
if command -v xterm >/dev/null; then
  LC_ALL=C.UTF-8 xterm -xrm 'XTerm*metaSendsEscape: true' -geometry 100x40 -title zarvik-xterm \
    -e sh -c "cd '$work' && exec env ZARVIK_VIDEO=terminal COMSPEC=/bin/sh ZARVIK_DRIVE_C='$work' \
    TERM=xterm-256color '$zarvik' 2>'$work/terminal.err'" 2>/dev/null &
  started_pids+=($!)
  twindow=$(timeout 20 xdotool search --sync --name '^zarvik-xterm$' | head -n 1)
  if [[ -n $twindow ]]; then
    sleep 1
    focus_window "$twindow"
    keys x
    type_text "python3 r.py terminal.log"
    keys Return
    if wait_for "$work/terminal.log"; then
      sleep 0.3
      python3 "$here/program_key_table.py" "$work/terminal.log" |
        sed 's/^FAIL/FAIL (terminal backend)/' || failed=1
      keys ctrl+d ctrl+d
    else
      fail terminal "the reader did not start under the terminal backend"
    fi
    keys Escape a
  else
    fail terminal "no xterm window for the terminal backend"
  fi
fi

# --- the same keys in the shell's window ---------------------------------------------------
zarvik_start "$zarvik" ZARVIK_ADAPTER=vga ZARVIK_SCALE=1 COMSPEC=/bin/sh
keys x
type_text "python3 r.py keys.log"
keys Return
wait_for "$work/keys.log" || fail reader "the reader did not start"
sleep 0.3
python3 "$here/program_key_table.py" "$work/keys.log" || failed=1
# Through the Devanagari (InScript) layout, whose keys xdotool finds there.
setxkbmap in
sleep 0.3
expect devanagari "$work/keys.log" 'नमस्ते' xdotool type --delay 60 'नमस्ते'
setxkbmap us
sleep 0.3
keys ctrl+d ctrl+d

# Mouse reports with drags (1002, in the SGR form of 1006), application cursor keys and bracketed paste turned on.
type_text "python3 r.py modes.log modes"
keys Return
wait_for "$work/modes.log" || fail reader "the reader with modes did not start"
sleep 0.3
expect cursor-mode "$work/modes.log" '\033OA' keys Up
# Column 11, row 6 (8 x 16 pixel cells at scale 1): a click, then the wheel there.
expect click "$work/modes.log" '\033[<0;11;6M\033[<0;11;6m' \
  xdotool mousemove --window "$window" 84 84 click 1
expect right-click "$work/modes.log" '\033[<2;11;6M\033[<2;11;6m' xdotool click 3
expect wheel "$work/modes.log" '\033[<64;11;6M' xdotool click 4
expect drag "$work/modes.log" '\033[<0;1;1M\033[<32;5;1M\033[<0;5;1m' \
  sh -c "xdotool mousemove --window $window 3 3 mousedown 1 mousemove --window $window 35 3 \
    mouseup 1; sleep 0.3"
printf 'p1\nq' | xclip -selection clipboard -quiet >/dev/null 2>&1 &
started_pids+=($!)
sleep 0.3
expect paste "$work/modes.log" '\033[200~p1\rq\033[201~' keys ctrl+shift+v
# Shift with a drag selects the reader's text, as in xterm, and reports nothing.
printf '' | xclip -selection primary
before=$(stat -c %s "$work/modes.log")
xdotool keydown shift mousemove --window "$window" 1 20 mousedown 1 mousemove --window "$window" 70 28 \
  mouseup 1 keyup shift
sleep 0.5
[[ $(stat -c %s "$work/modes.log") == "$before" ]] || fail shift-drag "the drag was reported to the program"
selected=$(xclip -o -selection primary 2>/dev/null)
[[ $selected == SELECT* ]] || fail shift-drag "the primary selection holds [$selected], not the text dragged over"
keys ctrl+d ctrl+d

# htop asks for the mouse as ncurses does (1006;1000 in one sequence): a click on F10Quit,
# the last cells of the last row (VGA, 30 rows), ends it, and the next line runs.
if command -v htop >/dev/null; then
  type_text "htop"
  keys Return
  sleep 3
  xdotool mousemove --window "$window" 612 472 click 1
  sleep 1
  type_text "echo done >htop.txt"
  keys Return
  holds "$work/htop.txt" done || fail htop "a click on F10Quit did not end htop"
fi

# Typed ahead while `sleep` runs: the line with an Escape, an arrow and Alt+x in it reaches
# the next prompt as its text and Enter, and the shell goes on.
type_text "sleep 4"
keys Return
type_text "echo ok"
keys Escape Left alt+x
type_text " >ahead.txt"
keys Return
sleep 3
holds "$work/ahead.txt" ok ||
  fail type-ahead "the line typed ahead did not run as typed (ahead.txt: $(cat "$work/ahead.txt" 2>&1))"
kill -0 "$zarvik_pid" 2>/dev/null || fail type-ahead "the shell ended: an Escape typed ahead reached its prompt"
keys Escape a
zarvik_wait || fail exit "exit status $?; stderr: $(cat "$work/err")"

[[ $failed -eq 0 ]] && echo "ok: keys, Devanagari, the mouse and pastes reach programs as in xterm"
exit $failed
