#!/usr/bin/env bash
# Makes docs/terminal-text.png: ZARVIK_VIDEO=terminal in a plain xterm of 80x24 (no
# pictures, so the screen goes as text) with DejaVu Sans Mono, Devanagari coming from the
# font fontconfig finds for it (Noto Sans Devanagari), under a private Xvfb, after the same
# session as docs/window.png but for the last line (मेरा नाम कमल); xwd reads the window.
# usage: docs/terminal-text-picture.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarvik=$(realpath "${1:-$here/../build}")/zarvik
source "$here/../tests/scripts/xvfb.bash"
xvfb_start
mkdir -p "$work/kitab" "$work/git"
printf 'namaste\n' >"$work/salam.txt"
xterm -fa 'DejaVu Sans Mono' -fs 13 -xrm 'XTerm*useClipping: false' -bg black -fg white -geometry 80x24 \
  -title zarvik-text-in-xterm -e sh -c "cd '$work' && exec env -u ZARVIK_TERMINAL \
  ZARVIK_VIDEO=terminal TERM=xterm-256color COLORTERM=truecolor ZARVIK_DRIVE_C='$work' \
  COMSPEC=/bin/sh '$zarvik'" &
started_pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^zarvik-text-in-xterm$' | head -n 1)
[[ -n $window ]] || { echo "no xterm window"; exit 1; }
sleep 1
xdotool windowfocus --sync "$window"
xdotool type --delay 50 x
sleep 0.5
xdotool type --delay 50 FEH
xdotool key Return
sleep 1
xdotool type --delay 50 "ls -l"
xdotool key Return
sleep 1
xdotool type --delay 50 "MeRa NaM KML"
sleep 1
xwd -id "$window" -silent >"$work/xterm.xwd"
python3 "$here/xwd_to_png.py" "$work/xterm.xwd" "$here/terminal-text.png"
echo "wrote $here/terminal-text.png"
