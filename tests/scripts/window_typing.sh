#!/usr/bin/env bash
# Every letter typable in a real window under Xvfb: Alt with the keypad, the AltGr layer, a
# paste of Devanagari from the clipboard, Devanagari typed through a Devanagari keyboard
# layout, and keys typed ahead while a command runs. Each session writes a LIKHO file, whose
# bytes are checked, and its picture must be the picture of the same keys typed headless.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
xvfb_start
command -v xclip >/dev/null || { echo "skipped: xclip is needed"; exit 77; }

failed=0
fail() { echo "FAIL ($1): $2"; failed=1; }

# The picture of the keys typed headless: the truth for the window's picture.
headless_picture() {
  mkdir -p "$work/headless"
  printf '%b' "$1" | (cd "$work/headless" && ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$work/headless" \
    ZARVIK_SCREENSHOT="$work/headless.png" "$zarvik" >/dev/null 2>&1)
}

# session NAME EXPECTED_FILE_BYTES(printf %b) ACTION...: starts the shell, LIKHO NAME, runs
# the action, ends LIKHO and the shell, then checks the file and the picture.
session() {
  local name=$1 bytes=$2
  shift 2
  rm -f "$work/shot.png" "$work/$name"
  zarvik_start "$zarvik" ZARVIK_SCREENSHOT="$work/shot.png"
  keys x
  type_text "LIKHO $name"
  keys Return
  "$@"
  keys Escape Escape a
  zarvik_wait || fail "$name" "exit status $?; stderr: $(cat "$work/err")"
  local want got
  want=$(printf '%b' "$bytes" | od -An -tu1 | tr -s ' \n' ' ')
  got=$(od -An -tu1 "$work/$name" 2>/dev/null | tr -s ' \n' ' ')
  [[ $got == "$want" ]] || fail "$name" "file holds [$got], not [$want]"
  headless_picture "xLIKHO $name\r$bytes\033\033a"
  cmp -s "$work/shot.png" "$work/headless.png" ||
    fail "$name" "the window's picture is not the headless picture of the same keys"
}


# ISO_Level3_Shift is the AltGr key of layouts that have one; SDL reports it as the right Alt.
altgr() { keys ISO_Level3_Shift+s ISO_Level3_Shift+shift+i ISO_Level3_Shift+x ISO_Level3_Shift+bar; }
session altgr '\0202\0210\0203\0213' altgr

alt_keypad() {  # Alt+130 is ष, Alt+65 is A, then Alt+300 (300 mod 256 = 44, a comma)
  keys Num_Lock  # so that xdotool needs no Num Lock presses of its own between the digits
  xdotool keydown Alt_L key KP_1 KP_3 KP_0 keyup Alt_L
  xdotool keydown Alt_L key KP_6 KP_5 keyup Alt_L
  xdotool keydown Alt_L key KP_3 KP_0 KP_0 keyup Alt_L
  xdotool keyup Alt_L  # xdotool presses Alt again after its own Num Lock presses
  sleep 0.3
}
session altkeypad '\0202A,' alt_keypad

paste() {  # मेरा नाम and a line end, from the clipboard
  printf 'मेरा नाम\n' | xclip -selection clipboard -quiet >/dev/null 2>&1 &
  started_pids+=($!)
  sleep 0.3
  keys ctrl+shift+v
}
session paste 'MeRa NaM\r\n' paste

devanagari_layout() {  # कमल typed as a Devanagari layout types it
  setxkbmap in 2>/dev/null || true
  xdotool type --delay 60 'कमल'
  sleep 0.3
  setxkbmap us 2>/dev/null || true
}
session layout 'KML' devanagari_layout

# Type-ahead: FEH typed while `sleep 1` runs reaches the next prompt and runs there.
rm -f "$work/urdir"
zarvik_start "$zarvik"
keys x
type_text "sleep 1"
keys Return
type_text FEH
keys Return
sleep 1.5
keys Escape a
zarvik_wait || fail typeahead "exit status $?"
[[ -f $work/urdir ]] || fail typeahead "FEH typed during the command did not run after it"

[[ $failed -eq 0 ]] && echo "ok: Alt+keypad, AltGr, paste, a Devanagari layout and type-ahead in the window"
exit $failed
