#!/usr/bin/env bash
# make install builds only what it installs, quietly and without asking apt for anything
# once the build is there, and make uninstall leaves the prefix exactly as it found it: every
# file gone, every directory that install made gone, and what was there before (a directory
# of its own, another program's file) kept. Installs into two prefixes are each removed by
# make uninstall with its own PREFIX, and only that one.
# usage: make_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
source "$(dirname "$0")/common.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the target `installed` stands on, read from the build's own rules: every target it
# needs, and none of the tests, benchmarks or fuzz targets.
deps_of() {  # the targets that the rule of TARGET in CMakeFiles/Makefile2 needs, one a line
  grep -E "^([^ ]*/)?CMakeFiles/$1\.dir/all: " "$build/CMakeFiles/Makefile2" |
    sed -E 's|^.*: ([^ ]*/)?CMakeFiles/([^/]*)\.dir/all$|\2|'
}
closure=() todo=(installed)
while [[ ${#todo[@]} -gt 0 ]]; do
  t=${todo[0]} todo=("${todo[@]:1}")
  [[ " ${closure[*]} " == *" $t "* ]] && continue
  closure+=("$t")
  mapfile -t more < <(deps_of "$t")
  todo+=("${more[@]}")
done
for t in zarvik zarvik-text glyphc glyphsheet install_files; do
  [[ " ${closure[*]} " == *" $t "* ]] || fail "make install would not build $t (it builds: ${closure[*]})"
done
for t in "${closure[@]}"; do
  [[ $t == *test* || $t == *bench* || $t == *fuzz* ]] && fail "make install would build $t"
done

prefix=$work/prefix
mkdir -p "$prefix/share/applications" "$prefix/share/man/man1" "$prefix/lib/own"
echo other >"$prefix/share/applications/other.desktop"
before=$(cd "$prefix" && find . | sort)
lists=(INSTALLED="$work/files.txt" INSTALLED_DIRS="$work/dirs.txt")
# apt's tools as a machine where nothing is installed would see them: any call is recorded.
mkdir -p "$work/fake-bin"
for tool in apt-get sudo dpkg-query; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/apt-calls" >"$work/fake-bin/$tool"
  chmod +x "$work/fake-bin/$tool"
done
PATH="$work/fake-bin:$PATH" make -C "$src" --no-print-directory install BUILD="$build" \
  PREFIX="$prefix" DESTDIR= "${lists[@]}" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "make install failed"; }
[[ ! -e $work/apt-calls ]] || fail "make install asked for packages with the build there: $(cat "$work/apt-calls")"
[[ $(<"$work/install.log") == "make install: ${#installed_files[@]} files in $prefix" ]] ||
  fail "make install said more than one line:"$'\n'"$(cat "$work/install.log")"
for f in "${installed_files[@]}"; do
  [[ -f $prefix/$f ]] || fail "make install did not install $f"
done
make -C "$src" --no-print-directory uninstall BUILD="$build" "${lists[@]}" >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log"; fail "make uninstall failed"; }
after=$(cd "$prefix" && find . | sort)
[[ $after == "$before" ]] ||
  fail "make uninstall left the prefix otherwise than it was:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
# Two prefixes, A and B, with the lists where make keeps them: each uninstall removes its own.
a=$work/a b=$work/b
for p in "$a" "$b"; do
  make -C "$src" --no-print-directory install BUILD="$build" PREFIX="$p" DESTDIR= >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "make install PREFIX=$p failed"; }
done
make -C "$src" --no-print-directory uninstall BUILD="$build" PREFIX="$a" >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log"; fail "make uninstall PREFIX=$a failed"; }
[[ ! -e $a ]] || fail "make uninstall PREFIX=$a left: $(cd "$a" && find . -mindepth 1)"
for f in "${installed_files[@]}"; do
  [[ -f $b/$f ]] || fail "make uninstall PREFIX=$a removed $b/$f"
done
if make -C "$src" --no-print-directory uninstall BUILD="$build" PREFIX="$a" >"$work/uninstall.log" 2>&1; then
  fail "a second make uninstall PREFIX=$a said it removed something"
fi
grep -qF "nothing was installed into $a" "$work/uninstall.log" ||
  fail "a second make uninstall PREFIX=$a did not say why it failed: $(cat "$work/uninstall.log")"
make -C "$src" --no-print-directory uninstall BUILD="$build" PREFIX="$b/" >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log"; fail "make uninstall PREFIX=$b/ failed"; }
[[ ! -e $b ]] || fail "make uninstall PREFIX=$b/ left: $(cd "$b" && find . -mindepth 1)"

echo "make install built ${#closure[@]} targets, none of them tests; make uninstall left the prefix as it was"
