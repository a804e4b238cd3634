#!/usr/bin/env bash
# Closing the window in the middle of writing a file: the close reads as Escape again
# and again, so LIKHO saves what was typed and the run ends with status 0.
set -uo pipefail
zarvik=$(realpath "$1")
build=$(realpath "$3")
source "$(dirname "$0")/xvfb.bash"
xvfb_start

wm_delete_sender "$build"

zarvik_start "$zarvik" ZARVIK_SCREENSHOT="$work/shot.png"
keys x
type_text "LIKHO note"
keys Return
type_text kml
keys Return
type_text abc
"$sender" "$window"
status=0
zarvik_wait || status=$?

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }
check '[[ $status -eq 0 ]]' "exit status $status; stderr: $(cat "$work/err")"
check '[[ -f $work/shot.png ]]' "no screenshot: the run did not reach closegraph"
check '[[ $(od -An -c "$work/note" 2>/dev/null | tr -d " \n") == "kml\r\nabc" ]]' \
  "the file typed before the close is not saved as typed: $(od -An -c "$work/note" 2>&1)"
[[ $failed -eq 0 ]] && echo "ok: closing the window saved the file and ended the run"
exit $failed
