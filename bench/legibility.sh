#!/usr/bin/env bash
# The legibility benchmark: the words of bench/legibility-words.txt typed into the shell and
# drawn with Noto Sans Devanagari at the same height, both read by tesseract -l hin over a
# grid of settings; prints CER, word accuracy and the letters most often misread.
# usage: bench/legibility.sh [BUILD_DIR] [--glyphs FILE] [--keep DIR] [--jobs N]
#          [--lines FILE] [--zhap] [--composition seed|joined]
#        bench/legibility.sh [BUILD_DIR] --compare OUT.png   every letter, shell beside font
# Its packages: scripts/install-deps --bench. Debian's own python3 (with python3-pil and
# libraqm0), not another one found first on PATH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
if [[ $# -gt 0 && "$1" != -* ]]; then build=$1; shift; fi
for tool in zarvik zarvik-text tools/glyphc/glyphc; do
  [[ -x "$build/$tool" ]] || { echo "legibility: $build/$tool is missing: make build" >&2; exit 1; }
done
exec /usr/bin/python3 "$here/legibility.py" "$(realpath "$build")" "$@"
