#!/usr/bin/env python3
"""A window read by xwd (TrueColor, 32 bits a pixel) as a PNG, without ImageMagick.
usage: xwd_to_png.py WINDOW.xwd OUT.png"""
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header, width, height, order, line, masks, ncolours = h[0], h[4], h[5], h[7], h[12], h[14:17], h[19]
start, fmt = header + ncolours * 12, "<I" if order == 0 else ">I"
shifts = [(m & -m).bit_length() - 1 for m in masks]
raw = bytearray()
for y in range(height):
    raw.append(0)
    for (v,) in struct.iter_unpack(fmt, data[start + y * line:start + y * line + width * 4]):
        raw += bytes(((v & m) >> s) & 255 for m, s in zip(masks, shifts))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
