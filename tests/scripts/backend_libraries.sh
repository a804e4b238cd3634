#!/usr/bin/env bash
# Each backend's libraries are loaded when it starts, not with the program: the window's
# SDL2 (and the fifty it brings, libX11 among them), the terminal's chafa, termkey and
# terminfo; and the command terminal's libvterm and the font's HarfBuzz and FreeType wait for
# the first command. Shown by what each run has mapped once its screen is there, and by runs
# with one of them broken: a headless run goes on, a run that asks for that backend says
# which library could not be loaded, and a command still prints without its terminal or font.
set -uo pipefail
zarvik=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib"
# Found first, and no library at all.
for broken in libSDL2-2.0.so.0 libchafa.so.0 libtermkey.so.1 libtinfo.so.6 libvterm.so.0 \
  libharfbuzz.so.0; do
  : >"$work/lib/$broken"
done

failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }
# mapped BACKEND [VAR=value ...]: the libraries its run maps, one line; its stderr in $work/err.
mapped() {
  local backend=$1
  shift
  (cd "$work" && ZARVIK_DRIVE_C="$work" TERM=xterm-256color \
    python3 "$here/mapped_libraries.py" "$backend" "$zarvik" "$work/err" "$@") | tr '\n' ' '
}
window_libs='libSDL2|libX11'
terminal_libs='libchafa|libtermkey|libtinfo'
command_libs='libvterm|libharfbuzz|libfreetype'

needed=$(readelf -d "$zarvik" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
check '! grep -qE "$window_libs|$terminal_libs|$command_libs" <<<"$needed"' \
  "the program links libraries it loads later: $needed"

libs=$(mapped headless)
check '[[ $libs == *libc.so* ]] && ! grep -qE "$window_libs|$terminal_libs|$command_libs" <<<"$libs"' \
  "headless maps another part's libraries: $libs"
libs=$(mapped terminal)
check 'grep -q libchafa <<<"$libs" && grep -q libtermkey <<<"$libs" && grep -q libtinfo <<<"$libs" &&
  ! grep -qE "$window_libs|$command_libs" <<<"$libs"' "the terminal maps the wrong libraries: $libs"

(cd "$work" && printf 'xSAF\r\033x' | LD_LIBRARY_PATH="$work/lib" ZARVIK_VIDEO=headless \
  ZARVIK_DRIVE_C="$work" ZARVIK_SCREENSHOT="$work/shot.png" "$zarvik" >/dev/null 2>"$work/err")
status=$?
check '[[ $status -eq 0 && -f $work/shot.png ]]' \
  "a headless run with every backend's library broken: status $status, stderr: $(cat "$work/err")"

(cd "$work" && printf 'x\033x' | LD_LIBRARY_PATH="$work/lib" ZARVIK_VIDEO=sdl DISPLAY=:0 \
  ZARVIK_DRIVE_C="$work" "$zarvik" >/dev/null 2>"$work/err")
status=$?
check 'grep -q "no window can open (libSDL2-2.0.so.0 could not be loaded" "$work/err"' \
  "no message naming the library: $(cat "$work/err")"
check '[[ $status -eq 255 ]]' "the window asked for and not there: status $status, not 255"

# Each of the terminal's libraries broken alone, the others found as usual.
for broken in libchafa.so.0 libtermkey.so.1 libtinfo.so.6; do
  mkdir -p "$work/only-$broken"
  cp "$work/lib/$broken" "$work/only-$broken/"
  mapped terminal LD_LIBRARY_PATH="$work/only-$broken" >/dev/null
  check 'grep -q "no terminal to draw in ($broken could not be loaded" "$work/err"' \
    "no message naming $broken: $(cat "$work/err")"
done

# A command printing Devanagari, with its terminal's or its font's library broken: it still
# prints (plainly, or in the shell's glyphs), and the library is named.
hindi=$'\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80'
for broken in libvterm.so.0 libharfbuzz.so.0; do
  mkdir -p "$work/only-$broken"
  cp "$work/lib/$broken" "$work/only-$broken/"
  rm -f "$work/shot.png"
  (cd "$work" && printf 'xecho %s\r\033x' "$hindi" | LD_LIBRARY_PATH="$work/only-$broken" \
    ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$work" ZARVIK_SCREENSHOT="$work/shot.png" \
    "$zarvik" >/dev/null 2>"$work/err")
  status=$?
  check '[[ $status -eq 0 && -f $work/shot.png ]] && grep -q "^zarvik: $broken could not be loaded" "$work/err"' \
    "a command with $broken broken: status $status, stderr: $(cat "$work/err")"
done

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  mine=$work
  source "$here/xvfb.bash"  # its own $work, removed by its cleanup
  trap 'xvfb_cleanup; rm -rf "$mine"' EXIT
  xvfb_start
  libs=$(mapped sdl)
  check 'grep -q libSDL2 <<<"$libs" && ! grep -qE "$terminal_libs|$command_libs" <<<"$libs"' \
    "the window maps the wrong libraries: $libs"
else
  echo "note: the window's libraries not looked at (no Xvfb or xdotool)"
fi

[[ $failed -eq 0 ]] && echo "ok: each backend's libraries are loaded only for it, and a missing one is named"
exit $failed
