// The terminal backend's costs.
//
// Present: one frame of a 640x480 screen full of stroke text in each mode, on a terminal of
// 200x61 cells of 10x20 pixels (the picture at scale 2, 1280x960), drawn whole (argument 0)
// and after one typed key (argument 1); bytes counts what the terminal is sent a frame.
// Targets: a whole sixel frame under 10 ms, a key's frame under 20 % of a whole frame's
// bytes. Beside it, WindowScaling is the window's present into its 1280x960 surface (the
// scaling that every window frame does; the blit to the display comes on top).
//
// Zhap: the window benchmark's ZHAP-sized work (1,000,000 stroke glyphs, 15,000 line
// advances) with the headless backend (argument 0) and the terminal backend in sixel,
// kitty and symbols (1, 2, 3) on a pseudo-terminal that a thread drains.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/zhap_load.h"
#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/palette.h"
#include "platform/bgi/screen.h"
#include "platform/backend/scaled_picture.h"
#include "platform/backend/settings.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_picture.h"

namespace {

using platform::terminal::Mode;

constexpr Mode modes[] = {Mode::sixel, Mode::kitty, Mode::symbols};

// A screen of text-like strokes: 40 rows of 80 glyphs, in two colours.
struct Screen {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(640 * 480, 0);
  std::vector<const std::uint8_t*> rows;
  Screen() {
    for (int row = 0; row < 30; ++row)
      for (int column = 0; column < 80; ++column)
        glyph(column, row, (row + column) % 7 ? 2 : 14, (row * 80 + column) % 5);
    for (int y = 0; y < 480; ++y) rows.push_back(&pixels[y * 640]);
  }
  void glyph(int column, int row, std::uint8_t colour, int shape) {
    const int x = column * 8, y = row * 16 + 2;
    for (int i = 0; i < 7; ++i) pixels[y * 640 + x + i] = colour;  // head bar
    for (int i = 0; i < 12; ++i) pixels[(y + i) * 640 + x + 2 + shape] = colour;
    for (int i = 0; i < 5; ++i) pixels[(y + 6 + i) * 640 + x + i] = colour;
  }
};

void Present(benchmark::State& state) {
  const Mode mode = modes[state.range(0)];
  const bool key = state.range(1) == 1;
  state.SetLabel(std::string(platform::terminal::mode_name(mode)) + (key ? " key" : " whole"));
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  platform::terminal::Painter painter(mode, info);
  chafa_term_info_unref(info);
  painter.resize({200, 61, 2000, 1220});
  Screen screen;
  std::string out;
  painter.paint(screen.rows.data(), 640, 480, out);
  std::size_t bytes = 0;
  int n = 0;
  for (auto _ : state) {
    out.clear();
    if (key) screen.glyph(40, 12, static_cast<std::uint8_t>(n % 2 ? 15 : 2), n % 5);
    else painter.invalidate();
    painter.paint(screen.rows.data(), 640, 480, out);
    bytes += out.size();
    ++n;
  }
  state.counters["bytes"] = static_cast<double>(bytes) / n;
}
BENCHMARK(Present)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void WindowScaling(benchmark::State& state) {
  Screen screen;
  std::vector<std::uint32_t> surface(1280 * 960);
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = static_cast<std::uint32_t>(platform::palette[i].r) << 16 |
                 static_cast<std::uint32_t>(platform::palette[i].g) << 8 | platform::palette[i].b;
  for (auto _ : state) {
    platform::draw_scaled(screen.rows.data(), 640, 480, colours, {0, 0, 1280, 960, 2},
                               {surface.data(), 1280 * 4, 1280, 960});
    benchmark::DoNotOptimize(surface.data());
  }
}
BENCHMARK(WindowScaling)->Unit(benchmark::kMillisecond);

void Zhap(benchmark::State& state) {
  platform::Settings settings;
  const platform::TerminalGraphics graphics[] = {platform::TerminalGraphics::sixel,
                                                 platform::TerminalGraphics::kitty,
                                                 platform::TerminalGraphics::symbols};
  int master = -1, slave = -1;
  std::atomic<bool> done{false};
  std::atomic<long> drained{0};
  std::thread reader;
  platform::reset_screen();
  if (state.range(0) == 0) {
    state.SetLabel("headless");
    platform::set_settings(settings);
    platform::set_backend(std::make_unique<platform::HeadlessBackend>());
  } else {
    settings.video = platform::Video::terminal;
    settings.terminal = graphics[state.range(0) - 1];
    platform::set_settings(settings);
    state.SetLabel(platform::terminal::mode_name(modes[state.range(0) - 1]));
    winsize size = {61, 200, 2000, 1220};
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    reader = std::thread([&] {
      char buffer[1 << 16];
      while (!done) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        drained += n;
      }
    });
    auto backend = std::make_unique<platform::terminal::TerminalBackend>(slave, slave);
    if (!backend->open()) {
      state.SkipWithError(backend->open_error().c_str());
      return;
    }
    platform::set_backend(std::move(backend));
  }
  draw_zhap_load(state);
  platform::set_backend(std::make_unique<platform::HeadlessBackend>());  // gives the pty back
  if (reader.joinable()) {
    state.counters["MB sent"] =
        static_cast<double>(drained) / 1e6 / static_cast<double>(state.iterations());
    done = true;
    ::close(slave);
    ::close(master);
    reader.join();
  }
}
BENCHMARK(Zhap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
