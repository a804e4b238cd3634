// The glyph source compiler: what it makes of a good source, and every refusal.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glyph/source.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Glyphc, CompilesPolylinesIntoMoveAndLineRecords) {
  const glyph::Compiled c = glyph::compile_source(
      "# comment\n"
      "glyph k ka   # trailing comment\n"
      "  40,60 300,280\n"
      "  - 50,31\n"
      "glyph space blank\n"
      "glyph code-200 high\n"
      "\t65535,30 30,65535\r\n");
  ASSERT_TRUE(c.errors.empty()) << c.errors[0].reason;
  const Bytes expected = {'k', 'I', 40, 0, 60,  0, 10,  'k', 'L', 44,  1,   24,  1,   10,
                          'k', 'L', 50, 0, 31,  0, 10,  200, 'I', 255, 255, 30,  0,   10,
                          200, 'L', 30, 0, 255, 255, 10};
  EXPECT_EQ(c.bytes, expected);
}

TEST(Glyphc, RefusesWhatARecordCannotHoldOrWouldDrawWrongly) {
  struct Case {
    const char* source;
    int line;
    const char* reason;  // a part of the reason
  };
  const Case cases[] = {
      {"glyph cr x\n", 1, "key code 13"},
      {"glyph code-26 x\n", 1, "key code 26"},
      {"glyph k x\n 29,40 50,50\n", 2, "below 30"},
      {"glyph k x\n 40,40 50,65536\n", 2, "16 bits"},
      {"glyph k x\n 269,40 50,50\n", 2, "byte 13 or 26"},
      {"glyph k x\n 40,40 50,6700\n", 2, "byte 13 or 26"},  // high byte 26
      {"glyph k x\n - 40,40\n", 2, "before the glyph's first move"},
      {"glyph caret x\n", 1, "unknown key name"},
      {"glyph code-256 x\n", 1, "unknown key name"},
      {"glyph 7 seven\n", 1, "digits"},
      {"glyph o x\n", 1, "never a glyph of its own"},
      {"glyph k x\nglyph k y\n", 2, "defined twice (first on line 1)"},
      {"40,40 50,50\n", 1, "before the first"},
      {"glyph k x\n 40,40\n", 2, "one point"},
      {"glyph k x\n 40;40 50,50\n", 2, "not a point"},
      {"glyph k\n", 1, "glyph KEY NAME"},
  };
  for (const Case& c : cases) {
    const glyph::Compiled out = glyph::compile_source(c.source);
    ASSERT_EQ(out.errors.size(), 1u) << c.source;
    EXPECT_EQ(out.errors[0].line, c.line) << c.source;
    EXPECT_NE(out.errors[0].reason.find(c.reason), std::string::npos)
        << c.source << " gave: " << out.errors[0].reason;
    EXPECT_TRUE(out.bytes.empty()) << c.source;
  }
}

TEST(Glyphc, ReportsEveryFaultNotOnlyTheFirst) {
  const glyph::Compiled out = glyph::compile_source("glyph k x\n 20,40 50,50\nglyph cr y\n");
  ASSERT_EQ(out.errors.size(), 2u);
  EXPECT_EQ(out.errors[1].line, 3);
}

TEST(Glyphc, KeyNamesRoundTrip) {
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(glyph::key_code(glyph::key_name(static_cast<unsigned char>(code))), code) << code;
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

TEST(Glyphc, CommittedGlyphFileMatchesItsSource) {
  const Bytes source = read_bytes(ZARVIK_SOURCE_DIR "/data/glyphs.txt");
  const glyph::Compiled c =
      glyph::compile_source(std::string(source.begin(), source.end()));
  ASSERT_TRUE(c.errors.empty()) << "line " << c.errors[0].line << ": " << c.errors[0].reason;
  EXPECT_EQ(c.bytes, read_bytes(ZARVIK_SOURCE_DIR "/data/data.dat"))
      << "data/data.dat is stale: build, then commit it";
}

}  // namespace
