# Shared by the real-window tests: a private Xvfb, the shell in a window on it, and the
# cleanup that ends every process started here by its process id. Sourced, not run.
#
# After `xvfb_start`, DISPLAY names the private server and $work is an empty directory.
# `zarvik_start` runs the shell there in the background ($zarvik_pid) and waits for its
# window ($window); `zarvik_wait` gives its exit status, or fails after a time-out.

started_pids=()
work=$(mktemp -d)

# Only processes still running as this shell's jobs are ended: the id of one already waited
# for may belong to another program by now (another test's shell, on a busy machine).
xvfb_cleanup() {
  local p live
  live=" $(jobs -p | tr '\n' ' ') "
  for p in "${started_pids[@]}"; do [[ $live == *" $p "* ]] && kill "$p" 2>/dev/null; done
  for p in "${started_pids[@]}"; do [[ $live == *" $p "* ]] && wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap xvfb_cleanup EXIT

# xvfb_start [WIDTHxHEIGHT]: starts Xvfb, with a screen of that size (1600x1200), on a
# display number it picks itself (-displayfd); exits 77 (skipped) when Xvfb or xdotool is
# missing.
xvfb_start() {
  local size=${1:-1600x1200}
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "skipped: Xvfb and xdotool are needed (scripts/install-deps installs them)"
    exit 77
  fi
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  started_pids+=($!)
  local i
  for ((i = 0; i < 100; ++i)); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  if [[ ! -s $work/display ]]; then
    echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
  fi
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
}

# zarvik_start BINARY [VAR=value ...]: the shell with the sdl backend, started in $work,
# or in $zarvik_dir when that is set (which is then its drive C: as well).
zarvik_start() {
  local binary=$1 dir=${zarvik_dir:-$work}
  shift
  (cd "$dir" && exec env ZARVIK_VIDEO=sdl ZARVIK_DRIVE_C="$dir" "$@" "$binary") \
    </dev/null >"$work/out" 2>"$work/err" &
  zarvik_pid=$!
  started_pids+=($zarvik_pid)
  window=$(timeout 20 xdotool search --sync --name '^ZARVIK 1\.0$' | head -n 1)
  if [[ -z $window ]]; then
    echo "FAIL: no window titled ZARVIK 1.0"; cat "$work/err"; exit 1
  fi
  focus_window "$window"
}

# focus_window WINDOW: the input focus on WINDOW, once the server takes it. A window that
# search found may not be mapped yet, and focusing it then fails (BadMatch) and leaves the
# keys that follow to whatever had the focus: tried again for up to 10 seconds.
focus_window() {
  local i
  for ((i = 0; i < 100; ++i)); do
    xdotool windowfocus --sync "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: window $1 never took the focus"
  return 1
}

# Types keys into the focused window and gives the shell a moment to take them.
keys() { xdotool key --delay 30 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.3; }

# The exit status of the shell; a run still going after 20 seconds is a failure.
zarvik_wait() {
  local i
  for ((i = 0; i < 200; ++i)); do
    kill -0 "$zarvik_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$zarvik_pid" 2>/dev/null; then
    echo "FAIL: the shell did not end"; return 1
  fi
  local status=0
  wait "$zarvik_pid" || status=$?
  return $status
}

# "WIDTHxHEIGHT" of a PNG, read from its header.
png_size() {
  local w h
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$1")
  echo "${w}x${h}"
}

# wm_delete_sender BUILD_DIR: sets $sender to a program that asks a window to close, as a
# window manager's close button does: a WM_DELETE_WINDOW message. (xdotool's windowclose
# destroys the window under the program instead, which no desktop does on a click.) It is
# built from Xlib, which SDL's headers bring, once, into a name of its own and then moved
# into place, so that scripts running at the same time never see half of it.
wm_delete_sender() {
  sender=$1/wm_delete
  [[ -x $sender ]] && return 0
  local made=$sender.$$
  cc -x c -o "$made" - -lX11 <<'C' || { echo "FAIL: could not build the WM_DELETE sender"; exit 1; }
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
  mv -f "$made" "$sender"
}
