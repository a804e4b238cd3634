#!/usr/bin/env bash
# Makes docs/composition-seed.png and docs/composition-joined.png: the same Hindi lines shown
# by ZHAP headless, once in each composition (ZARVIK_COMPOSITION).
# usage: docs/composition-picture.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarvik=$(realpath "${1:-$here/../build}")/zarvik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' 'हमारे विद्यालय में हिंदी दिवस मनाया गया।' 'कृपया अपना पासवर्ड फिर से लिखें।' \
  'प्रधानमंत्री ने नई योजना की घोषणा की।' 'राष्ट्रीय पुस्तकालय में प्राचीन ग्रंथ रखे हैं।' \
  'इस निर्देशिका में कोई फ़ाइल नहीं है.' >"$work/T.TXT"
for composition in seed joined; do
  # The first key is taken by the start-up screen.
  printf 'xZHAP T.TXT\r\033' |
    (cd "$work" && ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$work" ZARVIK_COMPOSITION=$composition \
      ZARVIK_SCREENSHOT="$work/$composition.png" "$zarvik" >/dev/null)
  cp "$work/$composition.png" "$here/composition-$composition.png"
  echo "wrote $here/composition-$composition.png"
done
