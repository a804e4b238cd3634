#!/usr/bin/env bash
# Full-screen programs in a real window under Xvfb, typed with xdotool: vi edits a file with
# the arrow keys, less pages through its input, draws its reverse-video prompt on the last
# row and saves its input; when each ends the shell's picture is back and the run ends
# normally.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
for tool in less vi xwd python3; do
  command -v $tool >/dev/null || { echo "skipped: $tool is needed (scripts/install-deps)"; exit 77; }
done
xvfb_start

seq -f 'line %g' 1 100 >"$work/lines.txt"
zarvik_start "$zarvik" ZARVIK_ADAPTER=vga ZARVIK_SCALE=2 ZARVIK_SCREENSHOT="$work/shot.png" \
  COMSPEC=/bin/sh
keys x

# vi: "ab", then the cursor one to the left with the arrow key, "X" inserted before it.
type_text 'vi -u NONE -i NONE out.txt'
keys Return
sleep 1
type_text 'iab'
keys Escape Left
type_text 'iX'
keys Escape
type_text ':wq'
keys Return
sleep 1

# less: to the end, where it shows its prompt in reverse video on the last row; the window
# is caught there; then its input saved to a file, and out.
type_text 'cat lines.txt | less'
keys Return
sleep 1
keys shift+g
sleep 0.5
xwd -id "$window" -silent >"$work/less.xwd" || { echo "FAIL: xwd"; exit 1; }
keys s
type_text 'saved.txt'
keys Return q
sleep 0.5
keys Escape a
status=0
zarvik_wait || status=$?

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }
check '[[ $status -eq 0 ]]' "exit status $status; stderr: $(cat "$work/err")"
check '[[ "$(cat "$work/out.txt" 2>/dev/null)" == Xab ]]' \
  "vi wrote '$(cat "$work/out.txt" 2>/dev/null)', not Xab: the keys or the arrow did not arrive"
check 'cmp -s "$work/lines.txt" "$work/saved.txt"' "less did not save its input"
# less's prompt: light grey cells (reverse video) in the window's last text row, 32 pixel
# rows at scale 2. The shell's picture afterwards: no filled cell left anywhere.
python3 - "$work/less.xwd" "$work/shot.png" <<'PY' || failed=1
import struct, sys, zlib

def read_xwd(path):  # a 24/32-bit TrueColor window dump: rows of (r, g, b)
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header, width, height, bpp, line, ncolours = h[0], h[4], h[5], h[11], h[12], h[19]
    assert bpp == 32, f"{bpp} bits a pixel"
    start = header + ncolours * 12
    rows = []
    for y in range(height):
        row = data[start + y * line:start + y * line + width * 4]
        rows.append([(row[4 * x + 2], row[4 * x + 1], row[4 * x]) for x in range(width)])
    return width, height, rows

def read_png(path):  # the shell's 8-bit palette screenshot: rows of colour numbers
    data = open(path, "rb").read()
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, rows, prev = zlib.decompress(idat), [], [0] * width
    for y in range(height):
        f, line = raw[y * (width + 1)], list(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a = line[x - 1] if x else 0
            b, c = prev[x], prev[x - 1] if x else 0
            p = a + b - c
            pred = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
            line[x] = (line[x] + [0, a, b, (a + b) // 2, pred][f]) & 255
        rows.append(line)
        prev = line
    return width, height, rows

w, h, shown = read_xwd(sys.argv[1])
grey = sum(1 for y in range(h - 32, h) for x in range(w) if shown[y][x] == (0xAA, 0xAA, 0xAA))
if grey < 200:
    sys.exit(f"FAIL: less drew no reverse-video prompt on the last row ({grey} grey pixels)")
pw, ph, picture = read_png(sys.argv[2])
for y, row in enumerate(picture):
    run = 0
    for x, c in enumerate(row):
        run = run + 1 if c == 7 else 0
        if run >= 24:
            sys.exit(f"FAIL: a filled cell is left on the shell's picture at {x},{y}")
PY
[[ $failed -eq 0 ]] && echo "ok: vi and less in the window"
exit $failed
