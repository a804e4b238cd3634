#!/usr/bin/env python3
"""Text for the benchmarks: each kind's words in lines, a MiB made once and repeated to each
size. latin: English words, lines of about 60 characters; keys: the romanised words ZHAP
shows, the same lines; hindi: common words in Devanagari, about ten to a line.

usage: sample_text.py DIR KIND[,KIND...] SIZE_IN_MIB...   writes DIR/KINDSIZE.txt
"""
import random
import sys

WORDS = {
    "latin": ("the quick brown fox jumps over a lazy dog while seven wizards box and hum", 12, 60),
    "keys": ("HM KHANa KHa REHe HE MERa NaM RaM HE YH KITaB BHUT ACCHI HE DUNIYa", 12, 60),
    "hindi": ("हम खाना खा रहे हैं मेरा नाम राम है यह किताब बहुत अच्छी है दुनिया", 10, 1000),
}


def mib(words, per_line, limit):
    out, n = [], 0
    while n < 1 << 20:
        line = " ".join(random.choice(words) for _ in range(per_line))[:limit] + "\n"
        out.append(line)
        n += len(line.encode())
    # A whole MiB, less a character cut at its end.
    return "".join(out).encode()[:1 << 20].decode(errors="ignore").encode()


def main():
    work, kinds, sizes = sys.argv[1], sys.argv[2].split(","), [int(s) for s in sys.argv[3:]]
    random.seed(1)  # the same text every run, kind after kind
    for kind in kinds:
        words, per_line, limit = WORDS[kind]
        block = mib(words.split(), per_line, limit)
        for size in sizes:
            with open(f"{work}/{kind}{size}.txt", "wb") as f:
                for _ in range(size):
                    f.write(block)


main()
