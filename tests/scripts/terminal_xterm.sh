#!/usr/bin/env bash
# The terminal backend in xterm as a VT340 (sixel graphics) under Xvfb: keys typed into
# xterm with xdotool, its window captured with xwd, and the picture in it compared with the
# headless screenshot of the same keys (terminal_window.bash).
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
source "$(dirname "$0")/terminal_window.bash"
for tool in xterm xwd python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is needed (scripts/install-deps)"; exit 77; }
done
xvfb_start

drive=$work/drive
mkdir -p "$drive"
keys="abc RAM"
headless_reference "$drive" "$keys"

# session GEOMETRY NAME: xterm of that many cells, the keys typed, its window read into
# $work/NAME.xwd.
session() {
  local title=zarvik-in-xterm-$2
  xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -bg black -fg white -geometry "$1" \
    -title "$title" -e sh -c "cd '$drive' && exec env ZARVIK_VIDEO=terminal ZARVIK_TERMINAL=sixel \
    TERM=xterm ZARVIK_DRIVE_C='$drive' '$zarvik' 2>'$work/err'" 2>"$work/xterm.log" &
  started_pids+=($!)
  window=$(timeout 20 xdotool search --sync --name "^$title\$" | head -n 1)
  [[ -n $window ]] || { echo "FAIL: no xterm window"; cat "$work/xterm.log"; exit 1; }
  sleep 1
  type_into_terminal "$window" "$keys" 50 0.5
  xwd -id "$window" -silent >"$work/$2.xwd" || { echo "FAIL: xwd"; exit 1; }
}

session 120x46 large
compare_with_headless "$work/headless.png" "$work/large.xwd" || exit 1
# xterm's own 80x24 (484x316 pixels) is smaller than the picture: it is scaled down, whole,
# to the height of every row but the last (23 of 13 pixels: 0.62 times).
session 80x24 small
compare_scaled_down "$work/headless.png" "$work/small.xwd" 0.6

