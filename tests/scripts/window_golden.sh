#!/usr/bin/env bash
# The golden sessions of tests/golden/sessions.txt typed with xdotool into a real window
# under Xvfb, on VGA and on EGA: each must end with status 0 and leave the very picture,
# pixel for pixel, that the headless run keeps in tests/golden/<session>_<adapter>.png.
#
# A step marked `run` ends in an Enter that starts a command on the command processor.
# Keys typed while that command runs are the command's, not the shell's, so the typist
# waits for it: the command processor is /bin/sh behind a line in a log, which says the
# command started, and the command has ended once the shell has no child any more.
set -uo pipefail
zarvik=$(realpath "$1")
source_dir=$(realpath "$2")
build=$(realpath "$3")
sessions=$source_dir/tests/golden/sessions.txt
source "$(dirname "$0")/xvfb.bash"
xvfb_start

# The drive and the sessions, read once. Each step is "keys TEXT" or "run TEXT", TEXT with
# its escapes as written; a session's steps are one string, a line per step.
dirs=() files=() names=() steps=()
while IFS= read -r line; do
  [[ -z $line || $line == '#'* ]] && continue
  word=${line%% *} rest=${line#* }
  case $word in
    dir) dirs+=("$rest") ;;
    file) files+=("$rest") ;;
    session) names+=("$rest") steps+=("") ;;
    keys | run) steps[${#steps[@]} - 1]+="$word $rest"$'\n' ;;
    *) echo "FAIL: $sessions: cannot read: $line"; exit 1 ;;
  esac
done <"$sessions"

make_drive() {
  local d f
  rm -rf "$1" && mkdir -p "$1"
  for d in "${dirs[@]}"; do mkdir -p "$1/$d"; done
  for f in "${files[@]}"; do printf '%b' "${f#* }" >>"$1/${f%% *}"; done
}

# Types TEXT with its escapes: \r, \b and \x1b as the keys Return, BackSpace and Escape,
# the rest as text.
type_keys() {
  local t=$1 run
  while [[ -n $t ]]; do
    case $t in
      '\r'*) xdotool key Return; t=${t:2} ;;
      '\b'*) xdotool key BackSpace; t=${t:2} ;;
      '\x1b'*) xdotool key Escape; t=${t:4} ;;
      '\\'*) xdotool type -- '\'; t=${t:2} ;;
      '\'*) echo "FAIL: no key is known for ${t:0:4}"; return 1 ;;
      *) run=${t%%\\*}; xdotool type --delay 20 -- "$run"; t=${t:${#run}} ;;
    esac
  done
}

started() { [[ -f $work/started ]] && wc -l <"$work/started" || echo 0; }

# True while a process has the shell as its parent (read from /proc: no procps needed).
has_child() {
  local f s fields
  for f in /proc/[0-9]*/stat; do
    read -r s 2>/dev/null <"$f" || continue
    read -ra fields <<<"${s##*) }"
    [[ ${fields[1]} == "$zarvik_pid" ]] && return 0
  done
  return 1
}

# Waits for the command a `run` step started: first its line in the log, then the end of
# every child of the shell. Fails after 20 seconds.
wait_command() {
  local before=$1 i
  for ((i = 0; i < 200; ++i)); do
    (($(started) > before)) && ! has_child && return 0
    sleep 0.1
  done
  echo "no command started and ended after the step"
  return 1
}

# Compares two palette PNGs pixel for pixel (and their palettes); prints where they
# differ (picture_files.py reads them).
png_compare() {
  PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")" python3 - "$1" "$2" <<'PY'
import sys
from picture_files import read_png as read

(w1, h1, p1, a), (w2, h2, p2, b) = read(sys.argv[1]), read(sys.argv[2])
if (w1, h1) != (w2, h2): sys.exit(f"size {w1}x{h1} against {w2}x{h2}")
at = [(x, y) for y in range(h1) if a[y] != b[y] for x in range(w1) if a[y][x] != b[y][x]]
if at:
    xs, ys = [x for x, _ in at], [y for _, y in at]
    sys.exit(f"{len(at)} pixels differ, within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}")
if p1 != p2: sys.exit("the palettes differ")
PY
}

printf '#!/bin/sh\necho >>"%s/started"\nexec /bin/sh "$@"\n' "$work" >"$work/comspec"
chmod 755 "$work/comspec"
failed=0
for ((n = 0; n < ${#names[@]}; ++n)); do
  for adapter in vga ega; do
    name=${names[n]}_$adapter
    golden=$source_dir/tests/golden/$name.png
    zarvik_dir=$work/drive
    make_drive "$zarvik_dir"
    rm -f "$work/shot.png" "$work/started"
    zarvik_start "$zarvik" ZARVIK_ADAPTER="$adapter" ZARVIK_SCREENSHOT="$work/shot.png" \
      COMSPEC="$work/comspec" LC_ALL=C
    problem="" runs=0
    while read -r kind text; do
      before=$(started)
      type_keys "$text" || { problem="cannot type $text"; break; }
      if [[ $kind == run ]]; then
        runs=$((runs + 1))
        why=$(wait_command "$before") || { problem="after \"$text\": $why"; break; }
      fi
    done <<<"${steps[n]%$'\n'}"
    [[ -n $problem ]] && kill "$zarvik_pid" 2>/dev/null
    status=0
    zarvik_wait || status=$?
    if [[ -z $problem && $status -ne 0 ]]; then problem="exit status $status; $(cat "$work/err")"; fi
    if [[ -z $problem && $(started) -ne $runs ]]; then
      problem="$(started) commands started, but $runs steps are marked run"
    fi
    if [[ -z $problem ]] && ! why=$(png_compare "$golden" "$work/shot.png" 2>&1); then
      mkdir -p "$build/golden-candidates"
      cp "$work/shot.png" "$build/golden-candidates/window_$name.png"
      problem="not the golden picture: $why; the window's is in $build/golden-candidates/window_$name.png"
    fi
    if [[ -n $problem ]]; then
      echo "FAIL ($name): $problem"
      failed=1
    fi
  done
done
[[ $failed -eq 0 ]] && echo "ok: ${#names[@]} golden sessions draw the same picture in the window"
exit $failed
