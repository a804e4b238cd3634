#!/usr/bin/env python3
"""program_key_table.py LOG: presses every key of the table below with xdotool into the
focused window, where raw_key_reader.py is logging to LOG, and checks the bytes that arrive
for each against xterm's (with its Alt sending Escape first, XTerm*metaSendsEscape). Prints
a FAIL line for each row that differs; the exit status is 1 when any did."""
import os
import subprocess
import sys
import time

# xdotool's name for the key: the bytes xterm sends for it.
TABLE = [
    ("a", b"a"),
    ("shift+a", b"A"),
    ("Return", b"\r"),
    ("BackSpace", b"\x7f"),
    ("Tab", b"\t"),
    ("Escape", b"\x1b"),
    ("ctrl+a", b"\x01"),
    ("ctrl+c", b"\x03"),
    ("ctrl+space", b"\x00"),
    ("ctrl+2", b"\x00"),
    ("ctrl+bracketleft", b"\x1b"),
    ("ctrl+slash", b"\x1f"),
    ("ctrl+1", b"1"),
    ("ctrl+BackSpace", b"\x08"),
    ("ctrl+Return", b"\r"),
    ("ctrl+Tab", b"\t"),
    ("shift+Tab", b"\x1b[Z"),
    ("ctrl+shift+Tab", b"\x1b[Z"),
    ("alt+x", b"\x1bx"),
    ("alt+b", b"\x1bb"),
    ("alt+f", b"\x1bf"),
    ("alt+shift+x", b"\x1bX"),
    ("alt+1", b"\x1b1"),
    ("alt+shift+1", b"\x1b!"),
    ("alt+BackSpace", b"\x1b\x7f"),
    ("alt+Tab", b"\x1b\t"),
    ("alt+Escape", b"\x1b\x1b"),
    ("ctrl+alt+f", b"\x1b\x06"),
    ("Up", b"\x1b[A"),
    ("shift+Up", b"\x1b[1;2A"),
    ("ctrl+Up", b"\x1b[1;5A"),
    ("ctrl+Left", b"\x1b[1;5D"),
    ("ctrl+Right", b"\x1b[1;5C"),
    ("ctrl+shift+Right", b"\x1b[1;6C"),
    ("alt+Left", b"\x1b[1;3D"),
    ("ctrl+alt+Up", b"\x1b[1;7A"),
    ("Home", b"\x1b[H"),
    ("shift+Home", b"\x1b[1;2H"),
    ("ctrl+End", b"\x1b[1;5F"),
    ("Delete", b"\x1b[3~"),
    ("ctrl+Delete", b"\x1b[3;5~"),
    ("Prior", b"\x1b[5~"),
    ("ctrl+Next", b"\x1b[6;5~"),
    ("F1", b"\x1bOP"),
    ("shift+F1", b"\x1b[1;2P"),
    ("ctrl+F1", b"\x1b[1;5P"),
    ("alt+F1", b"\x1b[1;3P"),
    ("F5", b"\x1b[15~"),
    ("ctrl+F5", b"\x1b[15;5~"),
    ("F12", b"\x1b[24~"),
    ("shift+F12", b"\x1b[24;2~"),
    ("KP_Enter", b"\r"),
]


def size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def arrived(log, before):
    """What LOG got after `before` bytes, once it has stopped growing."""
    deadline = time.time() + 3
    while size(log) == before and time.time() < deadline:
        time.sleep(0.02)
    last = -1
    while size(log) != last:
        last = size(log)
        time.sleep(0.12)
    with open(log, "rb") as f:
        f.seek(before)
        return f.read()


def main():
    log = sys.argv[1]
    failed = False
    for key, want in TABLE:
        before = size(log)
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
        got = arrived(log, before)
        if got != want:
            print(f"FAIL ({key}): {got!r}, xterm sends {want!r}")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
