#!/usr/bin/env bash
# One licence, said twice: the Expat (MIT) text of docs/copyright, Debian's machine-readable
# form, is LICENSE word for word, and both name the ZARVIK developers.
# usage: licence.sh SOURCE_DIR
set -euo pipefail
src=$1
source "$(dirname "$0")/common.bash"
licence=$src/LICENSE copyright=$src/docs/copyright
grep -qx 'Copyright (c) 2026 the ZARVIK developers' "$licence" || fail "LICENSE names no copyright holder"
grep -qx 'Copyright: 2026 the ZARVIK developers' "$copyright" || fail "docs/copyright names no copyright holder"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "docs/copyright is not in the machine-readable format"
# The stand-alone paragraph "License: Expat" (the one that holds the text), without its
# one-space indent and with its "." lines empty again.
paragraph=$(awk '/^License: Expat$/ { on = 1; next } on && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = "";
                 print; next } { on = 0 }' "$copyright")
text=$(sed -n '/^Permission/,$p' "$licence")
[[ $paragraph == "$text" ]] ||
  fail "docs/copyright's Expat text is not LICENSE's:"$'\n'"$(diff <(echo "$text") <(echo "$paragraph"))"
grep -q 'public domain' "$copyright" || fail "docs/copyright no longer says the console fonts are public domain"
echo "LICENSE and docs/copyright agree: MIT (Expat), the ZARVIK developers"
