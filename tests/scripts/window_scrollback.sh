#!/usr/bin/env bash
# Scrollback and copying out in a real window under Xvfb: after `seq 1 100` the numbers
# that scrolled off come back with Shift+PgUp and the wheel; a drag selects whole
# characters, shown inverted (read from the window with xwd), as the primary selection in
# UTF-8; Ctrl+Shift+C puts it on the clipboard (both read back with xclip); a typed key
# brings the live picture back.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
for tool in xclip xwd python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is needed (scripts/install-deps)"; exit 77; }
done
xvfb_start

failed=0
check() { if [[ $1 != "$2" ]]; then echo "FAIL: $3: got [$1], wanted [$2]"; failed=1; fi; }

# drag X0 Y0 X1 Y1: the left button from one picture pixel to another (scale 1, so the
# window's pixels are the picture's), then the primary selection.
drag() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1 \
    mousemove --window "$window" "$3" "$4" mouseup 1
  sleep 0.3
  xclip -o -selection primary 2>/dev/null
}

# white X0 Y0 X1 Y1: how many pixels of that box of the window are white.
white() {
  xwd -id "$window" -silent >"$work/shot.xwd" || { echo "FAIL: xwd"; exit 1; }
  python3 - "$work/shot.xwd" "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header, width, order, bpp, line, ncolours = h[0], h[4], h[7], h[11], h[12], h[19]
assert bpp == 32, f"{bpp} bits a pixel"
pixels = header + 12 * ncolours
x0, y0, x1, y1 = map(int, sys.argv[2:6])
count = 0
for y in range(y0, y1):
    for x in range(x0, x1):
        at = pixels + y * line + 4 * x
        v = int.from_bytes(data[at:at + 4], "little" if order == 0 else "big")
        count += (v & 0xFFFFFF) == 0xFFFFFF
print(count)
PY
}

zarvik_start "$zarvik" ZARVIK_SCALE=1 COMSPEC=/bin/sh
keys x
type_text "seq 1 100"
keys Return
sleep 1

# The live picture: 75 is on the top text row now. A drag from inside the first character
# of one row to past the second of the row two below takes those rows' whole numbers.
check "$(drag 1 1 20 40)" $'75\n76\n77' "selection in the live picture"

# Three pages back reach the top: the command's line, then 1, 2, 3 on the text rows from 32.
keys shift+Prior shift+Prior shift+Prior
check "$(drag 1 40 20 72)" $'1\n2\n3' "selection in the scrollback"
lit=$(white 0 32 8 80)
if (( lit < 100 )); then echo "FAIL: the selection is not shown inverted ($lit white pixels)"; failed=1; fi
keys ctrl+shift+c
check "$(xclip -o -selection clipboard 2>/dev/null)" $'1\n2\n3' "Ctrl+Shift+C to the clipboard"

# A typed key brings the live picture back; the wheel moves three text rows a notch.
keys a
check "$(drag 1 1 20 8)" "75" "the live picture after a typed key"
xdotool click --window "$window" 4 click --window "$window" 4
sleep 0.3
check "$(drag 1 1 20 8)" "69" "two notches of the wheel back"
xdotool click --window "$window" 5
sleep 0.3
check "$(drag 1 1 20 8)" "72" "one notch forward"

keys Escape Escape x
status=0
zarvik_wait || status=$?
check "$status" 0 "exit status (stderr: $(cat "$work/err"))"
[[ $failed -eq 0 ]] && echo "ok: scrollback, selection and clipboard in the window"
exit $failed
