#!/usr/bin/env bash
# Closing the window in the middle of writing a file: the close reads as Escape again
# and again, so LIKHO saves what was typed and the run ends with status 0.
#
# The close is what a window manager's close button does: a WM_DELETE_WINDOW message.
# (xdotool's windowclose destroys the window under the program instead, which no desktop
# does on a click.) The small sender is built here from Xlib, which SDL's headers bring.
set -uo pipefail
zarvik=$(realpath "$1")
build=$(realpath "$3")
source "$(dirname "$0")/xvfb.bash"
xvfb_start

sender=$build/wm_delete
if [[ ! -x $sender ]]; then
  cc -x c -o "$sender" - -lX11 <<'C' || { echo "FAIL: could not build the WM_DELETE sender"; exit 1; }
#include <X11/Xlib.h>
#include <stdlib.h>
/* wm_delete WINDOW: asks the window to close, as a window manager's close button does. */
int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d || argc != 2) return 1;
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = strtoul(argv[1], NULL, 0);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XCloseDisplay(d);
  return 0;
}
C
fi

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
