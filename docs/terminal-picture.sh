#!/usr/bin/env bash
# Makes docs/terminal.png: ZARVIK_VIDEO=terminal in xterm as a VT340 (sixel graphics) under
# a private Xvfb, after the same session as docs/window.png; xwd reads the window.
# usage: docs/terminal-picture.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarvik=$(realpath "${1:-$here/../build}")/zarvik
source "$here/../tests/scripts/xvfb.bash"
xvfb_start
mkdir -p "$work/kitab" "$work/git"
printf 'namaste\n' >"$work/salam.txt"
xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -bg black -fg white -geometry 120x46 \
  -title zarvik-in-xterm -e sh -c "cd '$work' && exec env ZARVIK_VIDEO=terminal \
  ZARVIK_TERMINAL=sixel TERM=xterm ZARVIK_DRIVE_C='$work' '$zarvik'" &
started_pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^zarvik-in-xterm$' | head -n 1)
[[ -n $window ]] || { echo "no xterm window"; exit 1; }
sleep 1
xdotool windowfocus --sync "$window"
xdotool type --delay 50 x
sleep 0.5
xdotool type --delay 50 FEH
xdotool key Return
sleep 1
xdotool type --delay 50 "hmara kMPyUtr"
sleep 1
xwd -id "$window" -silent >"$work/xterm.xwd"
python3 "$here/xwd_to_png.py" "$work/xterm.xwd" "$here/terminal.png"
echo "wrote $here/terminal.png"
