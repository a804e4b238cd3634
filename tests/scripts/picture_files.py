"""Reads the pictures the window tests compare, with python3 alone, so they need nothing
built: the shell's screenshots (8-bit palette PNGs) and xwd dumps of windows."""
import struct
import zlib


def read_png(path):
    """Returns (width, height, palette bytes, rows of colour indices)."""
    data = open(path, "rb").read()
    pos, idat, info, palette = 8, b"", None, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR": info = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE": palette = body
        elif kind == b"IDAT": idat += body
        pos += size + 12
    width, height, depth, colour = info[:4]
    assert depth == 8 and colour == 3, path + " is not an 8-bit palette PNG"
    raw, rows, prev = zlib.decompress(idat), [], bytearray(width)
    for y in range(height):
        f, row = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a, b, c = (row[x - 1] if x else 0), prev[x], (prev[x - 1] if x else 0)
            if f == 1: row[x] = (row[x] + a) & 255
            elif f == 2: row[x] = (row[x] + b) & 255
            elif f == 3: row[x] = (row[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    return width, height, palette, rows


def read_xwd(path):  # a 24/32-bit TrueColor window dump: rows of (r, g, b)
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header, width, height, order, bpp, line = h[0], h[4], h[5], h[7], h[11], h[12]
    masks, ncolours = h[14:17], h[19]
    assert bpp == 32, f"{bpp} bits a pixel"
    start = header + ncolours * 12
    fmt = "<I" if order == 0 else ">I"
    def channel(v, m):
        shift = (m & -m).bit_length() - 1
        return (v & m) >> shift
    rows = []
    for y in range(height):
        row = data[start + y * line:start + y * line + width * 4]
        rows.append([tuple(channel(v, m) for m in masks)
                     for (v,) in struct.iter_unpack(fmt, row)])
    return width, height, rows
