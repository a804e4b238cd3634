// The start-up look at the glyph file: what it says of legal, damaged and unreadable files.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "glyph/glyphcheck.h"
#include "platform/dos/textfile.h"
#include "tests/support/graphics_fixture.h"

namespace {

// One 7-byte stroke record.
std::string record(char code, char control) { return {code, control, 40, 0, 40, 0, '\n'}; }

TEST(GlyphCheck, NamesWhatIsTrueOfTheBytes) {
  const std::string move = record('k', 'I'), draw = record('k', 'L'), inert = record('k', 'x');
  const struct {
    const char* what;
    std::string bytes;
    std::string said;  // "" when nothing is said
  } cases[] = {
      {"whole records", move + draw, ""},
      {"an inert record among others", move + inert + draw, ""},
      {"inert records up to half", move + inert, ""},
      {"mostly inert records", inert + move + inert, "2 of 3 records have no move or line opcode"},
      {"a partial record", move + "kI", "2 bytes after the last whole record are ignored"},
      {"nothing", "", "holds no stroke records"},
  };
  for (const auto& c : cases) {
    dos::File* f = dos::fopen_memory(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                     c.bytes.size());
    const std::string said = glyph::check_glyph_file(f);
    if (c.said.empty()) EXPECT_EQ(said, "") << c.what;
    else EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    dos::fclose(f);
  }
}

// A file that is no glyph file at all, told from a glyph file with faults: it has no record
// with a stroke, or its first record has none.
TEST(GlyphCheck, TellsAForeignFileFromADamagedGlyphFile) {
  const std::string move = record('k', 'I'), draw = record('k', 'L'), inert = record('k', 'x');
  const struct {
    const char* what;
    std::string bytes;
    bool foreign;
  } cases[] = {
      {"the shipped glyph file", testing_support::read_file(ZARVIK_SOURCE_DIR "/data/data.dat"), false},
      {"whole records", move + draw, false},
      {"mostly inert after a stroke", move + inert + inert, false},
      {"a partial record after a stroke", move + "kI", false},
      {"a first record that is no record", inert + move + draw, true},
      {"no record with a stroke", inert + inert, true},
      {"numbers", "12 7 2025\n3.5 4.25\n", true},
      {"less than a record", "kI", true},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    dos::File* f = dos::fopen_memory(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                     c.bytes.size());
    EXPECT_EQ(glyph::foreign_glyph_file(f), c.foreign) << c.what;
    dos::fclose(f);
  }
  EXPECT_FALSE(glyph::foreign_glyph_file(nullptr));
}

TEST(GlyphCheck, AReadErrorIsNamedAsOneNotAsDamage) {
  // A stream whose reads fail: a directory's descriptor read in blocks gives EISDIR.
  dos::File* f = new dos::File;
  f->fd = ::open(testing_support::temp_dir("unreadable").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(f->fd, 0);
  EXPECT_FALSE(glyph::foreign_glyph_file(f)) << "an unreadable file is not judged";
  const std::string said = glyph::check_glyph_file(f);
  EXPECT_NE(said.find("a read error"), std::string::npos) << said;
  EXPECT_EQ(said.find("no stroke records"), std::string::npos) << said;
  dos::fclose(f);
}

}  // namespace
