#!/usr/bin/env bash
# Makes docs/samples.png: the keys in docs/samples.keys typed into a headless session (a
# LIKHO of the command names, the failure message, two sentences, every vowel and sign,
# every consonant with every vowel key), the picture taken when graphics end.
# usage: docs/samples-picture.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarvik=$(realpath "${1:-$here/../build}")/zarvik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../data/data.dat" "$work/"
cd "$work"
ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$work" ZARVIK_SCREENSHOT="$work/samples.png" \
  "$zarvik" <"$here/samples.keys" >/dev/null
cp "$work/samples.png" "$here/samples.png"
echo "wrote $here/samples.png"
