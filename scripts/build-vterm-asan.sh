#!/usr/bin/env bash
# Builds the libvterm that this machine has installed again from Debian's own source package,
# with AddressSanitizer and libFuzzer's coverage, so that fuzzing the command terminal reaches
# into libvterm and any fault there is reported where it happens.
#   build-vterm-asan.sh OUT_DIR CC
# OUT_DIR/libvterm.so.0 is the library. The source comes through apt with a private list of
# deb-src entries made from the system's own sources, so nothing of the system's apt setup
# changes and no root is needed; what is fetched stays under OUT_DIR and is fetched once.
set -euo pipefail
out=$1 cc=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)

package=$(dpkg-query -W -f='${source:Package}' libvterm0)
version=$(dpkg-query -W -f='${source:Version}' libvterm0)
stamp="$out/built-from"
if [[ -f "$out/libvterm.so.0" && "$(cat "$stamp" 2>/dev/null)" == "$package $version" ]]; then
  exit 0
fi

apt_dir="$out/apt"
rm -rf "$apt_dir" "$out/source"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# The system's Debian entries, each also for sources.
shopt -s nullglob
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f "$f" ]] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
done >"$apt_dir/sources/system.list"
for f in /etc/apt/sources.list.d/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources/$(basename "$f")"
done
apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
     -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
     -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
echo "build-vterm-asan: fetching the source of $package $version"
apt-get "${apt[@]}" -qq update
mkdir -p "$out/source"
(cd "$out/source" && apt-get "${apt[@]}" -qq source --download-only "$package=$version" >/dev/null &&
   dpkg-source --no-check -x ./*.dsc tree >/dev/null)

src="$out/source/tree"
echo "build-vterm-asan: building $package $version with AddressSanitizer"
"$cc" -std=c99 -O1 -g -fPIC -shared -fno-omit-frame-pointer -fsanitize=address \
  -fsanitize=fuzzer-no-link -I"$src/include" -I"$src/src" "$src"/src/*.c \
  -Wl,-soname,libvterm.so.0 -o "$out/libvterm.so.0.new"
mv "$out/libvterm.so.0.new" "$out/libvterm.so.0"
echo "$package $version" >"$stamp"
