#!/usr/bin/env python3
"""raw_key_reader.py LOG [modes]: reads its terminal in raw mode and appends every byte that
arrives to LOG, as it comes, until two Ctrl+D in a row. With `modes` it first turns on
application cursor keys, mouse reports with drags (1002, SGR 1006) and bracketed paste, and prints
SELECT ME on the second row; the terminal is put back at the end. Started by the window
tests as the program that keys are typed into."""
import os
import sys
import termios
import tty

log = sys.argv[1]
MODES = "\033[?1h\033[?1002h\033[?1006h\033[?2004h\033[2;1HSELECT ME\r\n"
modes = MODES if sys.argv[2:] == ["modes"] else ""
old = termios.tcgetattr(0)
tty.setraw(0)
try:
    os.write(1, (modes + "ready\r\n").encode())
    with open(log, "ab", buffering=0) as f:
        tail = b""
        while True:
            b = os.read(0, 4096)
            if not b:
                break
            f.write(b)
            tail = (tail + b)[-2:]
            if tail == b"\x04\x04":
                break
finally:
    if modes:
        os.write(1, b"\033[?1l\033[?1002l\033[?1006l\033[?2004l")
    termios.tcsetattr(0, termios.TCSADRAIN, old)
