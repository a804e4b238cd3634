#!/usr/bin/env bash
# Makes docs/vttest.png: vttest (Debian's VT100 test program) run as a command in the
# window and in xterm (80x30, the VGA console font 8x16) under a private Xvfb, the same
# screens of its cursor-movement and screen-feature tests side by side, the window's on the
# left. xwd reads both windows.
# usage: docs/vttest-picture.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarvik=$(realpath "${1:-$here/../build}")/zarvik
source "$here/../tests/scripts/xvfb.bash"
for tool in vttest xterm xwd /usr/bin/python3; do
  command -v $tool >/dev/null || { echo "vttest-picture: $tool is needed"; exit 1; }
done
xvfb_start

# The screens, as the keys that reach each from vttest's main menu: menu 1 (cursor
# movements) screens 1, 3 and 4, menu 2 (screen features) screens 1 to 3. Each screen is
# reached by a fresh vttest, in a fresh shell and a fresh xterm.
screens=("1 Return" "1 Return Return Return" "1 Return Return Return Return"
         "2 Return" "2 Return Return" "2 Return Return Return")

# shoot NAME WINDOW KEYS...: the keys, then a picture of the window.
shoot() {
  local name=$1 win=$2
  shift 2
  xdotool windowfocus --sync "$win"
  local k
  for k in "$@"; do xdotool key --delay 40 "$k"; sleep 0.5; done
  sleep 0.8
  xwd -id "$win" -silent >"$work/$name.xwd"
}

n=0
for s in "${screens[@]}"; do
  n=$((n + 1))
  # The window: vttest run as a command; the shell then closed (which hangs vttest up).
  zarvik_start "$zarvik" ZARVIK_ADAPTER=vga ZARVIK_SCALE=1 COMSPEC=/bin/sh
  xdotool key x
  sleep 0.4
  xdotool type --delay 30 vttest
  xdotool key Return
  sleep 1
  # shellcheck disable=SC2086
  shoot "zarvik$n" "$window" $s
  kill "$zarvik_pid" 2>/dev/null
  wait "$zarvik_pid" 2>/dev/null
  # xterm of the window's size and font, without its 132-column switch (the window has
  # 80 columns only).
  xterm -fn 8x16 -geometry 80x30 -bg black -fg '#AAAAAA' -b 0 -bw 0 -title "vttest-$n" \
    -xrm 'XTerm*internalBorder: 0' -xrm 'XTerm*c132: false' -e vttest &
  started_pids+=($!)
  xwin=$(timeout 20 xdotool search --sync --name "^vttest-$n\$" | head -n 1)
  [[ -n $xwin ]] || { echo "no xterm window"; exit 1; }
  sleep 1
  # shellcheck disable=SC2086
  shoot "xterm$n" "$xwin" $s
  kill "${started_pids[-1]}" 2>/dev/null
done

/usr/bin/python3 - "$work" "${#screens[@]}" "$here/vttest.png" <<'PY'
import struct, sys
from PIL import Image, ImageDraw

def read_xwd(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header, width, height, order, line, masks, ncolours = h[0], h[4], h[5], h[7], h[12], h[14:17], h[19]
    start, fmt = header + ncolours * 12, "<I" if order == 0 else ">I"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    raw = bytearray()
    for y in range(height):
        for (v,) in struct.iter_unpack(fmt, data[start + y * line:start + y * line + width * 4]):
            raw += bytes(((v & m) >> s) & 255 for m, s in zip(masks, shifts))
    return Image.frombytes("RGB", (width, height), bytes(raw))

work, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
pairs = [(read_xwd("%s/zarvik%d.xwd" % (work, i)), read_xwd("%s/xterm%d.xwd" % (work, i)))
         for i in range(1, count + 1)]
w = max(a.width for a, _ in pairs) + max(b.width for _, b in pairs) + 30
h = sum(max(a.height, b.height) + 28 for a, b in pairs) + 10
sheet = Image.new("RGB", (w, h), (40, 40, 40))
draw = ImageDraw.Draw(sheet)
y = 10
for i, (a, b) in enumerate(pairs, 1):
    draw.text((10, y), "screen %d: ZARVIK (left), xterm (right)" % i, fill=(255, 255, 255))
    y += 18
    sheet.paste(a, (10, y))
    sheet.paste(b, (20 + a.width, y))
    y += max(a.height, b.height) + 10
sheet.save(out)
print("wrote", out)
PY
