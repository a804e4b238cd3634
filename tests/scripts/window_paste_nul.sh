#!/usr/bin/env bash
# A paste that holds a NUL byte: everything after it is pasted too (the NUL itself, a key of
# nothing, is left out and counted), in the clipboard and in the primary selection.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
command -v xclip >/dev/null || { echo "skipped: xclip is needed"; exit 77; }
xvfb_start

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }

zarvik_start "$zarvik"
keys x
type_text "LIKHO note"
keys Return
printf 'KM\0La' | xclip -selection clipboard -t UTF8_STRING -quiet >/dev/null 2>&1 &
started_pids+=($!)
sleep 0.5
keys ctrl+shift+v
keys Return
printf 'DU\0SRa' | xclip -selection primary -t UTF8_STRING -quiet >/dev/null 2>&1 &
started_pids+=($!)
sleep 0.5
xdotool mousemove --window "$window" 100 100 click 2
sleep 0.3
keys Escape Escape x
status=0
zarvik_wait || status=$?
check '[[ $status -eq 0 ]]' "exit status $status; stderr: $(cat "$work/err")"
check '[[ $(od -An -c "$work/note" 2>/dev/null | tr -d " \n") == "KMLa\r\nDUSRa" ]]' \
  "the pastes stopped at the NUL: $(od -An -c "$work/note" 2>&1)"
check '[[ $(grep -c "1 pasted character with no key left out" "$work/err") -eq 2 ]]' \
  "the NULs were not counted: $(cat "$work/err")"
[[ $failed -eq 0 ]] && echo "ok: pastes went on past a NUL"
exit $failed
