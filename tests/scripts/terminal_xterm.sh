#!/usr/bin/env bash
# The terminal backend in xterm as a VT340 (sixel graphics) under Xvfb: keys typed into
# xterm with xdotool, its window captured with xwd, and the picture in it compared with the
# headless screenshot of the same keys. The picture is found by the box of its lit pixels
# (everything around it is black), its whole-number scale from the boxes' widths; then
# every pixel of the screen must show its palette colour at every terminal pixel it covers,
# up to sixel's 1 % steps of colour.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
for tool in xterm xwd python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is needed (scripts/install-deps)"; exit 77; }
done
xvfb_start

drive=$work/drive
mkdir -p "$drive"
keys=abc
(cd "$drive" && printf 'x%s' "$keys" | ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$drive" \
  ZARVIK_SCREENSHOT="$work/headless.png" "$zarvik" >/dev/null 2>&1)
[[ -s $work/headless.png ]] || { echo "FAIL: no headless screenshot"; exit 1; }

xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -bg black -fg white -geometry 120x46 -title zarvik-in-xterm \
  -e sh -c "cd '$drive' && exec env ZARVIK_VIDEO=terminal ZARVIK_TERMINAL=sixel TERM=xterm \
  ZARVIK_DRIVE_C='$drive' '$zarvik' 2>'$work/err'" 2>"$work/xterm.log" &
started_pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^zarvik-in-xterm$' | head -n 1)
[[ -n $window ]] || { echo "FAIL: no xterm window"; cat "$work/xterm.log"; exit 1; }
sleep 1
xdotool windowfocus --sync "$window"
xdotool type --delay 50 x
sleep 0.5
xdotool type --delay 50 "$keys"
sleep 1
xwd -id "$window" -silent >"$work/xterm.xwd" || { echo "FAIL: xwd"; exit 1; }

python3 - "$work/headless.png" "$work/xterm.xwd" <<'PY'
import struct, sys, zlib

PALETTE = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]

def read_png(path):  # 8-bit palette PNG: rows of colour indices
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR": width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT": idat += body
        pos += size + 12
    raw, rows, prev = zlib.decompress(idat), [], bytearray(width)
    for y in range(height):
        f, row = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a, b, c = (row[x - 1] if x else 0), prev[x], (prev[x - 1] if x else 0)
            if f == 1: row[x] = (row[x] + a) & 255
            elif f == 2: row[x] = (row[x] + b) & 255
            elif f == 3: row[x] = (row[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    return width, height, rows

def read_xwd(path):  # a 24/32-bit TrueColor window dump: rows of (r, g, b)
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header, width, height, order, bpp, line = h[0], h[4], h[5], h[7], h[11], h[12]
    masks, ncolours = h[14:17], h[19]
    assert bpp == 32, f"{bpp} bits a pixel"
    start = header + ncolours * 12
    fmt = "<I" if order == 0 else ">I"
    def channel(v, m):
        shift = (m & -m).bit_length() - 1
        return (v & m) >> shift
    rows = []
    for y in range(height):
        row = data[start + y * line:start + y * line + width * 4]
        rows.append([tuple(channel(v, m) for m in masks)
                     for (v,) in struct.iter_unpack(fmt, row)])
    return width, height, rows

def box(width, height, lit):
    xs, ys = [], []
    for y in range(height):
        for x in range(width):
            if lit(x, y): xs.append(x); ys.append(y)
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1

pw, ph, picture = read_png(sys.argv[1])
tw, th, shown = read_xwd(sys.argv[2])
px0, py0, px1, py1 = box(pw, ph, lambda x, y: picture[y][x] != 0)
tx0, ty0, tx1, ty1 = box(tw, th, lambda x, y: max(shown[y][x]) > 8)
scale = round((tx1 - tx0) / (px1 - px0))
if scale < 1 or (tx1 - tx0) != scale * (px1 - px0) or (ty1 - ty0) != scale * (py1 - py0):
    sys.exit(f"FAIL: the lit box {tx1 - tx0}x{ty1 - ty0} is no whole multiple of "
             f"{px1 - px0}x{py1 - py0}")
ox, oy = tx0 - px0 * scale, ty0 - py0 * scale
if ox < 0 or oy < 0 or ox + pw * scale > tw or oy + ph * scale > th:
    sys.exit("FAIL: the picture is not wholly in the window")
wrong = 0
for y in range(ph * scale):
    for x in range(pw * scale):
        want = PALETTE[picture[y // scale][x // scale]]
        got = shown[oy + y][ox + x]
        if any(abs(g - w) > 3 for g, w in zip(got, want)): wrong += 1
if wrong:
    sys.exit(f"FAIL: {wrong} of {pw * ph * scale * scale} terminal pixels differ")
print(f"PASS: {pw}x{ph} at scale {scale}, at ({ox}, {oy}) in the window, every pixel")
PY
