#!/usr/bin/env bash
# Every benchmark in one run (make bench): the figures of docs/performance.md.
# usage: bench/run-all.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
echo "### drawchar from the glyph file against the in-memory limit"
"$build/bench/glyph_bench"
echo "### system onto the screen (cat of Latin and Hindi, seq) against into a file"
"$build/bench/system_bench"
echo "### the window: first picture, peak memory, window against headless"
bash "$here/window_bench.sh" "$build"
echo "### ZHAP and command output against st and xterm"
bash "$here/zhap_bench.sh" "$build"
echo "### ZHAP of 10 and 100 MiB, keys and UTF-8 Hindi, against st; the empty headless run"
bash "$here/zhap_big.sh" "$build"
echo "### what commands print: cat of 10 and 100 MiB of Latin and Hindi, seq, yes, against st"
bash "$here/command_output.sh" "$build"
echo "### legibility: tesseract -l hin on the shell's glyphs against Noto Sans Devanagari"
bash "$here/legibility.sh" "$build"
echo "### the terminal backend: a frame in each mode, ZHAP-sized work on a pseudo-terminal"
"$build/bench/terminal_bench"
echo "### a typed key at 80x24 as in tmux, in each terminal mode"
"$build/bench/terminal_key_bench"
echo "### ZHAP of 1 MiB on a pseudo-terminal: the terminal backend in each mode against headless"
bash "$here/terminal_zhap.sh" "$build"
echo "### ZHAP of 10 MiB in tmux: the terminal backend against headless"
bash "$here/terminal_tmux.sh" "$build"
