#!/usr/bin/env bash
# The window against its targets, under a private Xvfb, all in one run:
#   start to the first picture, against st's (st comes from stterm), and a stop's exit,
#   peak memory of a window session (VmHWM), under 25 MB,
#   ZHAP-sized work in the window against headless (window_bench), within 1.3x.
# usage: bench/window_bench.sh [BUILD_DIR]   (scripts/install-deps --bench gets the tools)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
zarvik=$build/zarvik
source "$here/../tests/scripts/xvfb.bash"
export XDG_STATE_HOME=$work/state  # the runs' history, never the developer's
xvfb_start
for tool in st; do
  command -v $tool >/dev/null || { echo "missing $tool: scripts/install-deps --bench"; exit 1; }
done

# Start to the first picture: from the start of the program until its window is shown,
# for ZARVIK and for st (`st -e sleep 60`, whose window is its terminal), each ended
# afterwards and not timed. Then a stop while the shell waits for a key: from SIGTERM at
# the start screen to the end of the run. xdotool's polling adds a few milliseconds to each
# side alike.
cat >"$work/first_picture" <<'SH'
#!/usr/bin/env bash
# first_picture NAME_PATTERN COMMAND...: milliseconds from the start to a visible window,
# then SIGTERM and milliseconds to the end of the run: "picture stop"
pattern=$1
shift
t0=$(date +%s%N)
"$@" </dev/null >/dev/null 2>&1 &
p=$!
until xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; do :; done
t1=$(date +%s%N)
sleep 0.2  # the program is waiting for a key now
t2=$(date +%s%N)
kill -TERM $p
wait $p
t3=$(date +%s%N)
echo "$(((t1 - t0) / 1000)) $(((t3 - t2) / 1000))"
SH
chmod +x "$work/first_picture"
echo "== start to first picture, and a stop at the start screen (20 runs each, 3 warm-up)"
for who in st zarvik; do
  for ((i = 0; i < 23; ++i)); do
    if [[ $who == st ]]; then
      "$work/first_picture" '^bench-st$' st -t bench-st -e sleep 60
    else
      ZARVIK_VIDEO=sdl ZARVIK_DRIVE_C=$work "$work/first_picture" '^ZARVIK 1\.0$' "$zarvik"
    fi
  done | tail -n 20 >"$work/first.$who"
done
python3 - "$work/first.st" "$work/first.zarvik" <<'PY'
import statistics, sys
def medians(path):
    runs = [tuple(int(v) / 1000 for v in line.split()) for line in open(path)]
    return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)
st, st_stop = medians(sys.argv[1])
shell, stop = medians(sys.argv[2])
print(f"first picture, medians: st {st:.1f} ms, ZARVIK {shell:.1f} ms, {shell / st:.2f}x st")
print(f"SIGTERM at the start screen to the end of the run, medians: st {st_stop:.1f} ms, ZARVIK {stop:.1f} ms")
PY

echo "== peak memory of a window session"
zarvik_start "$zarvik"
keys x
type_text FEH
keys Return
peak=$(sed -n 's/^VmHWM: *//p' "/proc/$zarvik_pid/status")
keys Escape a
zarvik_wait
echo "VmHWM $peak (target under 25 MB)"

echo "== ZHAP-sized work, headless (0) and in the window (1)"
"$build/bench/window_bench" --benchmark_filter=Zhap
