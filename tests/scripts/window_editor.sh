#!/usr/bin/env bash
# The prompt as a line editor in a real window under Xvfb: the cursor drawn in the window
# (and moved by Home), copying what was typed with its spaces, a selection dropped once the
# line under it changes, pastes taken whole or refused whole, and the title after Escape.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
for tool in xclip xwd python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is needed (scripts/install-deps)"; exit 77; }
done
xvfb_start

failed=0
check() { if [[ $1 != "$2" ]]; then echo "FAIL: $3: got [$1], wanted [$2]"; failed=1; fi; }

# white X0 Y0 X1 Y1: how many pixels of that box of the window are white, and the first and
# last column that has one ("count first last").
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
count, columns = 0, []
for y in range(y0, y1):
    for x in range(x0, x1):
        at = pixels + y * line + 4 * x
        v = int.from_bytes(data[at:at + 4], "little" if order == 0 else "big")
        if (v & 0xFFFFFF) == 0xFFFFFF:
            count += 1
            columns.append(x)
print(count, min(columns, default=-1), max(columns, default=-1))
PY
}

# paste TEXT: TEXT on the clipboard, pasted with Ctrl+Shift+V.
paste() {
  printf '%s' "$1" | xclip -selection clipboard -t UTF8_STRING -quiet >/dev/null 2>&1 &
  started_pids+=($!)
  sleep 0.5
  keys ctrl+shift+v
  sleep 0.5
}

zarvik_start "$zarvik" ZARVIK_SCALE=1 COMSPEC=/bin/sh
keys x
# The prompt C:\\> puts the first key at 55; M e R a, space, N a M take the cursor to 120.
type_text "MeRa NaM"
read -r count first last < <(white 0 0 640 22)
check "$first-$last" "120-121" "the cursor behind the last key"
keys Home
read -r count first last < <(white 0 0 640 22)
check "$first-$last" "55-56" "the cursor after Home"

# A drag over the line copies it as typed: one space, not two after the narrow aa.
xdotool mousemove --window "$window" 57 8 mousedown 1 mousemove --window "$window" 200 8 mouseup 1
sleep 0.3
check "$(xclip -o -selection primary 2>/dev/null)" "मेरा नाम" "the line copied"
read -r count first last < <(white 0 0 640 22)
if (( count < 300 )); then echo "FAIL: the selection is not shown ($count white pixels)"; failed=1; fi
# A key typed into the line changes what the selection covered: it is dropped.
keys End ctrl+u
read -r count first last < <(white 0 0 640 22)
if (( count > 60 )); then echo "FAIL: the selection stayed over a changed line ($count white pixels)"; failed=1; fi

# A paste of two lines runs both; one too long for the line (1,210 keys) is refused whole,
# so nothing of it runs, and the line stays empty for what is typed next.
paste $'touch p1\ntouch p2\n'
sleep 1
[[ -e $work/p1 && -e $work/p2 ]] || { echo "FAIL: the pasted lines did not run"; failed=1; }
paste "touch cut $(printf 'y %.0s' {1..600})"$'\n'
type_text "touch after"
keys Return
sleep 1
[[ ! -e $work/cut && ! -e $work/y ]] || { echo "FAIL: a long paste was cut and run"; failed=1; }
[[ -e $work/after ]] || { echo "FAIL: the line after a refused paste did not run alone"; failed=1; }

# Escape: the picture stays, the title says that the run has ended.
keys Escape
sleep 0.3
check "$(xdotool getwindowname "$window")" "ZARVIK — press a key to close" "the title after Escape"
keys x
status=0
zarvik_wait || status=$?
check "$status" 0 "exit status"
[[ $failed -eq 0 ]] && echo "ok: the line editor in a window"
exit $failed
