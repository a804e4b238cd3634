#!/usr/bin/env bash
# Every example in a fenced block of README.md and docs/*.md, run or checked the way a
# reader would use it: sessions and tools are run in a scratch directory and their results
# looked at; make targets, benchmarks, options and synopses are checked to exist. A block
# that starts with a command is a block of examples, and a line of it that no rule below
# knows fails the test, so a new example gets a check when it is written; a block that
# starts otherwise is shown output, and a block with a glyph in it must compile.
set -uo pipefail
zarvik=$(realpath "$1")
src=$(realpath "$2")
build=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
checked=0
fail() { echo "FAIL: $where: $1"; failed=1; }

# A scratch directory that looks like the repository to a command run from its root.
sandbox() {
  local d
  d=$(mktemp -d -p "$scratch")
  mkdir "$d/data"
  cp "$src/data/glyphs.txt" "$src/data/data.dat" "$d/data/"
  ln -s "$build" "$d/build"
  echo "$d"
}

# A headless session: it must end with status 0, write the screenshot it names, and, for
# FEH, leave the listing on drive C:, which is the scratch directory.
session() {
  local d shot status=0
  d=$(sandbox)
  (cd "$d" && HOME=$d ZARVIK_DRIVE_C=$d eval "${1//.\/build\/zarvik/\"$zarvik\"}") \
    >"$d/out" 2>"$d/err" || status=$?
  [[ $status -eq 0 ]] || fail "status $status: $(cat "$d/err")"
  shot=$(grep -o 'ZARVIK_SCREENSHOT=[^ ]*' <<<"$1" | cut -d= -f2)
  [[ -z $shot || -s $d/$shot ]] || fail "no screenshot $shot"
  if [[ $1 == *FEH* && ! -s $d/urdir ]]; then fail "FEH did not run: no listing"; fi
}

tool() {  # a tool of the build, run from the root of a scratch copy
  local d=$1 status=0
  (cd "$d" && eval "$2") >"$d/out" 2>"$d/err" || status=$?
  [[ $status -eq 0 ]] || fail "status $status: $(cat "$d/err")"
  local out
  for out in $2; do :; done  # the last word is what it writes
  [[ -s $d/$out ]] || fail "it wrote no $out"
}

check() {
  local cmd=$1
  checked=$((checked + 1))
  case $cmd in
    "make "*)
      make -n -C "$src" "${cmd#make }" >/dev/null 2>&1 || fail "no make target ${cmd#make }" ;;
    "printf "*"./build/zarvik")
      session "$cmd" ;;
    "zarvik-text --help")
      "$build/zarvik-text" --help >/dev/null || fail "status $?" ;;
    "zarvik-text "*)
      "$build/zarvik-text" --help | grep -qF -- "$cmd" || fail "not in zarvik-text --help" ;;
    build/tools/*)
      tool "$tools_dir" "$cmd" ;;
    "bash bench/"*)
      local script=${cmd#bash }
      bash -n "$src/${script%% *}" || fail "no such script" ;;
    build/bench/*)
      local name=${cmd#build/bench/}
      [[ -f $src/bench/${name%% *}.cpp ]] || fail "no such benchmark" ;;
    "scripts/install-deps"*)  # installs packages: only its options are checked
      local option
      for option in ${cmd#scripts/install-deps}; do
        grep -qF -- "$option" "$src/scripts/install-deps" || fail "install-deps has no $option"
      done ;;
    *)
      fail "an example that no check knows: $cmd" ;;
  esac
}

# A block with a glyph in it is a sample of the glyph source: it must compile.
glyph_sample() {
  local d
  d=$(sandbox)
  printf '%s\n' "$1" >"$d/sample.txt"
  checked=$((checked + 1))
  "$build/tools/glyphc/glyphc" "$d/sample.txt" "$d/sample.dat" >"$d/err" 2>&1 ||
    fail "the glyph sample does not compile: $(cat "$d/err")"
}

tools_dir=$(sandbox)  # glyphc's output is glyphsheet's input, as in the docs
for page in "$src/README.md" "$src"/docs/*.md; do
  block="" start=0 n=0 inside=0
  while IFS= read -r line; do
    n=$((n + 1))
    if [[ $line == '```'* ]]; then
      if ((inside)); then
        where="${page#"$src"/}:$start"
        if grep -q '^glyph ' <<<"$block"; then
          glyph_sample "$block"
        elif ! grep -qE '^(make|printf|zarvik-text|bash|build/|scripts/)' <<<"${block%%$'\n'*}"; then
          :  # shown output, not something to type
        else
          while IFS= read -r cmd; do
            cmd=$(sed -E 's/[[:space:]]+#.*$//; s/[[:space:]]+$//' <<<"$cmd")
            [[ -n $cmd ]] && check "$cmd"
          done <<<"$block"
        fi
        inside=0
      else
        inside=1 block="" start=$n
      fi
    elif ((inside)); then
      block+="${block:+$'\n'}$line"
    fi
  done <"$page"
done

[[ $checked -gt 0 ]] || { echo "FAIL: no examples found"; exit 1; }
[[ $failed -eq 0 ]] && echo "ok: $checked examples of the README and docs"
exit $failed
