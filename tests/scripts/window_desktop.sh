#!/usr/bin/env bash
# Started as the desktop's menu starts it, with ZARVIK_VIDEO unset: the shell opens its
# window, and the window carries the shell's icon (_NET_WM_ICON, which task bars show): 64
# by 64, transparent at the corners, the glyph in the shell's yellow.
set -uo pipefail
zarvik=$(realpath "$1")
source "$(dirname "$0")/xvfb.bash"
xvfb_start

zarvik_start "$zarvik" ZARVIK_VIDEO=
failed=0
check() { if ! eval "$1"; then echo "FAIL: $2"; failed=1; fi; }
# Width, height, then one ARGB number a pixel, row by row.
read -r -a icon < <(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ',')
check '[[ ${#icon[@]} -eq $((2 + 64 * 64)) && ${icon[0]} -eq 64 && ${icon[1]} -eq 64 ]]' \
  "the window's icon is not 64 by 64: $(xprop -id "$window" _NET_WM_ICON | head -c 200)"
check '[[ ${icon[2]:-1} -eq 0 && ${icon[$((1 + 64 * 64))]:-1} -eq 0 ]]' \
  "the icon's corners are not transparent"
yellow=$(printf '%s\n' "${icon[@]:2}" | grep -cx $((0xFFFFFF55)))
check '[[ $yellow -gt 400 ]]' "the icon has $yellow pixels of the shell's yellow"
keys x
keys Escape
keys x
status=0
zarvik_wait || status=$?
check '[[ $status -eq 0 ]]' "exit status $status; stderr: $(cat "$work/err")"
check '[[ ! -s $work/err ]]' "the window's run said: $(cat "$work/err")"
[[ $failed -eq 0 ]] && echo "ok: an unset ZARVIK_VIDEO opens the window, with the shell's icon"
exit $failed
