#!/usr/bin/env bash
# The Debian package: make deb makes zarvik_VERSION_ARCH.deb quietly, with the library
# dependencies dpkg-shlibdeps finds (those the shell loads itself among them), it holds every
# installed file under /usr, lintian --pedantic finds nothing at all in it (hardening,
# stripping and the documents' places included), the same source makes the same bytes again,
# and the shell unpacked from it runs alone.
# usage: package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
source "$(dirname "$0")/common.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=$(make -C "$src" --no-print-directory deb BUILD="$build" JOBS=2 2>&1) ||
  { echo "$out"; fail "make deb failed"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$build/zarvik_${version}_$(dpkg --print-architecture).deb
[[ $out == "make deb: $deb" ]] || fail "make deb said more than where the package is: $out"
[[ -f $deb ]] || fail "no $(basename "$deb")"
cp "$deb" "$work/"
deb=$work/$(basename "$deb")

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in "${installed_files[@]}"; do
  grep -qx "./usr/$f" <<<"$listing" || fail "the package lacks /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libchafa0 libtermkey1 libtinfo6 libvterm0 libharfbuzz0b libfreetype6 \
    libpng16-16 libc6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends ($depends) lacks $library"
done
# The window takes the X primary selection, new in SDL 2.26: Debian's symbols file says so.
grep -qF 'libsdl2-2.0-0 (>= 2.26' <<<"$depends" || fail "Depends ($depends) allows an SDL without the primary selection"

lintian --pedantic -I -E --fail-on error,warning,info,pedantic "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian --pedantic found tags"; }
tags=$(grep -vx 'running with root privileges is not recommended!' "$work/lintian.log" || true)
[[ -z $tags ]] || fail "lintian --pedantic: $tags"

# Every date in it is the last commit's: a second package is the first byte for byte.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not make the package again"; }
cmp -s "$deb" "$work/again/$(basename "$deb")" || fail "a second package differs from the first"
commit=$(git -C "$src" log -1 --format=%ct 2>/dev/null || true)
if [[ -n $commit && -z ${SOURCE_DATE_EPOCH:-} ]]; then
  dated=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -t --full-time -v | awk '{print $4" "$5}' | sort -u)
  [[ $dated == "$(date -u -d "@$commit" '+%F %T')" ]] ||
    fail "the package's files are not dated at the last commit ($(date -u -d "@$commit")): $dated"
fi

dpkg -x "$deb" "$work/root"
check_draws_alone "$work/root/usr/bin/zarvik"
check_tools_alone "$work/root/usr"
echo "package $(basename "$deb"): ${#installed_files[@]} files, lintian --pedantic clean, reproducible, the programs work alone"
