#!/usr/bin/env bash
# Showing text, against the terminals a user would use instead, all under one private Xvfb:
#   a 1 MiB text file shown by ZHAP, headless (whole process) and in the window,
#     against `cat` of it in st and in xterm; headless also of 10 and 100 MiB, per glyph;
#   10 MiB printed through the command processor in the window, against `cat` of it in st.
# usage: bench/zhap_bench.sh [BUILD_DIR]   (scripts/install-deps --bench gets the tools)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
zarvik=$build/zarvik
source "$here/../tests/scripts/xvfb.bash"
export XDG_STATE_HOME=$work/state  # the runs' history, never the developer's
source "$here/window_timing.bash"
xvfb_start
for tool in hyperfine st xterm; do
  command -v $tool >/dev/null || { echo "missing $tool: scripts/install-deps --bench"; exit 1; }
done

# A typical text: romanised words in lines of about 60 characters.
python3 - "$work" <<'PY'
import sys, random
random.seed(1)
words = "HM KHANa KHa REHe HE MERa NaM RaM HE YH KITaB BHUT ACCHI HE DUNIYa".split()
def fill(path, size):
    out, n = [], 0
    while n < size:
        line = " ".join(random.choice(words) for _ in range(12))[:60] + "\n"
        out.append(line); n += len(line)
    open(path, "w").write("".join(out)[:size])
fill(sys.argv[1] + "/big.txt", 1 << 20)
fill(sys.argv[1] + "/big10.txt", 10 << 20)
PY
glyphs=$(tr -d '\n' <"$work/big.txt" | wc -c)
echo "1 MiB file: $glyphs glyphs, $(wc -l <"$work/big.txt") line advances"

cat >"$work/zhap_headless" <<SH
#!/usr/bin/env bash
printf 'xZHAP big.txt\r\033x' | ZARVIK_VIDEO=headless ZARVIK_DRIVE_C=$work "$zarvik" >/dev/null
SH
chmod +x "$work/zhap_headless"
cd "$work"
echo "== ZHAP of 1 MiB, headless, against cat in st and xterm"
hyperfine -i --warmup 1 --runs 10 -N --export-json "$work/zhap.json" "$work/zhap_headless" \
  "st -e cat $work/big.txt" "xterm -e cat $work/big.txt" 2>&1 | grep -v '^ *$'
# Beside the renderer benchmark's limit (bench/glyph_bench, glyphs/s from a table in memory).
python3 - "$work/zhap.json" "$glyphs" <<'PY'
import json, sys
shell, st, xterm = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"ZHAP headless, medians: {shell * 1e3:.1f} ms ({int(sys.argv[2]) / shell / 1e6:.2f} M glyphs/s,"
      f" whole process), st {st * 1e3:.1f} ms, xterm {xterm * 1e3:.1f} ms: {shell / st:.2f}x st")
PY

# How the cost grows with the file: the 1 MiB text repeated to 10 and 100 MiB, so every
# size has the same glyphs in the same proportions.
echo "== ZHAP headless of 1, 10 and 100 MiB: time per glyph, and net of an empty file's run"
: >"$work/grow0.txt"
for n in 0 1 10 100; do
  for ((i = 0; i < n; ++i)); do cat "$work/big.txt"; done >"$work/grow$n.txt"
  cat >"$work/zhap_grow$n" <<SH
#!/usr/bin/env bash
printf 'xZHAP grow$n.txt\r\033x' | ZARVIK_VIDEO=headless ZARVIK_DRIVE_C=$work "$zarvik" >/dev/null
SH
  chmod +x "$work/zhap_grow$n"
  hyperfine -i --runs 3 -N --export-json "$work/grow$n.json" "$work/zhap_grow$n" >/dev/null 2>&1
  python3 - "$work" "$glyphs" "$n" <<'PY'
import json, sys
work, glyphs, n = sys.argv[1], int(sys.argv[2]) * int(sys.argv[3]), sys.argv[3]
median = lambda k: json.load(open(f"{work}/grow{k}.json"))["results"][0]["median"]
t, empty = median(n), median(0)
if n == "0":
    print(f"   0 MiB (start-up and exit): median {t * 1e3:.1f} ms")
else:
    print(f"{n:>4} MiB: median {t:.3f} s, {t / glyphs * 1e9:.1f} ns a glyph,"
          f" {(t - empty) / glyphs * 1e9:.1f} ns net of the empty run")
PY
  rm -f "$work/grow$n.txt"
done

echo "== ZHAP of 1 MiB in the window (s, 5 runs, then their median), and of an empty file"
: >"$work/empty.txt"
runs=() empty=()
for i in 1 2 3 4 5; do runs+=("$(window_run "ZHAP big.txt")"); echo "${runs[-1]}"; done
for i in 1 2 3 4 5; do empty+=("$(window_run "ZHAP empty.txt")"); done
python3 - "$work/zhap.json" "${runs[*]}" "${empty[*]}" <<'PY'
import json, statistics, sys
st = json.load(open(sys.argv[1]))["results"][1]["median"]
window = statistics.median(float(t) for t in sys.argv[2].split())
empty = statistics.median(float(t) for t in sys.argv[3].split())
print(f"ZHAP in the window, median {window * 1e3:.1f} ms: {window / st:.2f}x st's whole run above;"
      f" an empty file the same way {empty * 1e3:.1f} ms (the keys' delays and the exit)")
PY
# Keys typed while a command runs go to the command, so here the command itself notes when
# it is done, and the shell is ended afterwards.
echo "== cat of 10 MiB through the command processor in the window (s, 3 runs)"
for i in 1 2 3; do
  rm -f "$work/done.t"
  zarvik_start "$zarvik"
  keys x
  type_text 'cat big10.txt; date +%s.%N >done.t'
  t0=$(date +%s.%N)
  xdotool key Return
  until [ -s "$work/done.t" ]; do sleep 0.01; done
  echo "$(cat "$work/done.t") - $t0" | bc
  keys Escape x
  zarvik_wait >/dev/null
done
echo "== cat of 10 MiB in st"
hyperfine -i --warmup 1 --runs 3 -N "st -e cat $work/big10.txt" 2>&1 | grep -v '^ *$'
