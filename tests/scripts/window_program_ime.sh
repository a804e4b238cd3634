#!/usr/bin/env bash
# Hindi typed through IBus with its m17n hi-itrans engine into a program run from the shell,
# in a real window under Xvfb: `cat > f` gets what the input method commits as UTF-8,
# the syllable that Enter commits before the Enter, and the file holds exactly that.
set -uo pipefail
# The input method talks over a session bus of its own, which ends with the test.
if [[ -z ${ZARVIK_IME_TEST_BUS:-} ]]; then
  command -v dbus-run-session >/dev/null ||
    { echo "skipped: dbus-run-session is needed (scripts/install-deps installs it)"; exit 77; }
  ZARVIK_IME_TEST_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2>&1 | grep -v '^dbus-daemon'
  exit "${PIPESTATUS[0]}"
fi
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
xvfb_start
command -v ibus-daemon >/dev/null ||
  { echo "skipped: ibus-daemon is needed (scripts/install-deps installs ibus)"; exit 77; }
export HOME=$work/home
mkdir -p "$HOME"
export GTK_IM_MODULE=ibus QT_IM_MODULE=ibus XMODIFIERS=@im=ibus SDL_IM_MODULE=ibus
ibus-daemon --xim --panel=disable --replace >"$work/ibus.log" 2>&1 &
started_pids+=($!)
for ((i = 0; i < 100; ++i)); do
  ibus list-engine >"$work/engines" 2>/dev/null && break
  sleep 0.1
done
grep -q 'm17n:hi:itrans' "$work/engines" 2>/dev/null ||
  { echo "skipped: IBus with hi-itrans is needed (scripts/install-deps installs ibus-m17n)"; exit 77; }
ibus_use() {
  local i
  for ((i = 0; i < 30; ++i)); do
    ibus engine "$1" 2>/dev/null
    sleep 0.1
    [[ $(ibus engine 2>/dev/null) == "$1" ]] && break
  done
  sleep 0.1
}

failed=0
fail() { echo "FAIL ($1): $2"; failed=1; }

zarvik_start "$zarvik" COMSPEC=/bin/sh
ibus_use xkb:us::eng
keys x
type_text "cat > hindi.txt"
keys Return
sleep 0.5
ibus_use m17n:hi:itrans
# The first word ends with a space, the second with Enter, both with a syllable pending.
type_text "namaste "
type_text "duniyA"
keys Return
sleep 0.5
ibus_use xkb:us::eng
keys ctrl+d
sleep 0.5
keys Escape a
zarvik_wait || fail exit "exit status $?; stderr: $(cat "$work/err")"
want=$(printf 'नमस्ते दुनिया\n' | od -An -tx1 | tr -d ' \n')
got=$(od -An -tx1 "$work/hindi.txt" 2>/dev/null | tr -d ' \n')
[[ $got == "$want" ]] || fail cat "hindi.txt holds [$got] ($(cat "$work/hindi.txt" 2>&1)), not नमस्ते दुनिया"

[[ $failed -eq 0 ]] && echo "ok: Hindi from IBus hi-itrans reaches cat as UTF-8"
exit $failed
