#!/usr/bin/env bash
# ZHAP of big files against the terminal a user would use instead, under one private Xvfb:
#   10 and 100 MiB of text typed in the shell's keys and of UTF-8 Hindi, each shown by ZHAP
#   headless (whole process) and in the window (Enter to the end of the run), side by side
#   with `st -e cat` of the same file; and the run of an empty session headless.
# usage: bench/zhap_big.sh [BUILD_DIR] [SIZES_IN_MIB...]   (default sizes: 10 100)
#   scripts/install-deps --bench gets the tools
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
shift
sizes=("$@")
[[ ${#sizes[@]} -eq 0 ]] && sizes=(10 100)
zarvik=$build/zarvik
source "$here/../tests/scripts/xvfb.bash"
export XDG_STATE_HOME=$work/state  # the runs' history, never the developer's
source "$here/window_timing.bash"
xvfb_start
for tool in hyperfine st; do
  command -v $tool >/dev/null || { echo "missing $tool: scripts/install-deps --bench"; exit 1; }
done

# The text of zhap_bench.sh (romanised words, lines of about 60 characters), and the same
# kind of text in Devanagari (common words, lines of about ten), each repeated to each size.
python3 "$here/sample_text.py" "$work" keys,hindi "${sizes[@]}"
cd "$work"

echo "== an empty session, headless (no key but the end of input; hyperfine gives /dev/null)"
ZARVIK_VIDEO=headless hyperfine -N --warmup 5 --runs 100 --export-json "$work/empty.json" \
  "$zarvik" /bin/true 2>&1 | grep -v '^ *$'
python3 - "$work/empty.json" <<'PY'
import json, sys
shell, true = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"empty headless run, median {shell * 1e3:.2f} ms (target at most 5 ms); /bin/true {true * 1e3:.2f} ms")
PY

for kind in keys hindi; do
  for size in "${sizes[@]}"; do
    file=$kind$size.txt
    cat >"$work/zhap_$kind$size" <<SH
#!/usr/bin/env bash
printf 'xZHAP $file\r\033x' | ZARVIK_VIDEO=headless ZARVIK_DRIVE_C=$work "$zarvik" >/dev/null
SH
    chmod +x "$work/zhap_$kind$size"
    runs=3
    [[ $size -le 10 ]] && runs=5
    echo "== ZHAP of $size MiB of $kind, headless, against st -e cat ($runs runs each)"
    hyperfine -i --warmup 1 --runs $runs -N --export-json "$work/h.json" "$work/zhap_$kind$size" \
      "st -e cat $work/$file" 2>&1 | grep -v '^ *$'
    window=()
    for ((i = 0; i < runs; ++i)); do window+=("$(window_run "ZHAP $file")"); done
    python3 - "$work/h.json" "$kind" "$size" "${window[*]}" <<'PY'
import json, statistics, sys
shell, st = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
window = statistics.median(float(t) for t in sys.argv[4].split())
print(f"{sys.argv[2]} {sys.argv[3]} MiB, medians: headless {shell:.3f} s, window {window:.3f} s,"
      f" st -e cat {st:.3f} s: headless {shell / st:.2f}x st (target 0.5), window {window / st:.2f}x st (target 0.7)")
PY
  done
done
