#!/usr/bin/env bash
# The window against its targets, under a private Xvfb, all in one run:
#   start to the first picture, against `st -e true` (hyperfine; st comes from stterm),
#   peak memory of a window session (VmHWM), under 25 MB,
#   ZHAP-sized work in the window against headless (window_bench), within 1.3x.
# usage: bench/window_bench.sh [BUILD_DIR]   (scripts/install-deps --bench gets the tools)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
zarvik=$build/zarvik
source "$here/../tests/scripts/xvfb.bash"
xvfb_start
for tool in hyperfine st; do
  command -v $tool >/dev/null || { echo "missing $tool: scripts/install-deps --bench"; exit 1; }
done

# The shell's start to its first picture: the run is ended (SIGTERM, read as a close) as
# soon as its window is there; polling adds a few milliseconds to the shell's side only.
cat >"$work/first_picture" <<SH
#!/usr/bin/env bash
ZARVIK_VIDEO=sdl ZARVIK_DRIVE_C=$work "$zarvik" </dev/null >/dev/null 2>&1 &
p=\$!
until xdotool search --onlyvisible --name '^ZARVIK 1\.0\$' >/dev/null 2>&1; do :; done
kill -TERM \$p
wait \$p
SH
chmod +x "$work/first_picture"
echo "== start to first picture"
# st may end with status 1 ("couldn't read from shell") when its child is already gone: the
# time is still the time, so failures are ignored.
hyperfine -i --warmup 3 --runs 20 -N --export-json "$work/first.json" 'st -e true' \
  "$work/first_picture" 2>&1 | grep -v '^ *$'
python3 - "$work/first.json" <<'PY'
import json, sys
st, shell = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"first picture, medians: st {st * 1e3:.1f} ms, ZARVIK {shell * 1e3:.1f} ms, {shell / st:.2f}x st")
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
