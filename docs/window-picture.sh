#!/usr/bin/env bash
# Makes docs/window.png: a short session in the real window under a private Xvfb, the
# picture taken by the shell's own screenshot hook when graphics end.
# usage: docs/window-picture.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarvik=$(realpath "${1:-$here/../build}")/zarvik
source "$here/../tests/scripts/xvfb.bash"
xvfb_start
mkdir -p "$work/kitab" "$work/git"
printf 'namaste\n' >"$work/salam.txt"
zarvik_start "$zarvik" ZARVIK_SCREENSHOT="$work/window.png"
keys x
type_text FEH
keys Return
type_text "hmara kMPyUtr"
keys Escape a
zarvik_wait && cp "$work/window.png" "$here/window.png" && echo "wrote $here/window.png"
