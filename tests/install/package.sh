#!/usr/bin/env bash
# The Debian package: CPack makes zarvik_VERSION_ARCH.deb with the library dependencies
# dpkg-shlibdeps finds, it holds every installed file under /usr, lintian finds no error or warning in
# it, and the shell unpacked from it runs alone.
# usage: package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
source "$(dirname "$0")/common.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not make the package"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$work/out/zarvik_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work/out")"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in "${installed_files[@]}"; do
  grep -qx "./usr/$f" <<<"$listing" || fail "the package lacks /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libchafa0 libtermkey1 libtinfo6 libvterm0 libharfbuzz0b libfreetype6 \
    libpng16-16 libc6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends ($depends) lacks $library"
done

lintian --fail-on error,warning --display-level '>=warning' "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }
cat "$work/lintian.log"

dpkg -x "$deb" "$work/root"
check_draws_alone "$work/root/usr/bin/zarvik"
check_tools_alone "$work/root/usr"
echo "package $(basename "$deb"): ${#installed_files[@]} files, lintian clean, the programs work alone"
