// Keys kept while a file is shown where nothing looks before the run ends (glyph/kept_lines.h)
// leave what drawing every key at once leaves: the picture, the text the shadow copies out,
// and the glyph stream's end state, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "glyph/globals.h"
#include "glyph/glyph.h"
#include "glyph/kept_lines.h"
#include "platform/bgi/screen.h"
#include "platform/dos/drives.h"
#include "platform/dos/textfile.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

struct Seen {
  std::vector<std::uint8_t> picture;
  std::string text;    // all the shadow keeps, as a selection of it copies it
  std::string stream;  // lng, the stream's position and its end-of-file flag
  bool operator==(const Seen&) const = default;
};

Seen seen() {
  const platform::Screen& s = platform::screen();
  Seen out;
  out.picture = s.framebuffer.linear();
  const std::int64_t top = s.memory.shadow.offset() - s.memory.scrollback.rows();
  out.text = platform::selected_text(s.memory.shadow, {true, 0, 640, top, top + s.framebuffer.height()});
  out.stream.assign(reinterpret_cast<const char*>(&lng), sizeof lng);
  if (fp) out.stream += std::to_string(fp->pos) + (fp->eof ? "e" : "-");
  return out;
}

// Files of every kind ZHAP meets: keys with signs (some at the left edge), digits, CRs and
// lines past the right edge; UTF-8 Hindi with Latin words and digits; a few lines only.
std::string random_file(int kind, unsigned seed) {
  std::mt19937 random(seed);
  std::string out;
  if (kind == 0) {
    const std::string keys = "kKgGHMNRTYaaIioOeEuU  0123456789\r";
    for (int line = 0; line < 900; ++line) {
      for (int n = static_cast<int>(random() % 160); n > 0; --n) out += keys[random() % keys.size()];
      out += '\n';
    }
  } else if (kind == 1) {
    const char* words[] = {"हम", "खाना", "रहे", "हैं", "क़िताब", "अच्छी", "दुनिया", "abc", "Hello", "42", "७"};
    for (int line = 0; line < 700; ++line) {
      for (int n = static_cast<int>(random() % 25); n > 0; --n) out += std::string(words[random() % 11]) + " ";
      out += '\n';
    }
  } else {
    out = "KHANa kaI\neHM 12\nuU";
  }
  return out;
}

class KeptLinesTest : public testing_support::ShellTest {
 protected:
  Seen show(const std::string& file, platform::Adapter adapter, int start_y, bool keeping) {
    start("", adapter, true);
    draw_real_glyphs();
    glyph::keep_lines(keeping);
    testing_support::write_file(root + "/f.txt", file);
    x = 0;
    y = static_cast<std::int16_t>(start_y);
    drawstr(0, y, reinterpret_cast<const unsigned char*>("HMeu "));  // the screen has text
    run("ZHAP f.txt");
    glyph::keep_lines(true);
    return seen();
  }
};

TEST_F(KeptLinesTest, ZhapLeavesWhatDrawingEveryKeyAtOnceLeaves) {
  for (const platform::Adapter adapter : {platform::Adapter::vga, platform::Adapter::ega})
    for (int kind = 0; kind < 3; ++kind)
      for (const int start_y : {0, 150}) {
        const std::string file = random_file(kind, 7u + static_cast<unsigned>(kind));
        const Seen want = show(file, adapter, start_y, false);
        const Seen got = show(file, adapter, start_y, true);
        const char* where = adapter == platform::Adapter::ega ? "EGA" : "VGA";
        EXPECT_TRUE(got.picture == want.picture) << where << ", kind " << kind << ", y " << start_y;
        EXPECT_EQ(got.text, want.text) << where << ", kind " << kind << ", y " << start_y;
        EXPECT_EQ(got.stream, want.stream) << where << ", kind " << kind << ", y " << start_y;
        EXPECT_FALSE(want.text.empty());
      }
}

// The glyph file rewritten while lines are kept: what was kept is drawn with the glyphs it
// was laid out with, before their index goes.
TEST(KeptLines, AGlyphFileEditedOnTheWayShowsAsDrawingAtOnce) {
  const std::string dir = testing_support::temp_dir("kept_lines");
  platform::reset_drives({{'Z', "/"}}, "/");
  const std::string path = dir + "/data.dat";
  const std::string shipped(reinterpret_cast<const char*>(embedded_glyph_file), embedded_glyph_file_size);
  std::string edited = shipped + std::string("kI\x28\x00\x28\x00\n", 7) + std::string("kL\x96\x00\xc8\x00\n", 7);
  const std::string versions[] = {shipped, edited};
  const auto run = [&](bool keeping) {
    testing_support::write_file(path, versions[0]);
    testing_support::start_graphics(platform::Adapter::vga, "", true);
    glyph::keep_lines(keeping);
    fp = dos::fopen(path.c_str(), "r");
    EXPECT_NE(fp, nullptr);
    bgi::setcolor(3);
    std::mt19937 random(11);
    const std::string keys = "kKgHMaIioeEuU 5";
    std::int16_t x = 0, y = 0;
    int version = 0;
    {
      const glyph::KeptLines kept;
      for (int step = 0; step < 400; ++step) {
        std::string line;
        for (int n = static_cast<int>(random() % 70); n > 0; --n) line += keys[random() % keys.size()];
        testing_support::show_line(x, y, line);
        if (step % 50 == 49) {
          version = 1 - version;
          testing_support::rewrite_glyph_file(path, versions[version]);
        }
      }
    }
    glyph::keep_lines(true);
    const Seen out = seen();
    dos::fclose(fp);
    fp = nullptr;
    testing_support::stop_graphics();
    return out;
  };
  const Seen want = run(false);
  const Seen got = run(true);
  EXPECT_TRUE(got.picture == want.picture);
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.stream, want.stream);
}

}  // namespace
