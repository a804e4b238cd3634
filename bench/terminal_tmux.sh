#!/usr/bin/env bash
# ZHAP of a 10 MiB text file in tmux (160x50), with the terminal backend (text, as is chosen
# where the terminal shows no pictures) against the headless backend in the same pane (raw, so that its keys are
# bytes as they are typed). The time runs from the Enter of the command to the file that a
# command typed ahead behind it writes once ZHAP is done. Best of 3.
# usage: bench/terminal_tmux.sh [BUILD_DIR] [MIB]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
mib=${2:-10}
command -v tmux >/dev/null || { echo "terminal_tmux: tmux is needed" >&2; exit 1; }
work=$(mktemp -d)
export XDG_STATE_HOME=$work/state  # the runs' history, never the developer's
socket=$work/tmux
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
python3 - "$work/big.txt" "$mib" <<'PY'
import random, sys
random.seed(1)
words = "HM KHANa KHa REHe HE MERa NaM RaM HE YH KITaB BHUT ACCHI HE DUNIYa".split()
size, out, n = int(sys.argv[2]) << 20, [], 0
while n < size:
    line = " ".join(random.choice(words) for _ in range(12))[:60] + "\n"
    out.append(line); n += len(line)
open(sys.argv[1], "w").write("".join(out)[:size])
PY

run() {  # run VIDEO: prints the seconds ZHAP took
  local video=$1 prefix=""
  [[ $video == headless ]] && prefix="stty raw -echo;"
  rm -f "$work/done.txt" "$work/status"
  tmux -S "$socket" -f /dev/null new-session -d -x 160 -y 50 \
    "cd '$work' && $prefix env -u ZARVIK_TERMINAL COLORTERM=truecolor ZARVIK_VIDEO=$video \
     ZARVIK_DRIVE_C='$work' '$build/zarvik' 2>/dev/null; echo \$? >'$work/status'"
  sleep 1
  tmux -S "$socket" send-keys -l x
  sleep 0.5
  tmux -S "$socket" send-keys -l "ZHAP big.txt"
  sleep 0.5
  local start end
  start=$(date +%s.%N)
  tmux -S "$socket" send-keys -l $'\recho > done.txt\r'
  while [[ ! -e $work/done.txt ]]; do sleep 0.01; done
  end=$(date +%s.%N)
  tmux -S "$socket" kill-server 2>/dev/null
  sleep 0.3
  echo "$end - $start" | bc
}

best() {  # best VIDEO: the least of 3 runs
  local b="" t i
  for i in 1 2 3; do
    t=$(run "$1")
    if [[ -z $b ]] || (( $(echo "$t < $b" | bc) )); then b=$t; fi
  done
  echo "$b"
}

headless=$(best headless)
terminal=$(best terminal)
printf 'ZHAP %d MiB in tmux, headless: %6.0f ms (best of 3)\n' "$mib" "$(echo "$headless * 1000" | bc)"
printf 'ZHAP %d MiB in tmux, terminal: %6.0f ms (best of 3), %.2fx headless\n' "$mib" \
  "$(echo "$terminal * 1000" | bc)" "$(echo "$terminal / $headless" | bc -l)"
