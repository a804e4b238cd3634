"""The picture a terminal window shows (an xwd dump) against the headless screenshot of the
same keys; used by terminal_window.bash."""
import sys

import picture_files
from picture_files import read_xwd

PALETTE = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]


def read_png(path):  # rows of colour indices
    width, height, _, rows = picture_files.read_png(path)
    return width, height, rows


def box(width, height, lit):
    xs, ys = [], []
    for y in range(height):
        for x in range(width):
            if lit(x, y): xs.append(x); ys.append(y)
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def exact(png, xwd, margin=0):
    """Every pixel at the whole-number scale found from the lit boxes."""
    pw, ph, picture = read_png(png)
    tw, th, shown = read_xwd(xwd)
    for y in range(th):
        for x in range(tw):
            if x < margin or y < margin or x >= tw - margin or y >= th - margin:
                shown[y][x] = (0, 0, 0)
    px0, py0, px1, py1 = box(pw, ph, lambda x, y: picture[y][x] != 0)
    tx0, ty0, tx1, ty1 = box(tw, th, lambda x, y: max(shown[y][x]) > 8)
    scale = round((tx1 - tx0) / (px1 - px0))
    if scale < 1 or (tx1 - tx0) != scale * (px1 - px0) or (ty1 - ty0) != scale * (py1 - py0):
        fail(f"FAIL: the lit box {tx1 - tx0}x{ty1 - ty0} is no whole multiple of "
             f"{px1 - px0}x{py1 - py0}")
    ox, oy = tx0 - px0 * scale, ty0 - py0 * scale
    if ox < 0 or oy < 0 or ox + pw * scale > tw or oy + ph * scale > th:
        fail("FAIL: the picture is not wholly in the window")
    wrong = 0
    for y in range(ph * scale):
        for x in range(pw * scale):
            want = PALETTE[picture[y // scale][x // scale]]
            got = shown[oy + y][ox + x]
            if any(abs(g - w) > 3 for g, w in zip(got, want)): wrong += 1
    if wrong:
        fail(f"FAIL: {wrong} of {pw * ph * scale * scale} terminal pixels differ")
    print(f"PASS: {pw}x{ph} at scale {scale}, at ({ox}, {oy}) in the window, every pixel")


def scaled_down(png, xwd, least=0.3):
    """A picture scaled down to fit: its lit box the headless one made smaller in both
    directions alike, by no more than `least` times, wholly inside the window."""
    pw, ph, picture = read_png(png)
    tw, th, shown = read_xwd(xwd)
    px0, py0, px1, py1 = box(pw, ph, lambda x, y: picture[y][x] != 0)
    tx0, ty0, tx1, ty1 = box(tw, th, lambda x, y: max(shown[y][x]) > 8)
    r = (tx1 - tx0) / (px1 - px0)
    if not least < r < 1:
        fail(f"FAIL: the picture is {r:.2f} times its size, not scaled down to more than {least}")
    if abs((ty1 - ty0) - r * (py1 - py0)) > 2:
        fail(f"FAIL: the lit box {tx1 - tx0}x{ty1 - ty0} is not {px1 - px0}x{py1 - py0} "
             f"made {r:.2f} times smaller: a part of the picture is cut off")
    if tx1 >= tw or ty1 >= th:
        fail("FAIL: the picture reaches the window's edge")
    print(f"PASS: {pw}x{ph} scaled down {r:.2f} times, wholly in the {tw}x{th} window")


def fail(message):
    sys.exit(message)


if __name__ == "__main__":
    if sys.argv[1] == "exact":
        exact(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 0)
    else:
        scaled_down(sys.argv[2], sys.argv[3], float(sys.argv[4]) if len(sys.argv) > 4 else 0.3)
