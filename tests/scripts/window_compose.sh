#!/usr/bin/env bash
# Dead keys in a real window under Xvfb: a dead circumflex followed by space types "^", as
# the X compose table says, with the shell's short table in place of the locale's.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
xvfb_start

zarvik_start "$zarvik"
keys x
type_text "echo x"
keys dead_circumflex space
type_text "y >typed.txt"
keys Return
for ((i = 0; i < 50; ++i)); do [[ -s $work/typed.txt ]] && break; sleep 0.1; done
keys Escape x
zarvik_wait
got=$(cat "$work/typed.txt" 2>/dev/null)
if [[ $got != "x^y" ]]; then
  echo "FAIL: typed 'echo x', dead circumflex, space, 'y': the command wrote [$got], not [x^y]"
  exit 1
fi
echo "ok: a dead key and space type the accent itself"
