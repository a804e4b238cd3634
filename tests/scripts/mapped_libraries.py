"""The shared libraries a run of the shell has mapped once it shows its first screen; used by
backend_libraries.sh.

usage: mapped_libraries.py headless|terminal|sdl ZARVIK STDERR_FILE [VAR=value ...]
The run is started with that backend (terminal: on a pseudo-terminal of its own; sdl: on
the X display in DISPLAY), its maps are read once its screen is there (the banner written,
the terminal taken over or the banner written to it, the window shown), and it is stopped
with SIGTERM. Prints the file
name of every library mapped, one a line, then `status N`; a run that ended by itself
before showing anything prints only its status."""
import os
import signal
import subprocess
import sys
import time

mode, zarvik, err_path = sys.argv[1:4]
# The assignments are the shell's alone (a broken library in LD_LIBRARY_PATH is not ours).
env = dict(os.environ, ZARVIK_VIDEO=mode, **dict(a.split("=", 1) for a in sys.argv[4:]))
err = open(err_path, "wb")
deadline = time.monotonic() + 20


def libraries(pid):
    names = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            base = os.path.basename(path)
            if ".so" in base:
                names.add(base)
    return sorted(names)


def read_until(fd, markers, proc):
    seen = b""
    os.set_blocking(fd, False)
    while not any(m in seen for m in markers) and proc.poll() is None and time.monotonic() < deadline:
        try:
            seen += os.read(fd, 65536)
        except BlockingIOError:
            time.sleep(0.01)
        except OSError:  # the terminal's other side closed
            break
    return any(m in seen for m in markers)


if mode == "terminal":
    master, slave = os.openpty()
    proc = subprocess.Popen([zarvik], stdin=slave, stdout=slave, stderr=err, env=env,
                            start_new_session=True)
    os.close(slave)
    # The terminal taken over, or the banner as plain text when it could not be.
    shown = read_until(master, (b"\033[?1049h", b"Zarvikon"), proc)
elif mode == "headless":
    proc = subprocess.Popen([zarvik], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err,
                            env=env)
    shown = read_until(proc.stdout.fileno(), (b"Zarvikon",), proc)
else:
    proc = subprocess.Popen([zarvik], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=err, env=env)
    shown = False
    while not shown and proc.poll() is None and time.monotonic() < deadline:
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^ZARVIK 1\.0$"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        time.sleep(0.02)

if shown and proc.poll() is None:
    print("\n".join(libraries(proc.pid)))
if proc.poll() is None:
    proc.send_signal(signal.SIGTERM)
try:
    status = proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
    status = proc.wait()
print(f"status {status}")
