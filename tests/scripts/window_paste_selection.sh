#!/usr/bin/env bash
# Pasting what was selected in the window itself (the middle button, and Ctrl+Shift+C then
# Ctrl+Shift+V): SDL owns that selection and answers for it while the paste waits, so the
# shell neither dies of the answer nor loses LIKHO's text. A large clipboard comes in pieces
# (INCR): 1 MiB arrives whole (NULs here, each left out and counted, so that no key is
# typed), more is refused with the bell, and either way the owner sees the transfer to its
# end and goes on serving.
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
type_text "KMLa"
keys Return
# The whole window selected with the mouse is the primary selection, the window's own.
xdotool mousemove --window "$window" 2 2 mousedown 1 mousemove --window "$window" 640 480 \
  mousemove --window "$window" 1270 950 mouseup 1
sleep 0.3
xdotool mousemove --window "$window" 640 800 click 2
sleep 0.5
check 'kill -0 $zarvik_pid 2>/dev/null' "the middle button's paste of the window's own selection ended the shell: $(cat "$work/err")"
keys ctrl+shift+c
keys ctrl+shift+v

# 1 MiB in pieces: every byte arrives.
head -c 1048576 /dev/zero | xclip -selection clipboard -t UTF8_STRING -quiet >"$work/xclip1" 2>&1 &
started_pids+=($!)
sleep 0.5
keys ctrl+shift+v
sleep 1
# More than 1 MiB: refused, and the owner is still there afterwards.
head -c 2200000 /dev/zero | xclip -selection clipboard -t UTF8_STRING -quiet >"$work/xclip2" 2>&1 &
owner=$!
started_pids+=($owner)
sleep 0.5
keys ctrl+shift+v
sleep 1
check 'kill -0 $owner 2>/dev/null' "the owner of a large clipboard died: $(cat "$work/xclip2")"
check 'grep -q "request number 2" "$work/xclip2"' "the large transfer did not reach its end: $(cat "$work/xclip2")"
keys Escape Escape x
status=0
zarvik_wait || status=$?
check '[[ $status -eq 0 ]]' "exit status $status; stderr: $(cat "$work/err")"
check '[[ $(grep -o KMLa "$work/note" 2>/dev/null | wc -l) -ge 3 ]]' \
  "the pastes of the window's own text did not arrive: $(od -An -c "$work/note" 2>&1 | head -5)"
check 'grep -q "1048576 pasted characters with no key left out" "$work/err"' \
  "1 MiB in pieces did not arrive whole: $(cat "$work/err")"
check 'grep -q "a paste of more than 1 MiB is left out" "$work/err"' \
  "a paste over 1 MiB was not refused: $(cat "$work/err")"
[[ $failed -eq 0 ]] && echo "ok: the window's own selection and large clipboards paste"
exit $failed
