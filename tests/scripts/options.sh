#!/usr/bin/env bash
# The command line: --help prints the usage and every setting the program reads, --version
# the version, both with status 0; an unknown option or an argument gets one message on
# standard error and status 2 before anything starts: no banner, no window, also where no
# display could be found. The glyph tools name themselves as they were called.
set -uo pipefail
zarvik=$(realpath "$1")
src=$2 build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

run() {  # run ARGS...: $status, $out and $err of the shell, started with no display
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$zarvik" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
  out=$(<"$work/out") err=$(<"$work/err")
}

run --help
[[ $status -eq 0 && $out == usage:\ zarvik* && -z $err ]] || fail "--help: status $status, $out$err"
names=$(grep -rhoE '"(ZARVIK_[A-Z_]+|COMSPEC)"' "$src/platform" "$src/shell" | tr -d '"' | sort -u)
for name in $names; do
  grep -qF -- "$name" <<<"$out" || fail "--help does not name the setting $name"
done
run --version
[[ $status -eq 0 && $out == "ZARVIK 1.0" && -z $err ]] || fail "--version: status $status, $out$err"

# what is typed, and the start of the one line it must give
cases=(
  "--frobnicate|zarvik: unknown option --frobnicate"
  "-x|zarvik: unknown option -x"
  "--help=yes|zarvik: unknown option --help=yes"
  "somefile|zarvik: takes no arguments"
)
for c in "${cases[@]}"; do
  arg=${c%%|*} said=${c#*|}
  for video in "" headless; do
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY ${video:+ZARVIK_VIDEO=$video} "$zarvik" "$arg" </dev/null \
      >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 2 ]] || fail "$arg (ZARVIK_VIDEO=$video): status $status, not 2"
    [[ ! -s $work/out ]] || fail "$arg (ZARVIK_VIDEO=$video) started the run: $(head -c 200 "$work/out")"
    [[ $(head -n 1 "$work/err") == "$said"* ]] || fail "$arg: said $(cat "$work/err")"
  done
done

# The glyph tools, called by their installed names.
for tool in glyphc glyphsheet; do
  ln -s "$build/tools/$tool/$tool" "$work/zarvik-$tool"
  status=0
  "$work/zarvik-$tool" >/dev/null 2>"$work/err" || status=$?
  [[ $status -eq 2 ]] || fail "zarvik-$tool with no arguments: status $status"
  grep -q "^usage: zarvik-$tool " "$work/err" || fail "zarvik-$tool names itself otherwise: $(cat "$work/err")"
  ! grep -qE "(^|[^-])\b$tool\b" "$work/err" || fail "zarvik-$tool's usage says $tool: $(cat "$work/err")"
  status=0
  "$work/zarvik-$tool" "$work/none" "$work/out.dat" >/dev/null 2>"$work/err" || status=$?
  grep -q "^zarvik-$tool: cannot read" "$work/err" || fail "zarvik-$tool's message: $(cat "$work/err")"
done

[[ $failed -eq 0 ]] && echo "ok: --help, --version, wrong command lines, and the tools' names"
exit $failed
