#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without a word, hints included, and speaks
# Hindi to its users; the AppStream metadata passes appstreamcli validate and names what is
# installed: the desktop entry it launches and every program in bin/.
# usage: desktop.sh SOURCE_DIR METAINFO
set -euo pipefail
src=$1 metainfo=$2
source "$(dirname "$0")/common.bash"
entry=$src/data/zarvik.desktop
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
for key in 'Name\[hi\]' GenericName 'GenericName\[hi\]' 'Comment\[hi\]' Keywords 'Keywords\[hi\]'; do
  grep -qE "^$key=" "$entry" || fail "the desktop entry has no ${key//\\/}"
done
# The Hindi values are Devanagari, not romanised.
while IFS= read -r line; do
  LC_ALL=C.UTF-8 grep -qP '=.*[\x{0900}-\x{097F}]' <<<"$line" || fail "not in Devanagari: $line"
done < <(grep -E '^[A-Za-z]+\[hi\]=' "$entry")

# Offline: the validator would otherwise fetch every address it finds. An id under a domain
# it does not know (the project's own) is only worth a note; anything else fails.
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
issues=$(grep -E '^[EWI]: ' <<<"$out" | grep -v ': cid-maybe-not-rdns ' || true)
[[ -z $issues ]] || fail "appstreamcli validate: $issues"
grep -qF '<launchable type="desktop-id">zarvik.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not launch zarvik.desktop"
grep -qF '<content_rating type="oars-1.1"/>' "$metainfo" || fail "the metadata has no content rating"
! grep -q '<screenshot' "$metainfo" || fail "screenshots need a public address first"
for f in "${installed_files[@]}"; do
  [[ $f == bin/* ]] || continue
  grep -qF "<binary>${f#bin/}</binary>" "$metainfo" || fail "the metadata does not provide ${f#bin/}"
done
echo "desktop entry and AppStream metadata valid"
