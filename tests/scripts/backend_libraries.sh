#!/usr/bin/env bash
# The window's library, SDL2 (and the fifty it brings, libX11 among them), is loaded when the
# window opens, not with the program: a headless run goes on with it broken, and a run that
# asks for the window says which library could not be loaded.
set -uo pipefail
zarvik=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib"
: >"$work/lib/libSDL2-2.0.so.0"  # found first, and no library at all

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }

needed=$(readelf -d "$zarvik" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
check '[[ $needed != *SDL* && $needed != *X11* ]]' "the program links the window's libraries: $needed"

(cd "$work" && printf 'xSAF\r\033x' | LD_LIBRARY_PATH="$work/lib" ZARVIK_VIDEO=headless \
  ZARVIK_DRIVE_C="$work" ZARVIK_SCREENSHOT="$work/shot.png" "$zarvik" >/dev/null 2>"$work/err")
status=$?
check '[[ $status -eq 0 && -f $work/shot.png ]]' \
  "a headless run with SDL2 broken: status $status, stderr: $(cat "$work/err")"

(cd "$work" && printf 'x\033x' | LD_LIBRARY_PATH="$work/lib" ZARVIK_VIDEO=sdl DISPLAY=:0 \
  ZARVIK_DRIVE_C="$work" "$zarvik" >/dev/null 2>"$work/err")
status=$?
check 'grep -q "no window can open (libSDL2-2.0.so.0 could not be loaded" "$work/err"' \
  "no message naming the library: $(cat "$work/err")"
check '[[ $status -eq 255 ]]' "the window asked for and not there: status $status, not 255"

[[ $failed -eq 0 ]] && echo "ok: SDL2 is loaded only for the window, and its absence is named"
exit $failed
