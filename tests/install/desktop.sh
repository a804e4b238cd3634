#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without a word, hints included.
# usage: desktop.sh SOURCE_DIR
set -euo pipefail
src=$1
entry=$src/data/zarvik.desktop
out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; exit 1; }
[[ -z $out ]] || { echo "$out"; exit 1; }
echo "desktop entry valid"
