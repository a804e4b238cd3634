#!/usr/bin/env bash
# The terminal backend in mlterm (sixel graphics, kept by the cell) under Xvfb, in mlterm's
# own colours (black on white): keys typed and rubbed out again with xdotool, its window
# read by xwd and compared pixel for pixel with the headless screenshot of the same keys
# (terminal_window.bash). Every change must have covered whole cells: a part of a cell that
# an image leaves out is white in mlterm, and would stay over the picture.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
source "$(dirname "$0")/terminal_window.bash"
for tool in mlterm xwd python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is needed (scripts/install-deps)"; exit 77; }
done
xvfb_start

drive=$work/drive
mkdir -p "$drive"
(cd "$drive" && printf 'xabc RAM\b\bKH' | ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$drive" \
  ZARVIK_SCREENSHOT="$work/headless.png" "$zarvik" >/dev/null 2>&1)
[[ -s $work/headless.png ]] || { echo "FAIL: no headless screenshot"; exit 1; }

mlterm -g 120x46 -O none --title zarvik-in-mlterm \
  -e sh -c "cd '$drive' && exec env ZARVIK_VIDEO=terminal ZARVIK_TERMINAL=sixel TERM=xterm \
  ZARVIK_DRIVE_C='$drive' '$zarvik' 2>'$work/err'" 2>"$work/mlterm.log" &
started_pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^zarvik-in-mlterm$' | head -n 1)
[[ -n $window ]] || { echo "FAIL: no mlterm window"; cat "$work/mlterm.log"; exit 1; }
sleep 1.5
xdotool windowfocus --sync "$window"
xdotool type --delay 80 x
sleep 0.7
xdotool type --delay 80 "abc RAM"
sleep 0.3
xdotool key --delay 80 BackSpace BackSpace
xdotool type --delay 80 "KH"
sleep 1
xwd -id "$window" -silent >"$work/mlterm.xwd" || { echo "FAIL: xwd"; exit 1; }

# mlterm's inner margin is its background, white.
compare_with_headless "$work/headless.png" "$work/mlterm.xwd" 4
