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
python3 - "$work/xterm.xwd" "$here/terminal.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header, width, height, order, line, masks, ncolours = h[0], h[4], h[5], h[7], h[12], h[14:17], h[19]
start, fmt = header + ncolours * 12, "<I" if order == 0 else ">I"
shifts = [(m & -m).bit_length() - 1 for m in masks]
raw = bytearray()
for y in range(height):
    raw.append(0)
    for (v,) in struct.iter_unpack(fmt, data[start + y * line:start + y * line + width * 4]):
        raw += bytes(((v & m) >> s) & 255 for m, s in zip(masks, shifts))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
PY
echo "wrote $here/terminal.png"
