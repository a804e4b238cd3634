"""Scoring of OCR readings against the words that were drawn: character error rate, word
accuracy and a per-letter confusion count, all from edit-distance alignments.

Pure Python without third-party modules, so that its test runs wherever python3 does.
"""
import unicodedata
from collections import Counter, defaultdict

# An alignment step: (reference unit or None, hypothesis unit or None). A match has both
# equal, a substitution both different, a deletion no hypothesis, an insertion no reference.
DELETED = "∅"


# Zero-width joiner and non-joiner only steer the shaping of a conjunct; a reading that
# carries them (tesseract writes क्‍या for क्या) has not misread anything.
INVISIBLE = dict.fromkeys((0x200C, 0x200D))


def nfc(text):
    return unicodedata.normalize("NFC", text.translate(INVISIBLE))


def without_spaces(text):
    return "".join(text.split())


def levenshtein(ref, hyp):
    """Edit distance between two sequences (insertions, deletions, substitutions cost 1)."""
    previous = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        current = [i]
        for j, h in enumerate(hyp, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1,
                               previous[j - 1] + (r != h)))
        previous = current
    return previous[-1]


def align(ref, hyp):
    """A minimal-cost alignment of two sequences as a list of (ref, hyp) pairs, None on the
    side that has no unit. Walking back from the ends, where several steps are optimal, a
    match comes first, then a deletion, then a substitution, then an insertion: a letter
    read together with its sign as one (है as ई) counts as the letter misread and the sign
    lost, and the counts are the same every run."""
    n, m = len(ref), len(hyp)
    cost = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        cost[i][0] = i
    for j in range(m + 1):
        cost[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            cost[i][j] = min(cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                             cost[i - 1][j - 1] + (ref[i - 1] != hyp[j - 1]))
    steps = []
    i, j = n, m
    while i > 0 or j > 0:
        diagonal = i > 0 and j > 0 and cost[i][j] == cost[i - 1][j - 1] + (ref[i - 1] != hyp[j - 1])
        if diagonal and ref[i - 1] == hyp[j - 1]:
            steps.append((ref[i - 1], hyp[j - 1]))
            i, j = i - 1, j - 1
        elif i > 0 and cost[i][j] == cost[i - 1][j] + 1:
            steps.append((ref[i - 1], None))
            i -= 1
        elif diagonal:
            steps.append((ref[i - 1], hyp[j - 1]))
            i, j = i - 1, j - 1
        else:
            steps.append((None, hyp[j - 1]))
            j -= 1
    steps.reverse()
    return steps


class Units:
    """Cuts text into the letters of the key chart: a nukta letter (क़) or a sign is one
    unit; a code point that the chart lacks is a unit of its own."""

    def __init__(self, letters):
        self.letters = sorted({nfc(s) for s in letters}, key=lambda s: (-len(s), s))

    def split(self, text):
        text = nfc(text)
        units, i = [], 0
        while i < len(text):
            for letter in self.letters:
                if text.startswith(letter, i):
                    units.append(letter)
                    i += len(letter)
                    break
            else:
                units.append(text[i])
                i += 1
        return units


class Reading:
    """The scores of one OCR setting over all lines: edit distance on NFC code points
    without spaces, words read exactly (by a word-level alignment per line), and for each
    reference letter what it was read as."""

    def __init__(self, units):
        self.units = units
        self.errors = 0
        self.chars = 0
        self.words_right = 0
        self.words = 0
        self.read_as = defaultdict(Counter)   # reference letter -> Counter(hypothesis unit)
        self.inserted = Counter()

    def add_line(self, ref, hyp):
        ref, hyp = nfc(ref), nfc(hyp)
        r, h = without_spaces(ref), without_spaces(hyp)
        self.errors += levenshtein(r, h)
        self.chars += len(r)
        ref_words = ref.split()
        self.words += len(ref_words)
        self.words_right += sum(1 for a, b in align(ref_words, hyp.split()) if a is not None and a == b)
        for a, b in align(self.units.split(r), self.units.split(h)):
            if a is None:
                self.inserted[b] += 1
            else:
                self.read_as[a][DELETED if b is None else b] += 1

    @property
    def cer(self):
        return self.errors / self.chars if self.chars else 0.0

    @property
    def word_accuracy(self):
        return self.words_right / self.words if self.words else 0.0


def median(values):
    values = sorted(values)
    if not values:
        return 0.0
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


def confusions(readings):
    """Sums the per-letter counts of several readings: letter -> Counter(read as)."""
    total = defaultdict(Counter)
    for reading in readings:
        for letter, counts in reading.read_as.items():
            total[letter].update(counts)
    return total


def misread_rate(counts, letter):
    seen = sum(counts.values())
    return (seen - counts[letter]) / seen if seen else 0.0


def worst_first(table):
    """The letters of a confusion table, the most often misread first; equal rates by the
    letter's code points, so the order does not depend on the order of counting."""
    return sorted(table, key=lambda letter: (-misread_rate(table[letter], letter), letter))
