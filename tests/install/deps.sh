#!/usr/bin/env bash
# scripts/install-deps installs what building and running take by default, and the tests'
# and benchmarks' packages only when asked (make test and CI ask); make run builds every
# program the README names, and neither it nor make install asks for the tests' packages.
# usage: deps.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
source "$(dirname "$0")/common.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A machine where nothing is installed: the packages install-deps would ask apt for.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = install ] && shift 4 && echo "$@" >>"%s"\nexit 0\n' "$work/asked" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*
asked() {  # the packages `install-deps ARGS` asks for, one a line
  rm -f "$work/asked"
  PATH="$work/bin:$PATH" bash "$src/scripts/install-deps" "$@" >/dev/null
  tr ' ' '\n' <"$work/asked" | sort -u
}
run=$(asked)
for p in libsdl2-dev libvterm-dev libchafa-dev libtermkey-dev libharfbuzz-dev libfreetype-dev \
    libpng-dev console-setup-linux scdoc cmake g++; do
  grep -qx "$p" <<<"$run" || fail "install-deps does not install $p, which the build needs"
done
for p in libgtest-dev libbenchmark-dev clang lintian xterm mlterm vttest xvfb ibus fcitx5 hunspell-hi \
    stterm hyperfine dpkg-dev; do
  grep -qx "$p" <<<"$run" && fail "install-deps installs $p without --test"
done
[[ $(wc -l <<<"$run") -le 20 ]] || fail "install-deps installs $(wc -l <<<"$run") packages to run the shell"
test=$(asked --test)
for p in libgtest-dev libbenchmark-dev clang lintian dpkg-dev xvfb; do
  grep -qx "$p" <<<"$test" || fail "install-deps --test does not install $p"
done
grep -qx hyperfine <<<"$test" && fail "install-deps --test installs the benchmarks' hyperfine"
grep -qx hyperfine <<<"$(asked --bench)" || fail "install-deps --bench does not install hyperfine"
if PATH="$work/bin:$PATH" bash "$src/scripts/install-deps" --tests >/dev/null 2>&1; then
  fail "install-deps takes an unknown option"
fi

# What make does, without doing it.
run_plan=$(make -C "$src" --no-print-directory -n run) test_plan=$(make -C "$src" --no-print-directory -n test-plain)
grep -q 'install-deps --test' <<<"$run_plan" && fail "make run installs the tests' packages"
grep -q -- '--target programs' <<<"$run_plan" || fail "make run does not build the target programs"
for t in zarvik zarvik-text glyphc glyphsheet; do
  grep -qE "^CMakeFiles/programs\.dir/all: ([^ ]*/)?CMakeFiles/$t\.dir/all$" "$build/CMakeFiles/Makefile2" ||
    fail "make run does not build $t"
done
grep -q 'install-deps --test' <<<"$test_plan" || fail "make test does not install the tests' packages"
grep -q '^\s*make test$' "$src/.ci/run" || fail ".ci/run does not run make test"
echo "install-deps: $(wc -l <<<"$run") packages to build and run, $(wc -l <<<"$test") with the tests"
