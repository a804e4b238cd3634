#!/usr/bin/env bash
# ZHAP of a 1 MiB text file on a pseudo-terminal whose output a reader drains, with the
# terminal backend in each mode against the headless backend on the same terminal (raw, so
# that its keys are bytes as they are typed). The time runs from the Enter of the command to
# the file that a command typed ahead behind it writes once ZHAP is done; the bytes are what
# the terminal was sent meanwhile.
# usage: bench/terminal_zhap.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
work=$(mktemp -d)
export XDG_STATE_HOME=$work/state  # the runs' history, never the developer's
trap 'rm -rf "$work"' EXIT
python3 - "$build/zarvik" "$work" <<'PY'
import os, pty, random, select, signal, struct, sys, time, fcntl, termios, tty
zarvik, work = sys.argv[1], sys.argv[2]
random.seed(1)
words = "HM KHANa KHa REHe HE MERa NaM RaM HE YH KITaB BHUT ACCHI HE DUNIYa".split()
out, n = [], 0
while n < 1 << 20:
    line = " ".join(random.choice(words) for _ in range(12))[:60] + "\n"
    out.append(line); n += len(line)
open(work + "/big.txt", "w").write("".join(out)[:1 << 20])

def run(video, graphics):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        env = dict(os.environ, ZARVIK_VIDEO=video, ZARVIK_DRIVE_C=work, TERM="xterm-256color")
        if graphics: env["ZARVIK_TERMINAL"] = graphics
        os.execve(zarvik, [zarvik], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 61, 200, 2000, 1220))
    if video == "headless": tty.setraw(fd)
    done = work + "/done.txt"
    if os.path.exists(done): os.unlink(done)
    def drain(seconds, until=None):
        got, end = 0, time.monotonic() + seconds
        while time.monotonic() < end and not (until and os.path.exists(until)):
            r, _, _ = select.select([fd], [], [], 0.001)
            if r:
                try: got += len(os.read(fd, 1 << 20))
                except OSError: break
        return got
    drain(0.5)
    os.write(fd, b"x"); drain(0.5)
    os.write(fd, b"ZHAP big.txt"); drain(0.5)
    start = time.monotonic()
    os.write(fd, b"\recho > done.txt\r")
    got = drain(60, done)
    took = time.monotonic() - start
    os.kill(pid, signal.SIGTERM); drain(0.3); os.waitpid(pid, 0); os.close(fd)
    return took, got

rows = [("headless", "headless", None)] + [(m, "terminal", m) for m in ("text", "sixel", "kitty", "symbols")]
base = None
for name, video, graphics in rows:
    times, sent = [], 0
    for _ in range(3):
        t, got = run(video, graphics)
        times.append(t); sent = got
    best = min(times)
    base = base or best
    print(f"ZHAP 1 MiB, {name:8}: {best * 1000:7.0f} ms (best of 3), {sent / 1e6:6.2f} MB to the terminal, {best / base:4.2f}x headless")
PY
