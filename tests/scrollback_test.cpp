// What the screen keeps beyond its picture: the rows scrolled off the top, the text shadow
// of what was drawn where, selections read out of it, and the view into the scrollback.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/preedit.h"
#include "platform/backend/typing.h"
#include "platform/backend/pc_keys.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/scrollback.h"
#include "platform/bgi/screen.h"
#include "platform/dos/console.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

using platform::Selection;

// A framebuffer whose row y is all colour (y % 16), watched by a memory of 2 text rows.
struct Watched {
  platform::Framebuffer fb;
  platform::ScreenMemory memory;
  Watched() {
    fb.reset(16, 8);
    memory.reset(16, 4);
    memory.scrollback.reset(16, 4, 2);
    fb.set_watcher(&memory);
    paint(0);
  }
  void paint(int from) {
    for (int y = 0; y < fb.height(); ++y) std::memset(fb.row(y), (from + y) % 16, 16);
  }
};

TEST(Scrollback, KeepsWhatScrollsOffUpToItsBoundOldestFirst) {
  Watched w;
  w.fb.scroll_up(4, 0);  // rows of colours 0..3 go
  ASSERT_EQ(w.memory.scrollback.rows(), 4);
  std::uint8_t row[16];
  for (int i = 0; i < 4; ++i) {
    w.memory.scrollback.row(i, row);
    EXPECT_EQ(row[0], i);
    EXPECT_EQ(row[15], i);
  }
  w.paint(8);
  w.fb.scroll_up(6, 0);  // 8..13 go; the bound is 2 text rows of 4: 2, 3 and 8..13 stay
  ASSERT_EQ(w.memory.scrollback.rows(), 8);
  w.memory.scrollback.row(0, row);
  EXPECT_EQ(row[3], 2);
  w.memory.scrollback.row(2, row);
  EXPECT_EQ(row[3], 8);
  w.memory.scrollback.row(7, row);
  EXPECT_EQ(row[3], 13);
}

TEST(Scrollback, RowsComeBackPixelForPixel) {
  // 36 pixels: whole words of eight and a pair left over; every colour in every place.
  platform::Framebuffer fb;
  platform::ScreenMemory memory;
  fb.reset(36, 4);
  memory.reset(36, 4);
  fb.set_watcher(&memory);
  const auto colour = [](int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 3) % 16); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 36; ++x) fb.set(x, y, colour(x, y));
  fb.scroll_up(3, 0);
  ASSERT_EQ(memory.scrollback.rows(), 3);
  std::uint8_t row[36];
  for (int y = 0; y < 3; ++y) {
    memory.scrollback.row(y, row);
    for (int x = 0; x < 36; ++x) ASSERT_EQ(row[x], colour(x, y)) << x << ", " << y;
  }
}

TEST(Scrollback, TheViewShowsKeptRowsAboveThePictureAndStaysWhileItScrolls) {
  Watched w;
  w.fb.scroll_up(4, 0);  // 0..3 kept; the picture now shows 4..7 and four blank rows
  std::vector<std::uint8_t> scratch;
  std::vector<const std::uint8_t*> rows;
  platform::view_rows(w.fb, w.memory.scrollback, 2, w.memory.shadow, {}, scratch, rows);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0][0], 2);
  EXPECT_EQ(rows[1][0], 3);
  EXPECT_EQ(rows[2][0], 4);
  EXPECT_EQ(rows[2], w.fb.row(0));  // the picture's own rows, not copies
  // Scrolled back, the view stays on what it shows while the shell goes on.
  w.memory.view_back = 2;
  w.fb.scroll_up(1, 0);
  EXPECT_EQ(w.memory.view_back, 3);
}

// The shadow's rows read as text.
std::string text(const platform::TextShadow& t, int x0, std::int64_t y0, int x1, std::int64_t y1) {
  return platform::selected_text(t, Selection{true, x0, x1, y0, y1});
}

TEST(TextShadow, GlyphsReadThroughTheKeyChartCellsAsTheyAre) {
  platform::TextShadow t;
  // k, a sign drawn against it, a gap of one advance, then "ma" (a half advance).
  t.glyph(0, 0, 11, 22, 'K');
  t.glyph(11, 0, 0, 22, 'e');
  t.glyph(22, 0, 11, 22, 'M');
  t.glyph(33, 0, 5, 22, 'a');
  // Console cells on the next row, one with Devanagari of its own.
  t.cells(0, 22, 8, 16, "o");
  t.cells(8, 22, 8, 16, "k");
  t.cells(32, 22, 16, 16, "है");
  EXPECT_EQ(text(t, 0, 0, 640, 0), "\u0915\u0947 \u092E\u093E");  // के मा
  EXPECT_EQ(text(t, 0, 0, 640, 30), "\u0915\u0947 \u092E\u093E\nok  \u0939\u0948");
  // Whole characters: a drag from the middle of one to the middle of another takes those
  // whose middle lies between.
  EXPECT_EQ(text(t, 3, 25, 9, 25), "o");
  EXPECT_EQ(text(t, 9, 25, 3, 25), "o");  // backwards the same
  EXPECT_EQ(text(t, 5, 25, 5, 25), "");   // a click selects nothing
}

TEST(TextShadow, DrawingOverErasingClearingAndScrolling) {
  platform::TextShadow t;
  t.cells(0, 0, 8, 16, "a");
  t.cells(0, 0, 8, 16, "b");  // the same cell again
  t.cells(8, 0, 8, 16, "c");
  EXPECT_EQ(text(t, 0, 0, 640, 0), "bc");
  t.cells(8, 0, 8, 16, " ");  // blanked
  EXPECT_EQ(text(t, 0, 0, 640, 0), "b");
  t.glyph(0, 0, 11, 22, 'K');  // a glyph over the cell covers it
  t.erase(100, 0, 200, 30);    // elsewhere: nothing
  EXPECT_EQ(text(t, 0, 0, 640, 0), "\u0915");
  t.erase(0, 0, 11, 22);
  EXPECT_EQ(text(t, 0, 0, 640, 0), "");
  // What scrolls off keeps its place in the line rows; a clear takes only the picture's.
  t.cells(0, 0, 8, 16, "x");
  t.scrolled(16, -1000);
  t.cells(0, 0, 8, 16, "y");  // screen row 0 is line row 16 now
  EXPECT_EQ(text(t, 0, 0, 640, 20), "x\ny");
  t.clear_screen(480);
  EXPECT_EQ(text(t, 0, 0, 640, 20), "x");
  t.scrolled(16, 32);  // what lies above line row 32 is no longer kept
  EXPECT_EQ(text(t, 0, 0, 640, 100), "");
}

TEST(TextShadow, SignsWithoutALetterGrowNothingWithoutEnd) {
  platform::TextShadow t;
  for (int i = 0; i < 10000; ++i) t.glyph(0, 0, 0, 22, 'e');  // a file of vowel signs
  t.glyph(0, 30, 11, 22, 'K');
  for (int i = 0; i < 10000; ++i) t.glyph(11, 30, 0, 22, 'e');
  std::size_t items = 0, bytes = 0;
  for (const auto& [top, row] : t.rows())
    for (const platform::ShadowItem& it : row) ++items, bytes += it.text.size();
  EXPECT_EQ(items, 2u);
  EXPECT_LE(bytes, 16u);
}

// The list of what is told is pruned now and then; before any scroll, or after one that
// keeps everything (the lowest line row there is), that has nothing to overflow on.
TEST(TextShadow, PrunesBeforeAnyScrollAndAfterOneThatKeepsEverything) {
  for (const bool scroll_first : {false, true}) {
    platform::TextShadow t;
    if (scroll_first) t.scrolled(16, INT64_MIN + 1);
    for (int i = 0; i < 5000; ++i) t.cells(8 * (i % 80), 16 * (i / 80), 8, 16, "a");
    std::size_t items = 0;
    for (const auto& [top, row] : t.rows()) items += row.size();
    EXPECT_EQ(items, 5000u) << scroll_first;
  }
}

TEST(ViewKeys, PageTheViewAndAnyOtherKeyBringsItHome) {
  testing_support::start_graphics();
  platform::Screen& s = platform::screen();
  for (int i = 0; i < 100; ++i) s.framebuffer.scroll_up(16, 0);  // 100 text rows kept
  std::deque<int> keys{platform::view_back_key};
  EXPECT_TRUE(platform::take_view_keys(keys, 0));
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(s.memory.view_back, 480 - 16);  // a page: the picture less one text row
  keys = {platform::view_back_key, platform::view_forward_key, platform::view_back_key};
  platform::take_view_keys(keys, 0);
  EXPECT_EQ(s.memory.view_back, 2 * (480 - 16));
  keys = {'a', platform::view_back_key};
  platform::take_view_keys(keys, 0);
  EXPECT_EQ(keys, std::deque<int>{'a'});
  EXPECT_EQ(s.memory.view_back, 480 - 16);  // home first, then a page back
  keys = {'b'};
  EXPECT_TRUE(platform::take_view_keys(keys, 0));
  EXPECT_EQ(s.memory.view_back, 0);
  EXPECT_FALSE(platform::take_view_keys(keys, 0));  // already home
  testing_support::stop_graphics();
}

// The whole path: the shell's glyphs and a command's console output, scrolled off the top,
// read back from the shadow.
class ShadowOfTheShell : public testing_support::ShellTest {};

TEST_F(ShadowOfTheShell, HoldsThePromptTheTypedKeysAndConsoleOutputAcrossScrolls) {
  bgi::set_recorder(nullptr);
  std::int16_t cx = 0, cy = 0;
  drawstr(cx, cy, reinterpret_cast<const unsigned char*>("C:\\\\>KaM"));
  dos::place_output(22);
  dos::console_write("hello\r\n", 7);
  const platform::TextShadow& t = platform::screen().memory.shadow;
  EXPECT_EQ(text(t, 0, 0, 640, 40), "\u091A:\\\\>\u0915\u093E\u092E\nhello");
  // A hundred lines of output later, all of it is still there, above the picture.
  for (int i = 0; i < 100; ++i) dos::console_write("line\r\n", 6);
  EXPECT_GT(t.offset(), 1000);
  EXPECT_EQ(text(t, 0, 0, 640, 40), "\u091A:\\\\>\u0915\u093E\u092E\nhello");
}

// An input method's pending syllable is drawn in the shell's glyphs but is not typed: the
// shadow keeps what was typed under it and beside it, and goes on taking what is typed.
TEST_F(ShadowOfTheShell, KeepsNoPreeditDrawnOverTheText) {
  bgi::set_recorder(nullptr);
  std::int16_t cx = 0, cy = 0;
  drawchar(&cx, &cy, 'K');
  glyph::show_preedit();
  const std::uint64_t before = platform::screen().changes;
  platform::preedit_drawer()(0, 0, "Ma");  // over the K and past it
  EXPECT_NE(platform::screen().changes, before);  // drawn
  const platform::TextShadow& t = platform::screen().memory.shadow;
  EXPECT_EQ(text(t, 0, 0, 640, 0), "\u0915");
  drawchar(&cx, &cy, 'M');
  EXPECT_EQ(text(t, 0, 0, 640, 0), "\u0915\u092E");
  platform::set_preedit_drawer(nullptr);
}

// Copy gives the spaces typed, one for each, whatever the widths of the glyphs beside them
// (after the narrow stem of aa a gap of one advance once counted as two), and no spaces
// typed at a row's end.
TEST_F(ShadowOfTheShell, CopiesTheSpacesTyped) {
  bgi::set_recorder(nullptr);
  const platform::TextShadow& t = platform::screen().memory.shadow;
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {
      {"MeRa NaM", "\u092E\u0947\u0930\u093E \u0928\u093E\u092E"},  // मेरा नाम
      {"Ka  Ma", "\u0915\u093E  \u092E\u093E"},
      {"K   ", "\u0915"},
      {"   K", "   \u0915"},
  };
  for (const auto& c : cases) {
    bgi::cleardevice();
    std::int16_t cx = 0, cy = 0;
    for (const char* k = c.keys; *k; ++k) drawchar(&cx, &cy, static_cast<std::uint8_t>(*k));
    EXPECT_EQ(text(t, 0, 0, 640, 0), c.text) << c.keys;
  }
}

// A selection stands over what it selected only while that stays: drawn over, erased or
// cleared, it is dropped; what happens elsewhere leaves it.
TEST_F(ShadowOfTheShell, ASelectionIsDroppedWhenWhatItCoveredChanges) {
  bgi::set_recorder(nullptr);
  platform::ScreenMemory& m = platform::screen().memory;
  auto select_first_line = [&] {
    bgi::cleardevice();
    drawstr(0, 0, reinterpret_cast<const unsigned char*>("KMaL"));
    drawstr(0, 100, reinterpret_cast<const unsigned char*>("NaM"));
    m.selection = {true, 0, 640, m.shadow.offset(), m.shadow.offset()};
    m.watch_selection();
    EXPECT_TRUE(m.live_selection().active);
  };
  const struct {
    const char* what;
    std::function<void()> change;
    bool stays;
  } cases[] = {
      {"a glyph drawn over it", [] { drawstr(11, 0, reinterpret_cast<const unsigned char*>("R")); }, false},
      {"a glyph drawn on another line", [] { drawstr(0, 200, reinterpret_cast<const unsigned char*>("R")); }, true},
      {"its line erased", [&] { m.shadow.erase(0, 0, 640, 19); }, false},
      {"another line erased", [&] { m.shadow.erase(0, 100, 640, 119); }, true},
      {"the screen cleared", [] { bgi::cleardevice(); }, false},
      {"console cells over it", [] { dos::place_output(0); dos::console_write("top", 3); }, false},
      {"the picture scrolled", [] { dos::gotoxy(1, 25); dos::console_write("\n\n\n\n\n\n\n\n", 8); }, true},
  };
  for (const auto& c : cases) {
    select_first_line();
    c.change();
    EXPECT_EQ(m.live_selection().active, c.stays) << c.what;
  }
}

}  // namespace
