#!/usr/bin/env bash
# cmake --install puts every file in its place under the prefix given, and the installed
# shell runs from there alone.
# usage: tree.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
source "$(dirname "$0")/common.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR= cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in "${installed_files[@]}"; do
  [[ -f $work/prefix/$f ]] || fail "cmake --install did not install $f"
done
extra=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort |
  comm -23 - <(printf '%s\n' "${installed_files[@]}" | sort))
[[ -z $extra ]] || fail "cmake --install installed files no test knows: $extra"
check_draws_alone "$work/prefix/bin/zarvik"
check_tools_alone "$work/prefix"
echo "install tree: ${#installed_files[@]} files, the programs work alone"
