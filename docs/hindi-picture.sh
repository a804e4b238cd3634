#!/usr/bin/env bash
# Makes docs/hindi.png: Hindi from outside the shell in a headless session. A folder named in
# UTF-8 Devanagari, entered by typing its name in keys; ZHAP of a UTF-8 file in it; and `ls`
# of Devanagari file names through the command processor.
# usage: docs/hindi-picture.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarvik=$(realpath "${1:-$here/../build}")/zarvik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/कहानी"
printf 'मेरा नाम कमल है। मैं दिल्ली में रहता हूँ।\nकल मैं कॉलेज गया।\n' >"$work/कहानी/कमल.txt"
printf 'x' >"$work/कहानी/किताब.txt"
printf 'x' >"$work/कहानी/घर.txt"
# BDLFEH KHaNI, ZHAP KML.txt, ls
printf 'xBDLFEH KHaNI\rZHAP KML.txt\rls\r\033' |
  (cd "$work" && ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$work" ZARVIK_SCREENSHOT="$work/hindi.png" \
    "$zarvik" >/dev/null)
cp "$work/hindi.png" "$here/hindi.png"
echo "wrote $here/hindi.png"
