// The window's costs, under a display (Xvfb in bench/window_bench.sh).
//
// Zhap: ZHAP-sized work, 1,000,000 stroke glyphs (six short lines each) and 15,000 line
// advances that scroll the picture, drawn with the headless backend (argument 0) and in
// the window (argument 1). The window's target is within 1.3x of headless: presents are
// limited to about 60 a second, so the extra cost is a few presents a second, not one per
// glyph or line. Start-up and memory are measured by bench/window_bench.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/zhap_load.h"
#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/screen.h"
#include "platform/backend/settings.h"
#include "platform/sdl/sdl_backend.h"

namespace {

void Zhap(benchmark::State& state) {
  platform::set_settings({});
  platform::reset_screen();
  if (state.range(0) == 1) {
    auto window = std::make_unique<platform::sdl::SdlBackend>();
    if (!window->open()) {
      state.SkipWithError(("no window (run under bench/window_bench.sh): " + window->open_error()).c_str());
      return;
    }
    platform::set_backend(std::move(window));
  } else {
    platform::set_backend(std::make_unique<platform::HeadlessBackend>());
  }
  draw_zhap_load(state);
  platform::set_backend(std::make_unique<platform::HeadlessBackend>());
}
BENCHMARK(Zhap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
