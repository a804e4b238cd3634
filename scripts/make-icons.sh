#!/usr/bin/env bash
# Makes the program's icons, data/icons/zarvik-N.png, from a headless screenshot: the glyph
# of Z (za, the first letter of the name) as the shell draws it in yellow, cut out with a
# black margin to a square of 16 pixels (24 for the 24-pixel icon) and enlarged by whole
# pixels, so every size shows the shell's own strokes. Run it again after a glyph change.
# usage: scripts/make-icons.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps" --icons  # netpbm
zarvik=$(realpath "${1:-$here/build}")/zarvik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Colour 14, a clear screen, then Z right after the prompt C:\\> (5 characters of 11 pixels).
cd "$work"
printf 'xRNGBDL 14\rSAF\rZ\033' |
  ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$work" ZARVIK_SCREENSHOT="$work/screen.png" \
    "$zarvik" >/dev/null
pngtopam "$work/screen.png" | pamcut -left 55 -width 22 | pnmcrop -black >"$work/glyph.ppm"

for size in 16 24 32 48 64 128 256; do
  factor=$((size / 16))
  [[ $size -eq 24 ]] && factor=1
  square=$((size / factor))
  pnmpad -black -width "$square" -height "$square" -halign 0.5 -valign 0.5 "$work/glyph.ppm" |
    pamenlarge "$factor" | pnmtopng -compression 9 >"$here/data/icons/zarvik-$size.png"
done
echo "wrote $here/data/icons/zarvik-{16,24,32,48,64,128,256}.png"
