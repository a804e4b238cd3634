#!/usr/bin/env bash
# A session in a real window under Xvfb, typed with xdotool: a key at the start screen,
# a command, Escape and a last key. The run must end with status 0 and leave a
# screenshot of the adapter's size; the window keeps the 4:3 shape on either adapter.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
xvfb_start

failed=0
for adapter in "vga 640x480" "ega 640x350"; do
  read -r name size <<<"$adapter"
  rm -f "$work/shot.png" "$work/urdir"
  zarvik_start "$zarvik" ZARVIK_ADAPTER="$name" ZARVIK_SCALE=2 ZARVIK_SCREENSHOT="$work/shot.png"
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  keys x
  type_text FEH
  keys Return Escape a
  status=0
  zarvik_wait || status=$?
  check() { if ! eval "$1"; then echo "FAIL ($name): $2"; failed=1; fi; }
  check '[[ $status -eq 0 ]]' "exit status $status; stderr: $(cat "$work/err")"
  check '[[ $geometry == 1280x960 ]]' "window is $geometry, not 1280x960"
  check '[[ -f $work/urdir ]]' "FEH did not run: the typed command did not arrive"
  check '[[ -f $work/shot.png && $(png_size "$work/shot.png") == "$size" ]]' \
    "screenshot missing or not $size"
done
[[ $failed -eq 0 ]] && echo "ok: window sessions on VGA and EGA"
exit $failed
