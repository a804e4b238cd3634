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

# compare_scaled_down HEADLESS.png WINDOW.xwd: a picture scaled down to fit must be wholly
# in the window: the box of its lit pixels the headless box made smaller in both directions
# alike (up to 2 pixels), off the window's edges.
compare_scaled_down() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/terminal_window.py" scaled "$@"
}
