"""The scoring of the legibility benchmark (bench/legibility_score.py): edit distance, the
alignment behind the confusion table, the cutting into chart letters, CER and word accuracy."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))
import legibility_score as score  # noqa: E402

UNITS = score.Units(["क", "क़", "म", "प", "र", "न", "ा", "े", "ि", "ह", "ै"])


class EditDistance(unittest.TestCase):
    def test_distances(self):
        for ref, hyp, want in (("", "", 0), ("abc", "", 3), ("", "ab", 2), ("kitten", "sitting", 3),
                               ("मेरा", "पेरा", 1), ("नाम", "नाम", 0), ("है", "ई", 2)):
            with self.subTest(ref=ref, hyp=hyp):
                self.assertEqual(score.levenshtein(ref, hyp), want)
                self.assertEqual(score.levenshtein(hyp, ref), want)

    def test_alignment_costs_the_distance_and_keeps_both_sides(self):
        for ref, hyp in (("मेरा", "पेरा"), ("नाम", "ना"), ("का", "काम"), ("abcdef", "azced"), ("", "xy")):
            with self.subTest(ref=ref, hyp=hyp):
                steps = score.align(ref, hyp)
                self.assertEqual("".join(a for a, _ in steps if a), ref)
                self.assertEqual("".join(b for _, b in steps if b), hyp)
                self.assertEqual(sum(a != b for a, b in steps), score.levenshtein(ref, hyp))

    def test_alignment_pairs_the_misread_letter(self):
        self.assertEqual(score.align(list("मेरा"), list("पेरा"))[0], ("म", "प"))
        self.assertIn(("म", None), score.align(list("नाम"), list("ना")))


class Letters(unittest.TestCase):
    def test_a_nukta_letter_is_one_unit_however_it_was_written(self):
        self.assertEqual(UNITS.split("क़लम"), ["क़", "ल", "म"])
        self.assertEqual(UNITS.split("\u0958"), ["क़"])    # the precomposed qa, NFC-decomposed

    def test_cer_and_word_accuracy_over_lines(self):
        r = score.Reading(UNITS)
        r.add_line("मेरा नाम", "पेरा नाम")          # one letter of seven, one word of two
        r.add_line("है", "ई")                       # both of two letters, the word
        r.add_line("क्या", "क\u094d\u200dया")           # a joiner in the reading is no error
        self.assertEqual((r.errors, r.chars), (3, 7 + 2 + 4))
        self.assertAlmostEqual(r.cer, 3 / 13)
        self.assertAlmostEqual(r.word_accuracy, 2 / 4)
        self.assertEqual(r.read_as["म"], {"प": 1, "म": 1})
        self.assertEqual(r.read_as["ह"], {"ई": 1})
        self.assertEqual(r.read_as["ै"], {score.DELETED: 1})

    def test_worst_first_and_median(self):
        table = {"म": {"प": 3, "म": 1}, "न": {"न": 4}, "क": {"र": 3, "क": 1}}
        self.assertEqual(score.worst_first(table), ["क", "म", "न"])
        self.assertEqual(score.median([0.5, 0.1, 0.3]), 0.3)
        self.assertEqual(score.median([0.4, 0.1, 0.3, 0.2]), 0.25)


if __name__ == "__main__":
    unittest.main()
