// What one typed key costs the terminal backend at 80x24, as in tmux (no pixel size, the 256
// colours of its TERM): the shell's screen (a prompt, a command's output, the prompt again) in real
// glyphs, one key drawn at the prompt, then the frame that brings the terminal up to date
// made and encoded, as the backend's two threads do it between them (the text of the
// screen or the copy of its picture on the shell's side, the painter on the drawing
// thread's). Argument: text, symbols, sixel, kitty; the sixel and kitty pictures for xterm's
// 80x24 of 6x13 pixels (484x316), which tmux passes no pictures to.
// Target: at most 0.5 ms a key in each mode. bytes is what a key sends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "glyph/globals.h"
#include "glyph/glyph.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/typing.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/console.h"
#include "platform/dos/textfile.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/text_frame.h"
#include "platform/terminal/text_painter.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

using platform::terminal::Mode;

constexpr Mode modes[] = {Mode::text, Mode::symbols, Mode::sixel, Mode::kitty};
const char typed[] = "KML KI YH KITaB BHUT ACCHI HE DUNIYa";

// The shell's screen in graphics mode, with the prompt at `y`.
struct ShellScreen {
  std::int16_t x = 0, y = 0, start = 0;
  ShellScreen() {
    platform::reset_screen();
    platform::set_backend(std::make_unique<platform::HeadlessBackend>());
    std::int16_t driver = bgi::detect, mode = 0;
    bgi::initgraph(&driver, &mode, "");
    fp = dos::fopen_memory(embedded_glyph_file, embedded_glyph_file_size);
    bgi::setcolor(2);
    prompt();
    for (const char k : std::string("ZHAP KITaB.TXT")) drawchar(&x, &y, static_cast<std::uint8_t>(k));
    dos::place_output(y + 22);
    for (int i = 0; i < 12; ++i) dos::console_write("the output of a command, as it printed it\r\n", 43);
    y = 330;
    prompt();
  }
  ~ShellScreen() {
    dos::fclose(fp);
    fp = nullptr;
    bgi::closegraph();
  }
  void prompt() {
    x = 0;
    for (const char k : std::string("C:\\\\KITaB>")) drawchar(&x, &y, static_cast<std::uint8_t>(k));
    start = x;
  }
  // The next key of `typed`; at the end of it the line is rubbed out and begun again.
  void key(int n) {
    const char k = typed[n % (sizeof typed - 1)];
    if (n % (sizeof typed - 1) == 0 && n > 0) {
      bgi::setcolor(0);
      for (int k = 0; k < 22; ++k) bgi::line(start, y + k, 639, y + k);
      bgi::setcolor(2);
      platform::screen().memory.shadow.erase(start, y, 640, y + 22);
      x = start;
    }
    drawchar(&x, &y, static_cast<std::uint8_t>(k));
    platform::set_typing_point(x, y, 22);
  }
};

void KeyAt80x24(benchmark::State& state) {
  const Mode mode = modes[state.range(0)];
  state.SetLabel(platform::terminal::mode_name(mode));
  ShellScreen shell;
  const platform::Screen& s = platform::screen();
  const bool pictures = mode == Mode::sixel || mode == Mode::kitty;
  const platform::terminal::TermSize size =
      pictures ? platform::terminal::TermSize{80, 24, 484, 316} : platform::terminal::TermSize{80, 24, 0, 0};
  std::unique_ptr<platform::terminal::Painter> painter;
  const platform::terminal::Capabilities caps{platform::terminal::Colours::xterm256};
  platform::terminal::TextPainter text_painter(caps);
  platform::terminal::TextFrame frame;
  std::vector<std::uint8_t> picture;
  std::vector<const std::uint8_t*> rows;
  std::vector<std::uint8_t> view_scratch;
  std::vector<const std::uint8_t*> view;
  const int width = s.framebuffer.width(), height = s.framebuffer.height();
  if (mode != Mode::text) {
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    painter = std::make_unique<platform::terminal::Painter>(mode, info, caps);
    chafa_term_info_unref(info);
    painter->resize(size);
  } else {
    text_painter.resize(size);
  }
  std::string out;
  const auto frame_now = [&] {
    out.clear();
    if (mode == Mode::text) {
      platform::terminal::make_text_frame(s, frame);
      text_painter.paint(frame, out);
      return;
    }
    // The copy the shell hands over, then the painter's frame from it.
    platform::view_rows(s.framebuffer, s.memory.scrollback, 0, s.memory.shadow, {}, view_scratch, view);
    picture.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(&picture[static_cast<std::size_t>(y) * width], view[y], static_cast<std::size_t>(width));
    rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = &picture[static_cast<std::size_t>(y) * width];
    painter->paint(rows.data(), width, height, out);
  };
  frame_now();
  state.counters["whole frame bytes"] = static_cast<double>(out.size());
  std::size_t bytes = 0;
  int n = 0;
  for (auto _ : state) {
    shell.key(n++);
    frame_now();
    bytes += out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / n;
}
BENCHMARK(KeyAt80x24)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
