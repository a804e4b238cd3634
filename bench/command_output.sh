#!/usr/bin/env bash
# What commands print, against st, under one private Xvfb: `cat` of 10 and 100 MiB of Latin
# text and of UTF-8 Hindi, `seq 1 1000000` and `yes | head -n 2000000`, each run by the shell
# headless (the whole process, hyperfine) and in the window (Enter to the command's own note
# that it is done), side by side with `st -e sh -c 'COMMAND'` and with the pseudo-terminal
# alone (bench/pty_floor: the command's output read and thrown away) in the same run; and
# the peak memory of the window after the biggest `cat`; and how soon Ctrl+C reaches `yes`.
# usage: bench/command_output.sh [BUILD_DIR] [SIZES_IN_MIB...]   (default sizes: 10 100)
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
xvfb_start
for tool in hyperfine st xdotool; do
  command -v $tool >/dev/null || { echo "missing $tool: scripts/install-deps --bench"; exit 1; }
done

# Latin: lines of about 60 characters of words; Hindi: common words, about ten to a line.
python3 "$here/sample_text.py" "$work" latin,hindi "${sizes[@]}"
cd "$work"

# window_command COMMAND: seconds from Enter to the end of COMMAND in the window. Keys typed
# while a command runs go to it, so the command line itself notes when it is done; the shell
# is ended afterwards.
window_command() {
  rm -f "$work/done.t"
  zarvik_start "$zarvik"
  keys x
  type_text "$1; date +%s.%N >done.t"
  local t0=$(date +%s.%N)
  xdotool key Return
  local waited=0
  until [ -s "$work/done.t" ] || ((waited++ > 60000)); do sleep 0.005; done
  echo "$(cat "$work/done.t") - $t0" | bc
  keys Escape x
  # The next run must not find this one's window: a shell still ending is stopped.
  zarvik_wait >/dev/null || { kill "$zarvik_pid" 2>/dev/null; wait "$zarvik_pid" 2>/dev/null; }
}

commands=()
for kind in latin hindi; do
  for size in "${sizes[@]}"; do commands+=("cat $kind$size.txt"); done
done
commands+=("seq 1 1000000" "yes | head -n 2000000")

n=0
for command in "${commands[@]}"; do
  n=$((n + 1))
  cat >"$work/headless$n" <<SH
#!/usr/bin/env bash
printf 'x%s\r\033x' '$command' | ZARVIK_VIDEO=headless ZARVIK_DRIVE_C=$work "$zarvik" >/dev/null
SH
  printf '#!/bin/sh\ncd %s && exec st -e sh -c %q\n' "$work" "$command" >"$work/st$n"
  # The floor: the command in a pseudo-terminal whose output is read and thrown away.
  printf '#!/bin/sh\ncd %s && exec %q %q\n' "$work" "$build/bench/pty_floor" "$command" >"$work/floor$n"
  chmod +x "$work/headless$n" "$work/st$n" "$work/floor$n"
  runs=5
  [[ $command == *100.txt ]] && runs=3
  echo "== $command: headless, window, st -e sh -c '$command' ($runs runs each)"
  hyperfine -i --warmup 1 --runs $runs -N --export-json "$work/h$n.json" "$work/headless$n" \
    "$work/st$n" "$work/floor$n" 2>&1 | grep -E 'Time|±' | grep -v '^ *$'
  window=()
  for ((i = 0; i < runs; ++i)); do window+=("$(window_command "$command")"); done
  python3 - "$work/h$n.json" "$command" "${window[*]}" <<'PY'
import json, statistics, sys
shell, st, floor = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
window = statistics.median(float(t) for t in sys.argv[3].split())
print(f"{sys.argv[2]}, medians: headless {shell:.3f} s, window {window:.3f} s, st {st:.3f} s,"
      f" the pseudo-terminal alone {floor:.3f} s ({floor / st:.2f}x st):"
      f" headless {shell / st:.2f}x st (goal 0.5), window {window / st:.2f}x st (goal 0.7)")
PY
done

# Peak memory of the window after the biggest cat (its VmHWM, read before it ends).
big=${sizes[-1]}
for kind in latin hindi; do
  rm -f "$work/done.t"
  zarvik_start "$zarvik"
  keys x
  type_text "cat $kind$big.txt; date >done.t"
  xdotool key Return
  until [ -s "$work/done.t" ]; do sleep 0.05; done
  sleep 0.5
  hwm=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$zarvik_pid/status")
  echo "peak memory of the window after cat of $big MiB of $kind: $hwm MB (goal 20 MB)"
  keys Escape x
  zarvik_wait >/dev/null || { kill "$zarvik_pid" 2>/dev/null; wait "$zarvik_pid" 2>/dev/null; }
done

# Ctrl+C while `yes` floods the window: from the key to the command's own note that the
# interrupt reached it (its shell's trap), median of 5.
stops=()
for ((i = 0; i < 5; ++i)); do
  rm -f "$work/done.t"
  zarvik_start "$zarvik"
  keys x
  type_text "trap 'date +%s.%N >done.t' INT; yes"
  xdotool key Return
  sleep 1
  t0=$(date +%s.%N)
  xdotool key ctrl+c
  waited=0
  until [ -s "$work/done.t" ] || ((waited++ > 2000)); do sleep 0.005; done
  stops+=("$(echo "$(cat "$work/done.t") - $t0" | bc)")
  keys Escape x
  zarvik_wait >/dev/null || { kill "$zarvik_pid" 2>/dev/null; wait "$zarvik_pid" 2>/dev/null; }
done
python3 -c "import statistics, sys; print(f'Ctrl+C to the interrupt reaching yes in the window, median {statistics.median(float(t) for t in sys.argv[1:]) * 1e3:.0f} ms (goal 100 ms)')" "${stops[@]}"
