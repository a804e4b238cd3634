# Shared by the benchmarks that time the window under their private Xvfb (xvfb.bash sourced
# first, $zarvik set). Sourced, not run.

# window_run TEXT: seconds from Enter to the end of the run, the whole command typed at
# once; the run ends at the Escape and the last key typed behind it, once the output is done.
window_run() {
  zarvik_start "$zarvik"
  keys x
  type_text "$1"
  local t0=$(date +%s.%N)
  xdotool key Return Escape x
  wait "$zarvik_pid"  # at once, where zarvik_wait looks only every 0.1 s
  local t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc
}
