"""How well the shell's glyphs read: the same Hindi words typed into the shell (headless)
and drawn with Noto Sans Devanagari at the same headline-to-baseline height, both read by
Tesseract's Hindi model over a grid of settings, scored by character error rate, word
accuracy and a per-letter confusion table. With --compare, a picture of every letter of the
key chart, the shell's beside the font's, instead.

Run through bench/legibility.sh, which passes the build directory. Needs Debian's
python3-pil (with libraqm0 for HarfBuzz shaping), tesseract-ocr, tesseract-ocr-hin and
fonts-noto-core (scripts/install-deps --bench).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont, features

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import legibility_score as score  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_WORDS = os.path.join(HERE, "legibility-words.txt")
DEFAULT_SENTENCES = os.path.join(HERE, "legibility-sentences.txt")
SOURCE = os.path.dirname(HERE)
FONT = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"
MONO_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
CELL = (8, 16)            # pixels of a terminal cell when the shell is read through one
LABEL_FONT = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"

# Letters that sit on the baseline and have nothing above the headline: the ink height of
# this string is the headline-to-baseline height on both sides.
MEASURE_TEXT = "पनमबवग"

# The shell's screen: LIKHO writes from the line below the prompt; every text line here is
# preceded by an empty one, so line j (from 1) has its origin at y = 44 j and owns the rows
# from 21 above to 22 below it, nothing of a neighbour's reach. Nine such lines fit before
# the screen would scroll (the prompt after the ninth comes at y = 440).
LINE_PITCH = 22
BAND_ORIGIN = LINE_PITCH - 1
LINES_PER_SESSION = 9
LINE_WIDTH = 560          # pixels of the longest line of words, below LIKHO's 620
FULL_ADVANCE, HALF_ADVANCE = 11, 5
HALF_KEYS, ZERO_KEYS = set("aiIoO"), set("eEuU")

PAD = 8                   # white pixels round each line at 1x, before scaling
PSMS = (6, 7, 11)
SCALES = (1, 2, 3, 4)
FILTERS = (("point", Image.NEAREST), ("bicubic", Image.BICUBIC))
SIDES = ("ZARVIK", "Noto Sans Devanagari")
CONSOLE_COLOUR = 7        # a command's output, as the console draws it
CONSOLE_EDGE = 8          # ... and the edges of its Devanagari, a darker step
EDGE_GREY = 128           # dark grey on black is half way from the paper to light grey
OUTPUT_ROWS = {"vga": 16, "ega": 14}  # pixel rows of a console row
OUTPUT_SCREEN_HEIGHT = {"vga": 480, "ega": 350}


def fail(message):
    sys.exit("legibility: " + message)


# --- the key chart and the words ---------------------------------------------------------

def read_chart(path):
    """The Devanagari letters of data/keys.tsv in table order: (text, name, class)."""
    letters, seen = [], set()
    with open(path, encoding="utf-8") as f:
        header = None
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            if header is None:
                header = cols
                continue
            row = dict(zip(header, cols))
            text = score.nfc("".join(chr(int(u[2:], 16)) for u in row["unicode"].split()))
            if not any("\u0900" <= c <= "\u097f" for c in text) or text in seen:
                continue
            seen.add(text)
            letters.append((text, row["name"], row["class"]))
    return letters


def read_words(path):
    with open(path, encoding="utf-8") as f:
        words = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    if not words:
        fail(path + ": no words")
    for w in words:
        if len(w.split()) != 1:
            fail("%s: %r is more than one word" % (path, w))
    return [score.nfc(w) for w in words]


def read_lines(path, zarvik_text, line_width):
    """Lines of words as they stand in the file, one a line, each checked to fit the line."""
    with open(path, encoding="utf-8") as f:
        lines = [score.nfc(" ".join(line.split())) for line in f
                 if line.strip() and not line.startswith("#")]
    if not lines:
        fail(path + ": no lines")
    for line, keys in zip(lines, to_keys(zarvik_text, lines)):
        if advance(keys) > line_width:
            fail("%s: %r is wider than %d pixels on the shell's screen" % (path, line, line_width))
    return lines


def to_keys(zarvik_text, lines):
    """The keys that draw each line, from zarvik-text from-unicode."""
    run = subprocess.run([zarvik_text, "from-unicode"], input="\n".join(lines).encode() + b"\n",
                         capture_output=True)
    if run.returncode != 0 or run.stderr:
        fail("zarvik-text from-unicode: " + run.stderr.decode(errors="replace").strip())
    keys = run.stdout.split(b"\n")[:-1]
    if len(keys) != len(lines):
        fail("zarvik-text from-unicode gave %d lines for %d" % (len(keys), len(lines)))
    return keys


def advance(keys):
    return sum(0 if chr(k) in ZERO_KEYS else HALF_ADVANCE if chr(k) in HALF_KEYS
               else FULL_ADVANCE for k in keys)


def pack_lines(words, zarvik_text, line_width=LINE_WIDTH):
    """Words in their order, as many to a line as fit in line_width on the shell's screen."""
    word_keys = to_keys(zarvik_text, words)
    lines, current, width = [], [], 0
    for word, keys in zip(words, word_keys):
        w = advance(keys)
        if current and width + FULL_ADVANCE + w > line_width:
            lines.append(" ".join(current))
            current, width = [], 0
        width += (FULL_ADVANCE if current else 0) + w
        current.append(word)
    if current:
        lines.append(" ".join(current))
    return lines


# --- the two sides, drawn ----------------------------------------------------------------

def crop_ink(image, pad):
    """A black-on-white greyscale image cut to its ink, with pad white pixels round it."""
    box = Image.eval(image, lambda v: 255 - v).getbbox()
    if box is None:
        box = (0, 0, 1, 1)
    inked = image.crop(box)
    out = Image.new("L", (inked.width + 2 * pad, inked.height + 2 * pad), 255)
    out.paste(inked, (pad, pad))
    return out


def ink_rows(image):
    """The first and last row with a pixel darker than mid-grey; (0, 0) for no ink."""
    rows = [y for y in range(image.height)
            if min(image.crop((0, y, image.width, y + 1)).getdata()) < 128]
    return (rows[0], rows[-1]) if rows else (0, 0)


def ink_height(image):
    top, bottom = ink_rows(image)
    return bottom - top + 1 if min(image.getdata()) < 128 else 0


def shell_lines(build, glyph_file, lines, work, terminal=None, composition="seed", zhap=False):
    """Each line typed into the shell with LIKHO (with zhap, a UTF-8 file of the lines shown
    by ZHAP), headless, cut out of the screenshot black on white (colour 0 is the
    background; every other colour is ink), as the band of rows that the line owns, the
    line's origin at row BAND_ORIGIN. composition: ZARVIK_COMPOSITION."""
    zarvik_text = os.path.join(build, "zarvik-text")
    glyphc = os.path.join(build, "tools", "glyphc", "glyphc")
    keys = to_keys(zarvik_text, lines)
    images = []
    # A zoomed terminal shows the part of the screen round what was typed last: one line a
    # session, shorter than that part is wide, so that the part stays at the top left.
    per_session = 1 if terminal and symbols_zoom(*terminal) > 1 else LINES_PER_SESSION
    for start in range(0, len(lines), per_session):
        chunk = keys[start:start + per_session]
        drive = tempfile.mkdtemp(dir=work, prefix="session-")
        compiled = subprocess.run([glyphc, glyph_file, os.path.join(drive, "data.dat")],
                                  capture_output=True, text=True)
        if compiled.returncode != 0:
            fail("glyphc: " + compiled.stderr.strip())
        session = b" LIKHO W.TXT\r" + b"".join(b"\r" + k + b"\r" for k in chunk) + b"\033"
        if zhap:
            # An empty line before each, as LIKHO's lines have: the same bands.
            with open(os.path.join(drive, "T.TXT"), "w", encoding="utf-8") as f:
                f.write("".join("\n" + text + "\n" for text in lines[start:start + per_session]))
            session = b" ZHAP T.TXT\r\033"
        shot = os.path.join(drive, "shot.png")
        if terminal:
            # Typed as the Devanagari text itself: a terminal takes the keys beyond ASCII
            # that way, through the key table.
            typed = b" LIKHO W.TXT\r" + b"".join(
                b"\r" + text.encode("utf-8") + b"\r"
                for text in lines[start:start + per_session]) + b"\033"
            screen = terminal_screen(build, drive, typed, terminal)
        else:
            env = dict(os.environ, ZARVIK_VIDEO="headless", ZARVIK_DRIVE_C=drive,
                       ZARVIK_SCREENSHOT=shot, ZARVIK_COMPOSITION=composition)
            run = subprocess.run([os.path.join(build, "zarvik")], input=session, cwd=drive,
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if run.returncode != 0 or not os.path.exists(shot):
                fail("zarvik did not write its screenshot: " + run.stderr.decode(errors="replace"))
            screen = Image.open(shot)
            if screen.mode != "P":
                fail("the screenshot is not palette-indexed")
            screen = screen.point(lambda v: 255 if v == 0 else 0).convert("L")
        # LIKHO's file holds what was typed, a line of it for each screen line: a line that
        # had wrapped at the right edge would show here as one line too many.
        if not zhap:
            with open(os.path.join(drive, "W.TXT"), "rb") as f:
                if f.read() != b"".join(b"\r\n" + k + b"\r\n" for k in chunk):
                    fail("the shell's LIKHO file differs from the keys typed (a line wrapped?)")
        for j in range(1, len(chunk) + 1):
            y = 2 * LINE_PITCH * j
            band = screen.crop((0, y - BAND_ORIGIN, screen.width, y + LINE_PITCH + 1))
            top, bottom = ink_rows(band)
            if min(band.getdata()) < 128 and (top == 0 or bottom == band.height - 1):
                print("legibility: warning: the glyphs of %r reach the edge of the rows that "
                      "the line owns; what lies beyond is cut off" % lines[start + j - 1],
                      file=sys.stderr)
            images.append(band)
    return images


def output_lines(build, lines, adapter, work):
    """The lines as a command's output: a file of them, an empty line between two, shown by
    `cat` through the command processor, headless, on `adapter`; each line cut from the
    screenshot as the console row it stands on, the console's colour ink on white and its
    edges grey. As many lines to a run as the screen holds without scrolling."""
    cell = OUTPUT_ROWS[adapter]
    per_run = (OUTPUT_SCREEN_HEIGHT[adapter] // cell - 4) // 2
    rows = []
    for start in range(0, len(lines), per_run):
        rows += output_run(build, lines[start:start + per_run], adapter, work)
    return rows


def output_run(build, lines, adapter, work):
    drive = tempfile.mkdtemp(dir=work, prefix="output-%s-" % adapter)
    with open(os.path.join(drive, "W.TXT"), "w", encoding="utf-8") as f:
        f.write("".join(line + "\n\n" for line in lines))
    shot = os.path.join(drive, "shot.png")
    env = dict(os.environ, ZARVIK_VIDEO="headless", ZARVIK_DRIVE_C=drive, ZARVIK_SCREENSHOT=shot,
               ZARVIK_ADAPTER=adapter, COMSPEC="/bin/sh")
    run = subprocess.run([os.path.join(build, "zarvik")], input=b" cat W.TXT\r\033", cwd=drive,
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if run.returncode != 0 or not os.path.exists(shot):
        fail("zarvik did not write its screenshot: " + run.stderr.decode(errors="replace"))
    screen = Image.open(shot)
    if screen.mode != "P":
        fail("the screenshot is not palette-indexed")
    cell = OUTPUT_ROWS[adapter]
    ink = screen.point(lambda v: 0 if v == CONSOLE_COLOUR else
                       EDGE_GREY if v == CONSOLE_EDGE else 255).convert("L")
    rows = []
    for top in range(0, ink.height - cell + 1, cell):
        band = ink.crop((0, top, ink.width, top + cell))
        if min(band.getdata()) < 128:
            rows.append(band)
    if len(rows) != len(lines):
        fail("%d console rows of output on %s for %d lines" % (len(rows), adapter, len(lines)))
    return rows


# --- the shell's side through a terminal --------------------------------------------------

# The quadrants of each block element (U+2580 to U+259F) that are lit: upper left, upper
# right, lower left, lower right; a half or eighth block by the rectangle it fills instead.
QUADRANTS = {0x2596: "0010", 0x2597: "0001", 0x2598: "1000", 0x2599: "1011", 0x259A: "1001",
             0x259B: "1110", 0x259C: "1101", 0x259D: "0100", 0x259E: "0110", 0x259F: "0111"}
SHADES = {0x2591: 0.25, 0x2592: 0.5, 0x2593: 0.75}
ANSI = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170),
        (0, 170, 170), (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85),
        (255, 255, 85), (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255)]


def xterm_colour(n):
    if n < 16:
        return ANSI[n]
    if n < 232:
        n -= 16
        level = [0, 95, 135, 175, 215, 255]
        return (level[n // 36], level[n // 6 % 6], level[n % 6])
    v = 8 + 10 * (n - 232)
    return (v, v, v)


def parse_pane(text):
    """tmux capture-pane -e: each line's cells as (character, foreground, background)."""
    grid = []
    for line in text.split("\n"):
        fg, bg, reverse, cells = (170, 170, 170), (0, 0, 0), False, []
        for sgr, ch in re.findall(r"\x1b\[([0-9;:]*)m|(.)", line):
            if ch:
                f, b = (bg, fg) if reverse else (fg, bg)
                cells.append((ch, f, b))
                continue
            p = [int(x) if x else 0 for x in re.split("[;:]", sgr)] if sgr else [0]
            i = 0
            while i < len(p):
                v = p[i]
                if v == 0:
                    fg, bg, reverse = (170, 170, 170), (0, 0, 0), False
                elif v == 7:
                    reverse = True
                elif v == 27:
                    reverse = False
                elif 30 <= v <= 37: fg = ANSI[v - 30]
                elif 40 <= v <= 47: bg = ANSI[v - 40]
                elif 90 <= v <= 97: fg = ANSI[v - 82]
                elif 100 <= v <= 107: bg = ANSI[v - 92]
                elif v == 39: fg = (170, 170, 170)
                elif v == 49: bg = (0, 0, 0)
                elif v in (38, 48) and i + 1 < len(p):
                    if p[i + 1] == 2 and i + 4 < len(p):
                        c = tuple(p[i + 2:i + 5]); i += 4
                    elif p[i + 1] == 5 and i + 2 < len(p):
                        c = xterm_colour(p[i + 2]); i += 2
                    else:
                        c = None
                    if c is not None:
                        if v == 38: fg = c
                        else: bg = c
                i += 1
        grid.append(cells)
    return grid


def draw_cell(draw, font, x, y, ch, fg, bg):
    """One cell as a terminal draws it: block elements as the rectangles they stand for (as
    terminals draw them, whatever the font), anything else in the monospace font."""
    w, h = CELL
    draw.rectangle((x, y, x + w - 1, y + h - 1), fill=bg)
    c = ord(ch)
    if ch == " ":
        return
    if c in SHADES:
        k = SHADES[c]
        mixed = tuple(int(f * k + b * (1 - k)) for f, b in zip(fg, bg))
        draw.rectangle((x, y, x + w - 1, y + h - 1), fill=mixed)
    elif c in QUADRANTS:
        q = QUADRANTS[c]
        for i, (qx, qy) in enumerate(((0, 0), (1, 0), (0, 1), (1, 1))):
            if q[i] == "1":
                draw.rectangle((x + qx * w // 2, y + qy * h // 2,
                                x + (qx + 1) * w // 2 - 1, y + (qy + 1) * h // 2 - 1), fill=fg)
    elif 0x2581 <= c <= 0x2588:  # lower eighths to the full block
        top = y + h - (c - 0x2580) * h // 8
        draw.rectangle((x, top, x + w - 1, y + h - 1), fill=fg)
    elif c == 0x2580:
        draw.rectangle((x, y, x + w - 1, y + h // 2 - 1), fill=fg)
    elif 0x2589 <= c <= 0x258F:  # left sevenths to the left eighth
        right = x + (0x2590 - c) * w // 8
        draw.rectangle((x, y, right - 1, y + h - 1), fill=fg)
    elif c == 0x2590:
        draw.rectangle((x + w // 2, y, x + w - 1, y + h - 1), fill=fg)
    elif c == 0x2594:
        draw.rectangle((x, y, x + w - 1, y + h // 8 - 1), fill=fg)
    elif c == 0x2595:
        draw.rectangle((x + w - w // 8, y, x + w - 1, y + h - 1), fill=fg)
    else:
        draw.text((x, y), ch, font=font, fill=fg)


def symbols_layout(columns, rows):
    """The cells the shell's picture takes in symbols mode in a terminal with no pixel size
    (platform/terminal/terminal_layout.cpp): the 4:3 shape in cells twice as high as wide."""
    w = min(columns, 320)
    h = w * 0.5 * 0.75
    if h > min(rows, 240):
        h = min(rows, 240)
        w = min(w, h * 4 / 3 / 0.5)
    w, h = max(1, min(int(w + 0.5), columns)), max(1, min(int(h + 0.5), rows))
    return (columns - w) // 2, (rows - h) // 2, w, h


def symbols_zoom(columns, rows):
    """How many times the terminal backend enlarges the part of the screen it shows in
    symbols mode (platform/terminal/terminal_layout.cpp), 1 under ZARVIK_TERMINAL_ZOOM=off."""
    w = symbols_layout(columns, rows)[2]
    if os.environ.get("ZARVIK_TERMINAL_ZOOM") == "off" or w >= 320:
        return 1
    return min(4, -(-480 // w))


def terminal_screen(build, drive, session, size):
    """The session typed into the shell in symbols mode in tmux of `size` cells, the pane's
    picture cells drawn as a terminal draws them and brought to 640x480, as a greyscale
    image: black where the picture is black, white where it is lit."""
    columns, rows = size
    socket = os.path.join(drive, "tmux")
    zarvik = os.path.join(build, "zarvik")
    command = ("cd '%s' && env COLORTERM=truecolor ZARVIK_VIDEO=terminal ZARVIK_TERMINAL=symbols "
               "ZARVIK_TERMINAL_ZOOM=%s ZARVIK_DRIVE_C='%s' '%s' 2>/dev/null"
               % (drive, "auto" if symbols_zoom(columns, rows) > 1 else "off", drive, zarvik))
    tmux = ["tmux", "-S", socket]
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", str(columns), "-y",
                           str(rows), command], check=True)
    try:
        def capture():
            return subprocess.run(tmux + ["capture-pane", "-p", "-e"], capture_output=True,
                                  check=True).stdout.decode("utf-8", errors="replace")

        def settle():
            last, same = None, 0
            for _ in range(200):
                time.sleep(0.1)
                now = capture()
                same = same + 1 if now == last else 0
                last = now
                if same >= 5:
                    break
            return last

        time.sleep(0.5)
        # All but the closing Escape, a line at a time, never a character cut in two.
        for part in re.split(b"(?<=\r)", session[:-1]):
            if part:
                subprocess.run(tmux + ["send-keys", "-H"] + ["%02x" % b for b in part],
                               check=True)
                time.sleep(0.05)
        pane = parse_pane(settle())
        subprocess.run(tmux + ["send-keys", "-H", "1b"], check=True)
        time.sleep(0.3)
        subprocess.run(tmux + ["send-keys", "-H", "1b"], check=True)
        time.sleep(0.3)
        subprocess.run(tmux + ["send-keys", "-H", "78"], check=True)
        time.sleep(0.5)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
    left, top, w, h = symbols_layout(columns, rows)
    image = Image.new("RGB", (w * CELL[0], h * CELL[1]), (0, 0, 0))
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(MONO_FONT, CELL[1] - 3)
    for cy in range(h):
        cells = pane[top + cy] if top + cy < len(pane) else []
        for cx in range(w):
            if left + cx < len(cells):
                ch, fg, bg = cells[left + cx]
                draw_cell(draw, font, cx * CELL[0], cy * CELL[1], ch, fg, bg)
    zoom = symbols_zoom(columns, rows)
    grey = image.convert("L").resize((640 // zoom, 480 // zoom), Image.BICUBIC)
    if zoom > 1:
        # The part shown is the top left of the screen (see shell_lines).
        screen = Image.new("L", (640, 480), 0)
        screen.paste(grey, (0, 0))
        grey = screen
    return grey.point(lambda v: 0 if v > 40 else 255)


def font_for_height(height):
    """The pixel size of Noto Sans Devanagari whose MEASURE_TEXT is height rows high."""
    best = None
    for size in range(6, 80):
        font = ImageFont.truetype(FONT, size, layout_engine=ImageFont.Layout.RAQM)
        h = ink_height(draw_text(font, MEASURE_TEXT))
        if best is None or abs(h - height) < abs(best[1] - height):
            best = (size, h, font)
    return best


def draw_text(font, text):
    left, top, right, bottom = font.getbbox(text)
    image = Image.new("L", (right - left + 8, bottom - top + 8), 255)
    ImageDraw.Draw(image).text((4 - left, 4 - top), text, font=font, fill=0)
    return crop_ink(image, 0)


# --- reading -----------------------------------------------------------------------------

def settings():
    """(name, psm, scale, filter): every page segmentation mode at every scale, 1x once and
    each larger scale with each filter."""
    grid = []
    for psm in PSMS:
        for scale in SCALES:
            for fname, _ in (FILTERS[:1] if scale == 1 else FILTERS):
                grid.append(("psm %2d %dx %s" % (psm, scale, fname if scale > 1 else "-"),
                             psm, scale, fname))
    return grid


def scaled(image, scale, fname):
    if scale == 1:
        return image
    return image.resize((image.width * scale, image.height * scale), dict(FILTERS)[fname])


def write_variants(side_dir, images):
    """The line images at every scale and filter, and a list file of each for tesseract."""
    lists = {}
    for scale in SCALES:
        for fname, _ in (FILTERS[:1] if scale == 1 else FILTERS):
            paths = []
            for n, image in enumerate(images):
                path = os.path.join(side_dir, "line%02d-%dx-%s.png" % (n + 1, scale, fname))
                scaled(crop_ink(image, PAD), scale, fname).save(path)
                paths.append(path)
            listfile = os.path.join(side_dir, "list-%dx-%s.txt" % (scale, fname))
            with open(listfile, "w") as f:
                f.write("".join(p + "\n" for p in paths))
            lists[(scale, fname)] = listfile
    return lists


def tesseract(listfile, psm, count):
    """One tesseract run over a list of line images; the reading of each line."""
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    run = subprocess.run(["tesseract", listfile, "-", "-l", "hin", "--oem", "1", "--psm", str(psm)],
                         capture_output=True, env=env)
    if run.returncode != 0:
        fail("tesseract: " + run.stderr.decode(errors="replace").strip())
    pages = run.stdout.decode("utf-8", errors="replace").split("\f")
    if len(pages) == count + 1 and not pages[-1].strip():
        pages.pop()
    if len(pages) != count:
        fail("tesseract gave %d pages for %d images" % (len(pages), count))
    return [" ".join(p.split()) for p in pages]


def read_all(work, sides, jobs):
    """{side: {setting name: [reading of each line]}}, tesseract runs in parallel."""
    tasks = []
    for side, images in sides.items():
        side_dir = os.path.join(work, side.split()[0].lower())
        os.makedirs(side_dir, exist_ok=True)
        lists = write_variants(side_dir, images)
        for name, psm, scale, fname in settings():
            tasks.append((side, name, lists[(scale, fname)], psm, len(images)))
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda t: tesseract(t[2], t[3], t[4]), tasks))
    readings = {side: {} for side in sides}
    for (side, name, _, _, _), lines in zip(tasks, results):
        readings[side][name] = lines
    return readings


# --- the report --------------------------------------------------------------------------

def score_all(lines, readings, units):
    scored = {}
    for side, by_setting in readings.items():
        scored[side] = {}
        for name, hyps in by_setting.items():
            r = score.Reading(units)
            for ref, hyp in zip(lines, hyps):
                r.add_line(ref, hyp)
            scored[side][name] = r
    return scored


def percent(x):
    return "<1 %" if 0 < x < 0.005 else "%3.0f %%" % (100 * x)


def report(lines, words, readings, scored, heights, chart, out):
    names = {text: name for text, name, _ in chart}
    classes = {text: cls for text, _, cls in chart}
    grid = [s[0] for s in settings()]
    side_a, side_b = SIDES
    w = out.write
    marks = sum(1 for word in words if not any(c.isalpha() for c in word))
    w("Words: %d and %d marks in %d lines; %d settings of tesseract -l hin (page segmentation "
      "%s; %s; %s)\n" % (len(words) - marks, marks, len(lines), len(grid), ", ".join(map(str, PSMS)),
         ", ".join("%dx" % s for s in SCALES), " and ".join(f for f, _ in FILTERS)))
    w("Headline to baseline: %s %d px; %s %d px at a size of %d px\n\n" % heights)

    w("%-26s %-24s %s\n" % ("", side_a, side_b))
    for label, key, best in (("CER", "cer", min), ("word accuracy", "word_accuracy", max)):
        for what in ("median", "best"):
            cells = []
            for side in SIDES:
                values = {n: getattr(scored[side][n], key) for n in grid}
                if what == "median":
                    cells.append("%.3f" % score.median(values.values()))
                else:
                    top = best(values.values())
                    at = min(n for n in grid if values[n] == top)
                    cells.append("%.3f (%s)" % (top, at.replace("  ", " ")))
            w("%-26s %-24s %s\n" % ("%s, %s" % (label, what), cells[0], cells[1]))

    w("\nEvery setting           %-16s %s\n" % (side_a, side_b))
    w("%-22s %7s %7s   %7s %7s\n" % ("", "CER", "words", "CER", "words"))
    for n in grid:
        a, b = scored[side_a][n], scored[side_b][n]
        w("%-22s %7.3f %7.3f   %7.3f %7.3f\n" % (n, a.cer, a.word_accuracy, b.cer, b.word_accuracy))

    middle = sorted(grid, key=lambda n: (scored[side_a][n].cer, n))[len(grid) // 2]
    w("\nThe lines of %s and what they read as at %s, the setting of the median CER:\n"
      % (side_a, middle.replace("  ", " ")))
    for ref, hyp in zip(lines, readings[side_a][middle]):
        w("  %s\n  %s\n\n" % (ref, hyp))

    table = score.confusions(scored[side_a].values())
    font_table = score.confusions(scored[side_b].values())
    w("Letters of %s, the most often misread first, over all %d settings\n"
      "(n: occurrences in the words; misread: share of the n x %d readings; ∅: not read):\n"
      % (side_a, len(grid), len(grid)))
    w("%-6s %-12s %3s %8s  %-46s %s\n" % ("letter", "name", "n", "misread", "read as", side_b))
    for letter in score.worst_first(table):
        counts = table[letter]
        seen = sum(counts.values())
        wrong = [(c, h) for h, c in counts.items() if h != letter]
        wrong.sort(key=lambda ch: (-ch[0], ch[1]))
        read_as = ", ".join("%s %s" % (h, percent(c / seen).strip()) for c, h in wrong[:5])
        w("%-6s %-12s %3d %8s  %-46s %s\n" % (
            letter, names.get(letter, "?"), seen // len(grid),
            percent(score.misread_rate(counts, letter)), read_as,
            percent(score.misread_rate(font_table[letter], letter))))

    inserted = sum((r.inserted for r in scored[side_a].values()), score.Counter())
    if inserted:
        w("\nRead where %s drew nothing (all settings): %s\n" % (side_a, ", ".join(
            "%s %d" % (h, c) for h, c in sorted(inserted.items(), key=lambda hc: (-hc[1], hc[0]))[:12])))

    often = [letter for letter in score.worst_first(table)
             if classes.get(letter) == "consonant"
             and sum(table[letter].values()) // len(grid) >= 3
             and score.misread_rate(table[letter], letter) > 0.25]
    w("\nConsonants in 3 or more places misread in more than a quarter of the readings: %s\n"
      % (" ".join(often) if often else "none"))


def write_readings(path, lines, readings):
    with open(path, "w", encoding="utf-8") as f:
        f.write("side\tsetting\tline\treference\treading\n")
        for side in SIDES:
            for name in sorted(readings[side]):
                for n, (ref, hyp) in enumerate(zip(lines, readings[side][name]), 1):
                    f.write("%s\t%s\t%d\t%s\t%s\n" % (side, name, n, ref, hyp))


# --- the comparison picture --------------------------------------------------------------

CLASS_LABELS = {"consonant": "consonant", "vowel-sign": "vowel sign", "sign": "sign",
                "independent-vowel": "vowel", "punctuation": "mark"}


def chart_samples(chart):
    """What the picture shows of each letter: a sign on क, anything else alone."""
    return [("क" + text if cls in ("vowel-sign", "sign") else text,
             "%s  %s" % (name, CLASS_LABELS.get(cls, cls))) for text, name, cls in chart]


def ink_columns(image):
    box = Image.eval(image, lambda v: 255 - v).getbbox()
    return (box[0], box[2]) if box else (0, 1)


def compare_picture(build, glyph_file, chart, out_path, work, zoom=4):
    """Every letter of the chart, the shell's glyphs beside Noto Sans Devanagari at the
    same headline-to-baseline height, both on the same baseline, upscaled by zoom without
    smoothing; grey guides mark the shell's headline and baseline."""
    samples = chart_samples(chart)
    bands = shell_lines(build, glyph_file, [MEASURE_TEXT] + [s for s, _ in samples], work)
    headline, baseline = ink_rows(bands[0])
    size, _, font = font_for_height(baseline - headline + 1)
    # Where Noto's baseline must go for its MEASURE_TEXT to end on the shell's baseline row.
    probe = Image.new("L", (400, 200), 255)
    ImageDraw.Draw(probe).text((10, 100), MEASURE_TEXT, font=font, fill=0, anchor="ls")
    font_baseline = baseline + (100 - ink_rows(probe)[1])

    def font_band(text):
        image = Image.new("L", (font.getbbox(text)[2] + 20, bands[0].height), 255)
        ImageDraw.Draw(image).text((4, font_baseline), text, font=font, fill=0, anchor="ls")
        return image

    pairs = []
    for band, (text, _) in zip(bands[1:], samples):
        pair = []
        for image in (band, font_band(text)):
            left, right = ink_columns(image)
            pair.append(image.crop((max(left - 1, 0), 0, right + 1, image.height)))
        pairs.append(pair)
    top = min(ink_rows(p)[0] for pair in pairs for p in pair) - 1
    bottom = max(ink_rows(p)[1] for pair in pairs for p in pair) + 2
    label_font = ImageFont.truetype(LABEL_FONT, 13)
    gap = 3 * zoom
    cell_w = max(150, max(sum(p.width for p in pair) * zoom + 3 * gap for pair in pairs))
    cell_h = (bottom - top) * zoom + 24
    columns = 8
    rows = (len(pairs) + columns - 1) // columns
    sheet = Image.new("L", (columns * cell_w, rows * cell_h + 24), 255)
    draw = ImageDraw.Draw(sheet)
    draw.text((4, 4), "left: ZARVIK, the glyphs of %s   right: Noto Sans Devanagari at %d px   "
              "both x%d; grey: the shell's headline and baseline"
              % (os.path.relpath(glyph_file, SOURCE), size, zoom), font=label_font, fill=0)
    for n, ((_, label), pair) in enumerate(zip(samples, pairs)):
        x0, y0 = (n % columns) * cell_w, (n // columns) * cell_h + 24
        draw.rectangle((x0, y0, x0 + cell_w - 1, y0 + cell_h - 1), outline=160)
        draw.text((x0 + 4, y0 + 2), label, font=label_font, fill=0)
        for row in (headline, baseline):
            y = y0 + 20 + (row - top) * zoom + zoom // 2
            draw.line((x0 + 2, y, x0 + cell_w - 3, y), fill=215)
        x = x0 + gap
        for p in pair:
            big = p.crop((0, top, p.width, bottom)).resize((p.width * zoom, (bottom - top) * zoom),
                                                           Image.NEAREST)
            # Ink over the guides: darker of the two.
            region = sheet.crop((x, y0 + 20, x + big.width, y0 + 20 + big.height))
            sheet.paste(Image.composite(big, region, big.point(lambda v: 255 if v < 255 else 0)),
                        (x, y0 + 20))
            x += big.width + gap
    sheet.save(out_path)
    print("wrote %s: %d letters, Noto Sans Devanagari at %d px" % (out_path, len(pairs), size))


# --- main --------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build directory (zarvik, zarvik-text, glyphc)")
    parser.add_argument("--glyphs", default=os.path.join(SOURCE, "data", "glyphs.txt"),
                        help="the glyph source to measure (default data/glyphs.txt)")
    parser.add_argument("--words", default=DEFAULT_WORDS)
    parser.add_argument("--lines", metavar="FILE",
                        help="lines of words to read as they stand, one a line, instead of "
                             "the words packed into lines (bench/legibility-sentences.txt: "
                             "sentences no glyph work was tuned on)")
    parser.add_argument("--zhap", action="store_true",
                        help="show the lines as a UTF-8 file through ZHAP instead of typing "
                             "them into LIKHO")
    parser.add_argument("--composition", choices=("seed", "joined"), default="seed",
                        help="ZARVIK_COMPOSITION of the shell's side (default seed)")
    parser.add_argument("--compare", metavar="PNG",
                        help="write the side-by-side picture of every letter instead")
    parser.add_argument("--output", action="store_true",
                        help="measure the words as a command's output (cat through the command "
                             "processor) on VGA and on EGA instead of typed")
    parser.add_argument("--keep", metavar="DIR",
                        help="keep the line images and every reading (readings.tsv) in DIR")
    parser.add_argument("--zoom", type=int, default=4, help="the picture's upscaling (default 4)")
    parser.add_argument("--terminal", metavar="COLUMNSxROWS",
                        help="read the shell through the terminal backend's symbols in tmux of "
                             "that size, drawn in cells of 8x16 pixels")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                        help="tesseract runs at once (default: every core)")
    args = parser.parse_args()

    if not features.check("raqm"):
        fail("Pillow has no raqm layout: install libraqm0 (scripts/install-deps --bench)")
    for path in (FONT, LABEL_FONT):
        if not os.path.exists(path):
            fail(path + " is missing: install fonts-noto-core (scripts/install-deps --bench)")
    if shutil.which("tesseract") is None:
        fail("no tesseract: install tesseract-ocr-hin (scripts/install-deps --bench)")
    build = os.path.abspath(args.build)
    chart = read_chart(os.path.join(SOURCE, "data", "keys.tsv"))

    work = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="legibility-")
    os.makedirs(work, exist_ok=True)
    # The sessions' history is kept with the rest of the work, never in the developer's own.
    os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
    try:
        if args.compare:
            compare_picture(build, os.path.abspath(args.glyphs), chart, args.compare, work,
                            max(1, args.zoom))
            return
        zarvik_text = os.path.join(build, "zarvik-text")

        def lines_of(line_width):
            if args.lines:
                return read_lines(args.lines, zarvik_text, line_width)
            return pack_lines(read_words(args.words), zarvik_text, line_width)

        lines = lines_of(LINE_WIDTH)
        words = [w for line in lines for w in line.split()]
        if args.output:
            # The words, and the sentences nothing was tuned on, unless a list was named.
            lists = [("the words", lines)]
            if not args.lines and args.words == DEFAULT_WORDS:
                lists.append(("the sentences", read_lines(DEFAULT_SENTENCES, zarvik_text,
                                                          LINE_WIDTH)))
            units = score.Units(text for text, _, _ in chart)
            for name, measured in lists:
                for adapter in OUTPUT_ROWS:
                    side_work = tempfile.mkdtemp(dir=work, prefix=adapter + "-")
                    drawn = [crop_ink(band, 0) for band in
                             output_lines(build, [MEASURE_TEXT] + measured, adapter, side_work)]
                    height = ink_height(drawn[0])
                    size, font_height, font = font_for_height(height)
                    sides = {SIDES[0]: drawn[1:],
                             SIDES[1]: [draw_text(font, line) for line in measured]}
                    readings = read_all(side_work, sides, args.jobs)
                    scored = score_all(measured, readings, units)
                    print("=== A command's output on %s (cat of %s through the command "
                          "processor)\n" % (adapter.upper(), name))
                    report(measured, [w for line in measured for w in line.split()], readings,
                           scored, (SIDES[0], height, SIDES[1], font_height, size), chart,
                           sys.stdout)
                    print()
                    if args.keep:
                        write_readings(os.path.join(side_work, "readings.tsv"), measured,
                                       readings)
            return
        terminal = None
        line_width = LINE_WIDTH
        if args.terminal:
            if shutil.which("tmux") is None or not os.path.exists(MONO_FONT):
                fail("--terminal needs tmux and fonts-dejavu-core")
            terminal = tuple(int(v) for v in args.terminal.lower().split("x"))
            zoom = symbols_zoom(*terminal)
            if zoom > 1:
                line_width = 640 // zoom - 2 * FULL_ADVANCE
            print("Terminal %dx%d: symbols zoomed %dx" % (terminal + (zoom,)))
        lines = lines_of(line_width)
        if args.composition != "seed" or args.zhap:
            print("Composition %s, shown by %s" % (args.composition,
                                                   "ZHAP" if args.zhap else "LIKHO"))
        drawn = [crop_ink(band, 0) for band in
                 shell_lines(build, os.path.abspath(args.glyphs), [MEASURE_TEXT] + lines, work,
                             terminal, args.composition, args.zhap)]
        # The font's side is drawn at the height of the shell's own glyphs, also when the
        # shell is read through a terminal.
        shell_height = ink_height(drawn[0]) if not terminal else ink_height(
            crop_ink(shell_lines(build, os.path.abspath(args.glyphs), [MEASURE_TEXT], work)[0], 0))
        size, font_height, font = font_for_height(shell_height)
        sides = {SIDES[0]: drawn[1:], SIDES[1]: [draw_text(font, line) for line in lines]}
        readings = read_all(work, sides, args.jobs)
        units = score.Units(text for text, _, _ in chart)
        scored = score_all(lines, readings, units)
        report(lines, words, readings, scored,
               (SIDES[0], shell_height, SIDES[1], font_height, size), chart, sys.stdout)
        if args.keep:
            write_readings(os.path.join(work, "readings.tsv"), lines, readings)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
