#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its committed corpus.
#   run-fuzzer.sh FUZZER CORPUS_DIR OUT_DIR SECONDS
# New inputs go to OUT_DIR/corpus (the committed corpus is only read); a crash, leak,
# sanitizer report or slow input is written to OUT_DIR/ and fails the run.
set -euo pipefail
fuzzer=$1 corpus=$2 out=$3 seconds=$4
rm -rf "$out"
mkdir -p "$out/corpus"
# Memory limits of the fuzzer itself; a single input that takes 10 s counts as a hang.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" "$corpus"
