#!/usr/bin/env bash
# glyphc as a command: a bad source gets file:line: reason, status 1, and no output file.
set -euo pipefail
build=$3
glyphc=$build/tools/glyphc/glyphc
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf 'glyph k ka\n  40,60 40,280\n' >"$dir/good.txt"
"$glyphc" "$dir/good.txt" "$dir/good.dat"
[[ $(wc -c <"$dir/good.dat") -eq 14 ]] || { echo "good source: wrong size"; exit 1; }

printf 'glyph k ka\n  40,60 40,280\nglyph cr x\n' >"$dir/bad.txt"
cp "$dir/good.dat" "$dir/out.dat"
if "$glyphc" "$dir/bad.txt" "$dir/out.dat" 2>"$dir/err"; then
  echo "a bad source was accepted"; exit 1
fi
grep -q "^$dir/bad.txt:3: key code 13" "$dir/err" || { echo "unexpected message:"; cat "$dir/err"; exit 1; }
cmp -s "$dir/good.dat" "$dir/out.dat" || { echo "a refused compile changed its output"; exit 1; }
echo ok
