#!/usr/bin/env bash
# Ending a long display in the window: Ctrl+Break breaks off ZHAP and the prompt comes
# back; closing the window during ZHAP ends the run with status 0; SIGINT while the window
# waits for a key ends it with status 130. The file shown would take far longer to draw
# than any wait here.
set -uo pipefail
zarvik=$(realpath "$1")
build=$(realpath "$3")
source "$(dirname "$0")/xvfb.bash"
xvfb_start
wm_delete_sender "$build"

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }
appears() {  # appears FILE: true once FILE exists, false after 15 seconds
  local i
  for ((i = 0; i < 150; ++i)); do [[ -e $1 ]] && return 0; sleep 0.1; done
  return 1
}

yes kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk |
  head -c 64000000 >"$work/big.txt"

zarvik_start "$zarvik" ZARVIK_SCREENSHOT="$work/shot.png"
keys x
type_text "ZHAP big.txt"
keys Return
keys ctrl+Pause
type_text "echo after > after.txt"
keys Return
check 'appears "$work/after.txt"' "Ctrl+Break did not bring the prompt back from ZHAP"
type_text "ZHAP big.txt"
keys Return
"$sender" "$window"
status=0
zarvik_wait || status=$?
check '[[ $status -eq 0 ]]' "closing the window during ZHAP: exit status $status; $(cat "$work/err")"
check '[[ -f $work/shot.png ]]' "closing the window during ZHAP: the run did not reach closegraph"

zarvik_start "$zarvik"
keys x
kill -INT "$zarvik_pid"
status=0
zarvik_wait || status=$?
check '[[ $status -eq 130 ]]' "SIGINT at the prompt: exit status $status; $(cat "$work/err")"

[[ $failed -eq 0 ]] && echo "ok: Ctrl+Break, the window's close and SIGINT each ended what ran"
exit $failed
