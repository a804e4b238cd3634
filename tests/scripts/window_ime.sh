#!/usr/bin/env bash
# Hindi from the input methods people type it with, in a real window under Xvfb: IBus with
# its m17n engines (hi-itrans, hi-inscript, hi-phonetic), fcitx5 with m17n, and the InScript layout
# without an input method. Each session writes a LIKHO file whose bytes must be exactly the
# keys of what was typed: the first word after Enter, a syllable that a space commits (it
# lands before the space), Enter, Escape and Backspace with a syllable pending, and the
# closing "any key" pressed while the input method is on. The syllable being composed
# must show in the window, and be gone once committed.
set -uo pipefail
# The input methods talk over a session bus of their own, which ends with the test.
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
command -v python3 >/dev/null || { echo "skipped: python3 is needed"; exit 77; }
# Settings and the input methods' bus addresses in a home of the test's own.
export HOME=$work/home
mkdir -p "$HOME"

failed=0
fail() { echo "FAIL ($1): $2"; failed=1; }


# Pixels of the pre-edit's colour (yellow, palette 14) in the window, read with xwd.
preedit_pixels() {
  xwd -silent -id "$window" | python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
h = struct.unpack(">25I", d[:100])
size, width, height, order, bpp, line, ncolours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
if bpp != 32: sys.exit("xwd: %d bits a pixel" % bpp)
p = d[size + 12 * ncolours:]
fmt = "<" if order == 0 else ">"
n = 0
for y in range(height):
    row = p[y * line:y * line + 4 * width]
    for (v,) in struct.iter_unpack(fmt + "I", row):
        if v & 0xFFFFFF == 0xFFFF55: n += 1
print(n)'
}

# ime_session NAME BYTES(printf %b) START_ENGINE ACTION...: starts the shell, opens LIKHO NAME
# with plain keys, turns the input method to START_ENGINE, runs the action, then ends LIKHO
# and the shell (Escape, Escape and the closing key `a`, typed through the input method)
# and checks the file's bytes.
ime_session() {
  local name=$1 bytes=$2 engine=$3
  shift 3
  rm -f "$work/$name"
  zarvik_start "$zarvik"
  "$im_latin"
  keys x
  type_text "LIKHO $name"
  keys Return
  "$im_use" "$engine"
  "$@"
  keys Escape Escape a
  zarvik_wait ||
    fail "$im/$name" "the shell did not end well (the closing key went nowhere?); stderr: $(cat "$work/err")"
  local want got
  want=$(printf '%b' "$bytes" | od -An -tu1 | tr -s ' \n' ' ')
  got=$(od -An -tu1 "$work/$name" 2>/dev/null | tr -s ' \n' ' ')
  # On a busy machine fcitx5 may take the first window's focus after its engine was set,
  # and the keys then arrive as the plain letters typed: the engine was not on, and the
  # session is run once more.
  if [[ $got != "$want" && $im == fcitx5 && -z ${ime_retry:-} ]] &&
     grep -qx '[a-z ]*' "$work/$name" 2>/dev/null; then
    echo "note ($im/$name): the engine was not on yet; once more"
    ime_retry=1 ime_session "$name" "$bytes" "$engine" "$@"
    return
  fi
  [[ $got == "$want" ]] || fail "$im/$name" "file holds [$got], not [$want]"
}

# The cases that hold for every input method with a hi-itrans engine: $itrans names it.
itrans_cases() {
  first_word() { type_text "kamal "; }
  ime_session first 'KML ' "$itrans" first_word
  after_word() { "$im_latin"; type_text "ab "; "$im_use" "$itrans"; type_text "kamal "; }
  ime_session space 'ab KML ' "$itrans" after_word
  with_enter() { type_text "kamal"; keys Return; type_text "jal"; keys Return; }
  ime_session enter 'KML\r\nJL\r\n' "$itrans" with_enter
  with_escape() { type_text "kamal"; }  # the Escape that ends LIKHO comes with ल pending
  ime_session escape 'KML' "$itrans" with_escape
  # Backspace with a syllable pending takes it back (IBus rubs out the pre-edit, fcitx5
  # commits it and lets the Backspace through): nothing of it stays.
  with_backspace() { type_text "ka"; keys BackSpace; type_text "ma "; }
  ime_session backspace 'M ' "$itrans" with_backspace
}

# --- InScript layout, no input method -----------------------------------------------------
# xdotool presses the key of the layout that has the letter: U0915 is the K key, whose
# letter is क, U093C the ] key (the nukta), U0928 the V key, U092E the C key.
layout_use() { setxkbmap "$1"; sleep 0.2; }
layout_latin() { layout_use us; }
im=layout im_use=layout_use im_latin=layout_latin
nukta() { keys U0915 U093C U0915 U093F; }
ime_session nukta 'QKi' in nukta
digits() { keys U0967 U0966 space U096F; }
ime_session digits '10 9' in digits
ctrl_keys() { keys ctrl+U0915 ctrl+U092E; }  # Ctrl+K and Ctrl+C are 11 and 3
ime_session ctrl '\013\003' in ctrl_keys
# Ctrl+Shift+V by the V key of InScript pastes 1500 lines (20 KB), and the middle button
# the selection after them, in order.
inscript_paste() {
  local i
  for ((i = 0; i < 1500; ++i)); do printf 'नाम १२\n'; done >"$work/paste.txt"
  xclip -selection clipboard -quiet "$work/paste.txt" >/dev/null 2>&1 &
  started_pids+=($!)
  printf 'कमल' | xclip -selection primary -quiet >/dev/null 2>&1 &
  started_pids+=($!)
  sleep 0.3
  keys ctrl+shift+U0928
  xdotool mousemove --window "$window" 100 100 click 2
  local size
  for ((i = 0; i < 600; ++i)); do  # the keys are drawn one by one: wait for the last
    size=$(stat -c %s "$work/paste" 2>/dev/null || echo 0)
    ((size >= 12000)) && break
    sleep 0.1
  done
}
pasted=$(for ((i = 0; i < 1500; ++i)); do printf 'NaM 12\\r\\n'; done)
command -v xclip >/dev/null && ime_session paste "${pasted}KML" in inscript_paste
# A letter that xdotool types by mapping a spare key code for the moment, as on-screen
# keyboards do, has no key-down of its own; right after Enter it still arrives.
tool_letters() { layout_latin; type_text "ab"; keys Return; xdotool type --delay 60 'कम'; sleep 0.3; }
ime_session tool 'ab\r\nKM' us tool_letters
layout_latin

# --- IBus ---------------------------------------------------------------------------------
ibus_start() {
  export GTK_IM_MODULE=ibus QT_IM_MODULE=ibus XMODIFIERS=@im=ibus SDL_IM_MODULE=ibus
  ibus-daemon --xim --panel=disable --replace >"$work/ibus.log" 2>&1 &
  started_pids+=($!)
  local i
  for ((i = 0; i < 100; ++i)); do
    ibus list-engine >"$work/engines" 2>/dev/null && break
    sleep 0.1
  done
}
ibus_use() {
  local i
  for ((i = 0; i < 30; ++i)); do
    ibus engine "$1" 2>/dev/null
    sleep 0.1
    [[ $(ibus engine 2>/dev/null) == "$1" ]] && break
  done
  sleep 0.1
}
ibus_latin() { ibus_use xkb:us::eng; }

ibus_start
if ! grep -q 'm17n:hi:itrans' "$work/engines" 2>/dev/null; then
  echo "skipped: IBus with hi-itrans is needed (scripts/install-deps installs ibus-m17n)"
  exit 77
fi
im=ibus im_use=ibus_use im_latin=ibus_latin itrans=m17n:hi:itrans
itrans_cases

# InScript through IBus: each key commits its letter at once, with no key-down of its own.
# k is क, ] the nukta, e the sign ा, j र, ; च.
inscript_lines() { keys k bracketright e Return j semicolon Return; }
ime_session inscript 'Qa\r\nRC\r\n' m17n:hi:inscript inscript_lines
# hi-phonetic composes too (its a is the sign ा): the first word after Enter arrives.
phonetic_lines() { type_text "kamal "; keys Return; type_text "jal"; keys Return; }
ime_session phonetic 'KaMaL \r\nJaL\r\n' m17n:hi:phonetic phonetic_lines

# The start screen's "any key" pressed with hi-itrans on: k begins a syllable, which is the
# key; the input method, told to let go of it, commits it, and nothing of it is typed.
rm -f "$work/startkey"
zarvik_start "$zarvik"
ibus_use m17n:hi:itrans
keys k
sleep 0.5
ibus_latin
type_text "LIKHO startkey"
keys Return
type_text "ab"
keys Escape Escape x
zarvik_wait || fail ibus/startkey "exit status $?"
got=$(cat "$work/startkey" 2>/dev/null)
[[ $got == ab ]] || fail ibus/startkey "the file holds [$got], not [ab]: the start key's syllable was typed"

# The syllable being composed shows at the cursor (yellow, underlined) and goes once the
# space commits it.
rm -f "$work/seen"
zarvik_start "$zarvik"
ibus_latin
keys x
ibus_use m17n:hi:itrans
type_text "ka"
sleep 0.3
composing=$(preedit_pixels)
keys space
sleep 0.3
committed=$(preedit_pixels)
ibus_latin
type_text "FEH >seen"
keys Return
keys Escape a
zarvik_wait || fail ibus/picture "exit status $?"
[[ ${composing:-0} -gt 20 ]] || fail ibus/picture "no pre-edit in the window while composing ($composing yellow pixels)"
[[ ${committed:-1} -eq 0 ]] || fail ibus/picture "the pre-edit stayed after its commit ($committed yellow pixels)"
# The prompt took क and the space, then FEH's redirection: the command line was whole.
[[ -f $work/seen ]] || fail ibus/picture "the line typed after the committed syllable did not run"
kill "${started_pids[-1]}" 2>/dev/null
ibus exit >/dev/null 2>&1

# --- fcitx5 -------------------------------------------------------------------------------
fcitx_start() {
  export GTK_IM_MODULE=fcitx QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx SDL_IM_MODULE=fcitx
  mkdir -p "$HOME/.config/fcitx5"
  cat >"$HOME/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=m17n_hi_itrans

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=m17n_hi_itrans
Layout=

[GroupOrder]
0=Default
PROFILE
  fcitx5 --disable=all --enable=dbus,dbusfrontend,xim,m17n,keyboard >"$work/fcitx5.log" 2>&1 &
  started_pids+=($!)
  local i
  for ((i = 0; i < 100; ++i)); do
    grep -q 'Loaded addon m17n' "$work/fcitx5.log" 2>/dev/null &&
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q true &&
      return 0
    sleep 0.1
  done
  return 1
}
# The engine of the focused window's input context, asked again until fcitx5 says it is
# that one: the first window's context may not have its focus in fcitx5 yet.
fcitx_use() {
  local i
  for ((i = 0; i < 30; ++i)); do
    fcitx5-remote -s "$1"
    sleep 0.1
    [[ $(fcitx5-remote -n 2>/dev/null) == "$1" ]] && break
  done
  sleep 0.1
}
fcitx_latin() { fcitx_use keyboard-us; }

if ! command -v fcitx5 >/dev/null || [[ ! -f /usr/share/fcitx5/addon/m17n.conf ]]; then
  echo "fcitx5 with m17n is not installed: its cases are left out"
elif ! fcitx_start; then
  fail fcitx5 "fcitx5 did not start: $(tail -5 "$work/fcitx5.log")"
else
  im=fcitx5 im_use=fcitx_use im_latin=fcitx_latin itrans=m17n_hi_itrans
  itrans_cases
fi

[[ $failed -eq 0 ]] && echo "ok: IBus and fcitx5 with m17n type Hindi whole and in order, the pre-edit shows"
exit $failed
