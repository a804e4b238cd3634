#!/usr/bin/env bash
# The tests leave nothing in the temporary directory: the unit tests that make temporary
# folders (files written and read back, drives, the shell's history, runs of the program,
# a death test's output) are run with a private TMPDIR, which must be empty afterwards.
# usage: temp_folders.sh ZARVIK SOURCE_DIR BUILD_DIR
set -uo pipefail
build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
filter='Icons.*:History*.*:Likho*.*:BgiWithoutGraphics.*:Startup*.*:Drives.*:System.*'
TMPDIR=$work/tmp XDG_STATE_HOME=$work/state "$build/tests/zarvik_tests" --gtest_filter="$filter" \
  >"$work/log" 2>&1 || { tail -n 30 "$work/log"; echo "FAIL: the tests themselves failed"; exit 1; }
ran=$(grep -c '^\[       OK \]' "$work/log")
[[ $ran -gt 20 ]] || { echo "FAIL: only $ran tests ran"; exit 1; }
left=$(cd "$work/tmp" && find . -mindepth 1 -maxdepth 2)
[[ -z $left ]] || { echo "FAIL: the tests left in the temporary directory:"; echo "$left" | head -20; exit 1; }
echo "ok: $ran tests left the temporary directory empty"
