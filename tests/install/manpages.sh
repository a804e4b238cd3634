#!/usr/bin/env bash
# Each manual page renders without a warning of man or groff, without a doubled backslash
# and without losing a letter of its Devanagari or a sign on it (groff drops the vowel signs
# that sit above or below a letter, and a nukta written apart from its letter), and the shell's page names every setting the program reads and every
# built-in command, so it keeps up with both.
# usage: manpages.sh SOURCE_DIR PAGE...
set -euo pipefail
src=$1
shift
status=0
for page in "$@"; do
  # --warnings=w: every warning groff has, as groff -ww gives them
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    echo "FAIL: $page:"$'\n'"$warnings"
    status=1
  fi
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
  # scdoc wants a backslash written twice; written four times it shows twice (C:\\>).
  if doubled=$(grep -F '\\' <<<"$rendered"); then
    echo "FAIL: $page shows a doubled backslash:"$'\n'"$doubled"
    status=1
  fi
  # Each letter with the signs on it, whole: groff drops a sign it cannot join to its letter
  # (the nukta written as a letter and U+093C), so क़ must be the one character U+0958.
  marks='\x{0900}-\x{0903}\x{093A}-\x{094F}\x{0951}-\x{0957}\x{0962}\x{0963}'
  for letter in $(LC_ALL=C.UTF-8 grep -oP "[\x{0900}-\x{097F}][$marks]*" "$page" | sort -u); do
    grep -qF -- "$letter" <<<"$rendered" || { echo "FAIL: $page loses $letter"; status=1; }
  done
  [[ $(basename "$page") == zarvik.1 ]] || continue
  # The page's source, where no name is broken across lines.
  text=$(<"$page")
  # Settings: the environment variables the sources ask for by name; commands: the names
  # in the dispatch table.
  names=$(grep -rhoE '"(ZARVIK_[A-Z_]+|COMSPEC)"' "$src/platform" "$src/shell" | tr -d '"' | sort -u)
  names+=$'\n'$(grep -hoE '\{"[A-Za-z]+",' "$src/commands/execommand.cpp" | tr -d '{",' | sort -u)
  for name in $names; do
    grep -qF -- "$name" <<<"$text" || { echo "FAIL: $page does not mention $name"; status=1; }
  done
done
exit $status
