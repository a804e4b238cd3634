// The glyph renderer, checked through the line and outtextxy calls it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glyph/glyph.h"
#include "platform/bgi/bgi.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes rec(unsigned char key, char op, std::uint16_t x, std::uint16_t y) {
  return {key, static_cast<unsigned char>(op), static_cast<unsigned char>(x & 0xFF),
          static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(y & 0xFF),
          static_cast<unsigned char>(y >> 8), 0};
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Drawn in whatever colour is selected: the renderer never changes it.
bgi::Call ln(int x1, int y1, int x2, int y2) { return {'l', x1, y1, x2, y2, bgi::getcolor(), {}}; }

}  // namespace
namespace bgi {
void PrintTo(const Call& c, std::ostream* o) {
  *o << c.op << "(" << c.x1 << "," << c.y1;
  if (c.op == 'l') *o << " " << c.x2 << "," << c.y2;
  else *o << " \"" << c.text << "\"";
  *o << ")";
}
}  // namespace bgi
namespace {

class Glyph : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals();
    bgi::set_recorder(&calls);
  }
  void TearDown() override {
    bgi::set_recorder(nullptr);
    if (fp) dos::fclose(fp);
    reset_globals();
  }
  void use(const Bytes& file) {
    if (fp) dos::fclose(fp);
    fp = dos::fopen_memory(file.data(), file.size());
  }
  std::vector<bgi::Call> draw(const Bytes& file, std::int16_t kx, std::int16_t ky,
                              unsigned char c) {
    use(file);
    calls.clear();
    drawsingle(kx, ky, c);
    return calls;
  }
  std::vector<bgi::Call> calls;
};

// ---- the point transform and the pen ------------------------------------------------------

struct TransformCase {
  const char* what;
  Bytes file;
  std::int16_t kx, ky;
  std::vector<bgi::Call> expected;
};

TEST_F(Glyph, TransformsPointsAndCarriesThePen) {
  const TransformCase cases[] = {
      {"worked example: (70,90) at origin (100,50) ends at (103,54)",
       cat({rec('k', 'I', 30, 30), rec('k', 'L', 70, 90)}), 100, 50, {ln(100, 50, 103, 54)}},
      {"negative origin truncates toward zero: -13.625 is -13",
       cat({rec('k', 'I', 30, 30), rec('k', 'l', 35, 30)}), -14, -12, {ln(-14, -12, -13, -12)}},
      {"a line before any move starts at the origin", cat({rec('k', 'L', 70, 90)}), 100, 50,
       {ln(100, 50, 103, 54)}},
      {"below 30 wraps modulo 65536 to about 4915 pixels",
       cat({rec('k', 'I', 30, 30), rec('k', 'L', 29, 30), rec('k', 'L', 30, 0)}), 0, 0,
       {ln(0, 0, 4915, 0), ln(4915, 0, 0, 4912)}},
      {"an inert opcode neither draws nor moves the pen",
       cat({rec('k', 'I', 30, 30), rec('k', 'x', 200, 200), rec('k', 'i', 200, 200),
            rec('k', 'L', 70, 30)}),
       0, 0, {ln(0, 0, 3, 0)}},
      {"a move starts a new polyline",
       cat({rec('k', 'I', 30, 30), rec('k', 'L', 70, 30), rec('k', 'I', 30, 70),
            rec('k', 'L', 70, 70)}),
       0, 0, {ln(0, 0, 3, 0), ln(0, 3, 3, 3)}},
      {"other glyphs' records are passed over; case matters",
       cat({rec('K', 'I', 30, 30), rec('K', 'L', 90, 90)}), 0, 0, {}},
      {"the pen is carried across records of other glyphs",
       cat({rec('k', 'I', 70, 30), rec('m', 'I', 30, 30), rec('m', 'L', 90, 90),
            rec('k', 'L', 70, 70)}),
       0, 0, {ln(3, 0, 3, 3)}},
  };
  for (const TransformCase& c : cases) EXPECT_EQ(draw(c.file, c.kx, c.ky, 'k'), c.expected) << c.what;
}

TEST_F(Glyph, InterleavedRecordsDrawTheSamePolylinesAsGrouped) {
  const Bytes k1 = rec('k', 'I', 30, 30), k2 = rec('k', 'L', 70, 30), k3 = rec('k', 'L', 70, 90);
  const Bytes m1 = rec('m', 'I', 50, 50), m2 = rec('m', 'L', 90, 30);
  const Bytes grouped = cat({k1, k2, k3, m1, m2});
  const Bytes interleaved = cat({k1, m1, k2, m2, k3});
  for (unsigned char c : {'k', 'm'}) {
    const auto expected = draw(grouped, 10, 20, c);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(draw(interleaved, 10, 20, c), expected) << c;
  }
}

// ---- the file as a text stream ------------------------------------------------------------

TEST_F(Glyph, ReadsTheFileThroughTheTextTranslation) {
  const Bytes a = rec('k', 'I', 30, 30), b = rec('k', 'L', 70, 90);
  const auto plain = draw(cat({a, b}), 100, 50, 'k');
  ASSERT_EQ(plain, std::vector<bgi::Call>{ln(100, 50, 103, 54)});

  // A CR after every record is dropped and the records read as before.
  EXPECT_EQ(draw(cat({a, {13}, b, {13}}), 100, 50, 'k'), plain);
  // A record written with a byte 13 in it (x = 13) loses that byte, takes the first byte of
  // the next record, and every later record is read one byte late: k's line is lost.
  EXPECT_TRUE(draw(cat({rec('k', 'I', 13, 30), a, b}), 100, 50, 'k').empty());
  // The same record with x = 14 keeps the framing.
  EXPECT_EQ(draw(cat({rec('k', 'I', 14, 30), a, b}), 100, 50, 'k'), plain);

  // A byte 26 ends the data, in this call and every later one.
  use(cat({a, {26}, b}));
  for (int call = 0; call < 2; ++call) {
    calls.clear();
    drawsingle(100, 50, 'k');
    EXPECT_TRUE(calls.empty()) << "call " << call;
  }
  // A trailing partial record is never applied, even when its key matches.
  EXPECT_TRUE(draw(cat({a, {'k', 'L', 70, 0, 90, 0}}), 100, 50, 'k').empty());
  // After a scan the stream stands at the end of its data with its end-of-file flag set.
  EXPECT_TRUE(dos::feof(fp));
  EXPECT_TRUE(draw({}, 0, 0, 'k').empty());
}

TEST_F(Glyph, DigitsAreTextTwoPixelsDownAndReadNoRecords) {
  const Bytes file = cat({rec('7', 'I', 30, 30), rec('7', 'L', 90, 90), rec('k', 'I', 30, 30)});
  EXPECT_EQ(draw(file, 20, 40, '7'), (std::vector<bgi::Call>{{'t', 20, 42, 0, 0, bgi::getcolor(), "7"}}));
  EXPECT_FALSE(dos::feof(fp));
  EXPECT_EQ(fp->pos, 7u);  // just behind the first record
  EXPECT_EQ(draw({}, -5, 0, '0'), (std::vector<bgi::Call>{{'t', -5, 2, 0, 0, bgi::getcolor(), "0"}}));
}

TEST_F(Glyph, WithoutAGlyphStreamOnlyDigitsDraw) {
  fp = nullptr;
  drawsingle(0, 0, 'k');
  drawsingle(0, 0, '3');
  EXPECT_EQ(calls, (std::vector<bgi::Call>{{'t', 0, 2, 0, 0, bgi::getcolor(), "3"}}));
}

// ---- composition and the cursor -----------------------------------------------------------

// Every glyph of this file is one vertical line from its origin whose length names it, so
// each recorded line says which glyph was drawn where.
const std::string marked = "kabIeEuU";
Bytes marker_file() {
  Bytes out;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(marked[i]);
    const auto dy = static_cast<std::uint16_t>(30 + 40 * (i + 1));  // 3 pixels a step
    out = cat({out, rec(c, 'I', 30, 30), rec(c, 'L', 30, dy)});
  }
  return out;
}
struct Placed {
  char glyph;
  int x, y;
  bool operator==(const Placed&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Placed& p) {
  return o << p.glyph << "@(" << p.x << "," << p.y << ")";
}
std::vector<Placed> placed(const std::vector<bgi::Call>& calls) {
  std::vector<Placed> out;
  for (const bgi::Call& c : calls) {
    if (c.op == 't') out.push_back({c.text[0], c.x1, c.y1 - 2});
    else out.push_back({marked[static_cast<std::size_t>((c.y2 - c.y1) / 3 - 1)], c.x1, c.y1});
  }
  return out;
}

struct ComposeCase {
  const char* keys;
  std::int16_t x, y;
  std::vector<Placed> expected;
  int x_after;
};

TEST_F(Glyph, ComposesVowelSignsAndAdvancesTheCursor) {
  const ComposeCase cases[] = {
      {"ke", 0, 40, {{'k', 0, 40}, {'e', -3, 28}}, 11},
      {"i", 20, 40, {{'a', 20, 40}, {'I', 12, 28}}, 25},
      {"I", 20, 40, {{'a', 20, 40}, {'I', 18, 28}}, 25},
      {"o", 20, 40, {{'a', 20, 40}, {'e', 11, 28}}, 25},
      {"O", 20, 40, {{'a', 20, 40}, {'E', 11, 28}}, 25},
      {"a", 20, 40, {{'a', 20, 40}}, 25},
      {"u", 20, 40, {{'u', 9, 45}}, 20},
      {"U", 20, 40, {{'U', 13, 45}}, 20},
      {"E", 0, 0, {{'E', -14, -12}}, 0},
      {"kEu", 0, 0, {{'k', 0, 0}, {'E', -3, -12}, {'u', 0, 5}}, 11},  // both signs on the k
      {"7", 20, 40, {{'7', 20, 40}}, 31},     // a digit's cell is 8 wide, its advance 11
      {"\x08z", 0, 0, {}, 22},                 // control codes and empty glyphs: full advance
  };
  use(marker_file());
  for (const ComposeCase& c : cases) {
    calls.clear();
    std::int16_t x = c.x, y = c.y;
    for (const char* k = c.keys; *k; ++k) drawchar(&x, &y, static_cast<unsigned char>(*k));
    EXPECT_EQ(placed(calls), c.expected) << c.keys;
    EXPECT_EQ(x, c.x_after) << c.keys;
    EXPECT_EQ(y, c.y) << c.keys;
  }
}

TEST_F(Glyph, DrawstrComposesFromItsOwnCopyOfThePoint) {
  use(marker_file());
  drawstr(0, 0, reinterpret_cast<const unsigned char*>("ab"));
  EXPECT_EQ(placed(calls), (std::vector<Placed>{{'a', 0, 0}, {'b', 5, 0}}));
  calls.clear();
  drawstr(0, 0, reinterpret_cast<const unsigned char*>(""));
  EXPECT_TRUE(calls.empty());
}

TEST_F(Glyph, ScaledIntegersTruncateOnceAfterTheWholeProduct) {
  EXPECT_EQ(glyph::T(7.5, 0.25), 2);  // a quarter of T(7.5) would be 2.75
  EXPECT_EQ(glyph::T(7.5, 0.5), 5);   // not half of 11
  size = 2.0f;
  EXPECT_EQ(glyph::T(7.5), 15);
  EXPECT_EQ(glyph::T(-3.8), -7);  // toward zero
}

}  // namespace
