#!/usr/bin/env bash
# Makes the program's icons: data/icons/zarvik.svg, the glyph of Z (za, the first letter of
# the name) drawn from its strokes in the glyph file by glyphsheet --svg, and the PNG sizes
# data/icons/zarvik-N.png on a transparent ground: 16 and 24 drawn for their size by
# glyphsheet --png, the others rendered from the SVG by librsvg. Run it again
# after a glyph change (a test compares the SVG with the glyph file).
# usage: scripts/make-icons.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps" --icons  # librsvg2-bin
build=$(realpath "${1:-$here/build}")
cmake --build "$build" --target glyphsheet >/dev/null
icons=$here/data/icons
"$build/tools/glyphsheet/glyphsheet" --svg Z "$here/data/data.dat" "$icons/zarvik.svg"
# The small sizes are drawn for their size on the pixel grid (scaled down, the strokes blur
# into grey); the others are the SVG rendered.
for size in 16 24; do
  "$build/tools/glyphsheet/glyphsheet" --png "$size" Z "$here/data/data.dat" "$icons/zarvik-$size.png"
done
for size in 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$icons/zarvik.svg" >"$icons/zarvik-$size.png"
done
echo "wrote $icons/zarvik.svg and zarvik-{16,24,32,48,64,128,256}.png"
