#!/usr/bin/env bash
# The window's first size: the largest whole or half scale of 640x480 that fits the display
# (1.5 on a 1366x768 laptop screen, 1 on a smaller one, never less), or ZARVIK_SCALE's; and
# a stop while the window waits for a key (at the start screen, in text mode, and at the
# prompt) ends the run through its shutdown with the signal's status.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }
size() { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'; }

# screen size, ZARVIK_SCALE (or empty), the window's size
cases=(
  "1366x768 '' 960x720"
  "1920x1080 '' 1280x960"
  "1024x600 '' 640x480"
  "800x480 '' 640x480"
  "1366x768 2 1280x960"
  "2560x1600 '' 1920x1440"
  "1920x1080 1.5 960x720"
  "2880x2160 '' 2880x2160"
  "1920x1080 bad 1280x960"
)
run_case() {  # screen scale expected: a fresh Xvfb of that screen, ended after the case
  local screen=$1 scale=$2 expected=$3 settings=() got status=0
  rm -f "$work/display"
  xvfb_start "$screen"
  local server=${started_pids[-1]}
  [[ -n $scale ]] && settings=(ZARVIK_SCALE="$scale")
  zarvik_start "$zarvik" "${settings[@]}"
  got=$(size)
  kill -TERM "$zarvik_pid"
  zarvik_wait || status=$?
  kill "$server"
  wait "$server" 2>/dev/null
  check '[[ $got == "$expected" ]]' "on $screen with ZARVIK_SCALE=$scale the window is $got, not $expected"
  check '[[ $status -eq 143 ]]' "SIGTERM at the start screen: status $status; $(cat "$work/err")"
  if [[ $scale == bad ]]; then
    check 'grep -q "ZARVIK_SCALE=bad is not a scale" "$work/err"' "ZARVIK_SCALE=bad was not named"
  fi
}
for c in "${cases[@]}"; do
  eval "run_case $c"
done

# A stop at the prompt, in graphics, with a screenshot to show the run got to its end.
rm -f "$work/display"
xvfb_start
zarvik_start "$zarvik" ZARVIK_SCREENSHOT="$work/shot.png"
keys x
kill -TERM "$zarvik_pid"
status=0
zarvik_wait || status=$?
check '[[ $status -eq 143 ]]' "SIGTERM at the prompt: exit status $status; $(cat "$work/err")"
check '[[ -s $work/shot.png ]]' "SIGTERM at the prompt: the run did not reach closegraph"

[[ $failed -eq 0 ]] && echo "ok: the window fits the display at a whole or half scale, and a stop ends a wait"
exit $failed
