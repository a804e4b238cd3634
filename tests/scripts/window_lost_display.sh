#!/usr/bin/env bash
# The X server going away under the window (a killed server, a dropped SSH -X link): while
# LIKHO holds a line, and while ZHAP draws. Each time the run ends through its stop path with
# status 129, as after a hangup: LIKHO saves what was typed and the screenshot is written.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }
yes kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk | head -c 30000000 >"$work/big.txt"

# lose_display WHAT KEYS...: types the keys, kills the X server, and checks how the run ended.
lose_display() {
  local what=$1
  shift
  rm -f "$work/shot.png" "$work/display"  # a fresh server, which writes its number anew
  xvfb_start
  local server=${started_pids[-1]}
  zarvik_start "$zarvik" ZARVIK_SCREENSHOT="$work/shot.png"
  keys x
  "$@"
  kill "$server"
  local status=0
  zarvik_wait || status=$?
  check '[[ $status -eq 129 ]]' "$what: exit status $status; stderr: $(cat "$work/err")"
  check '[[ -f $work/shot.png ]]' "$what: no screenshot, the run did not reach closegraph"
  check 'grep -q "connection to the display was lost" "$work/err"' "$what: no word on stderr"
  check '! grep -q "X connection" "$work/err"' "$what: Xlib ended the process: $(cat "$work/err")"
}

writing() {
  type_text "LIKHO note"
  keys Return
  type_text kml
  keys Return
  type_text abc
}
lose_display "LIKHO" writing
check '[[ $(od -An -c "$work/note" 2>/dev/null | tr -d " \n") == "kml\r\nabc" ]]' \
  "LIKHO: the line typed before the loss is not saved: $(od -An -c "$work/note" 2>&1)"

showing() {
  type_text "ZHAP big.txt"
  keys Return
  sleep 0.5
}
lose_display "ZHAP" showing

[[ $failed -eq 0 ]] && echo "ok: a lost display ended the run through its stop path"
exit $failed
