# Shared by the tests of the terminal backend in real terminals under Xvfb: the picture a
# terminal window shows, read by xwd, against the headless screenshot of the same keys
# (terminal_window.py). Sourced, not run.
#
# compare_with_headless HEADLESS.png WINDOW.xwd [MARGIN]: the picture is found by the box of
# its lit pixels (everything around it is black; MARGIN pixels of the window's edge are
# left out), its whole-number scale from the boxes' widths; then every pixel of the screen
# must show its palette colour at every terminal pixel it covers, up to sixel's 1 % steps
# of colour. Anything lit outside the picture (a stale bar) breaks the box and fails.
compare_with_headless() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/terminal_window.py" exact "$@"
}

# compare_scaled_down HEADLESS.png WINDOW.xwd [LEAST]: a picture scaled down to fit must be
# wholly in the window: the box of its lit pixels the headless box made smaller in both
# directions alike (up to 2 pixels), by no more than LEAST times (0.3), off the window's edges.
compare_scaled_down() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/terminal_window.py" scaled "$@"
}

# headless_reference DRIVE KEYS: the headless screenshot of the start key, KEYS, two
# Backspaces and "KH", in $work/headless.png; the same keys type_into_terminal types.
headless_reference() {
  (cd "$1" && printf 'x%s\b\bKH' "$2" | ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$1" \
    ZARVIK_SCREENSHOT="$work/headless.png" "$zarvik" >/dev/null 2>&1)
  [[ -s $work/headless.png ]] || { echo "FAIL: no headless screenshot"; exit 1; }
}

# type_into_terminal WINDOW KEYS DELAY_MS SETTLE: the start key, KEYS, two keys rubbed out
# and two typed over them, into the focused terminal window.
type_into_terminal() {
  focus_window "$1"
  xdotool type --delay "$3" x
  sleep "$4"
  xdotool type --delay "$3" "$2"
  sleep 0.3
  xdotool key --delay "$3" BackSpace BackSpace
  xdotool type --delay "$3" KH
  sleep 1
}
