// Glyphs per second through drawchar with the shipped glyph file, against the limit of the
// same strokes drawn from a table held in memory. The renderer rewinds the glyph stream
// for every glyph and takes the glyph's records from the index of its kept bytes (with the
// index off, by the pass over every record: argument 2 of BM_FileVsTable); the table finds
// a glyph's records at once. FileVsTable runs both in the same iterations and reports the
// ratio (the renderer's share of the limit; the target is 0.9).
// Argument 0: lines go to the bgi recorder, cleared every line, so finding the records is
// nearly all there is. Argument 1: lines are drawn into the framebuffer, as in the shell.
//
// StrokesVsFloor: the lines of a typical line of text drawn by bgi::lines in batches of six
// (about a glyph's), against the floor of writing the same pixels from a list of each line's
// pixel addresses, with no line arithmetic (and, below it, all the pixels in one loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/record_index.h"
#include "glyph/scan.h"
#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/screen.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

// A typical line: prompt, a command, a message, vowel signs; 64 characters.
const unsigned char typical_line[] = "C:\\WORK\\DATA\\> ZHAP kiTaB.TXT  HUQMFAIL  MOZUd NHI  BDLFEH ku";

// The shipped data/data.dat, as the executable carries it.
std::vector<unsigned char> shipped_bytes() {
  return {embedded_glyph_file, embedded_glyph_file + embedded_glyph_file_size};
}

// The limit: every glyph's records in a table of their own.
std::array<std::vector<lang>, 256> table;

void table_single(std::int16_t kx, std::int16_t ky, std::uint8_t c) {
  if (c >= '0' && c <= '9') {
    const char t[2] = {static_cast<char>(c), 0};
    bgi::outtextxy(kx, ky + 2, t);
    return;
  }
  float tx = kx, ty = ky;
  bgi::Segment segments[64];  // in batches, as the renderer draws them
  std::size_t n = 0;
  for (const lang& r : table[c]) {
    const bool move = r.control == 'I', draw = r.control == 'l' || r.control == 'L';
    if (!move && !draw) continue;
    // The renderer's own transform, so that only the finding of records differs.
    const float x = glyph::to_screen(static_cast<std::uint16_t>(r.x - 30), kx);
    const float y = glyph::to_screen(static_cast<std::uint16_t>(r.y - 30), ky);
    if (draw) {
      segments[n++] = {static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(x),
                       static_cast<int>(y)};
      if (n == 64) {
        bgi::lines(segments, n);
        n = 0;
      }
    }
    tx = x;
    ty = y;
  }
  if (n != 0) bgi::lines(segments, n);
}

// drawchar's composition over the table.
void table_char(std::int16_t* xx, std::int16_t ky, std::uint8_t c) {
  using glyph::T;
  const std::int16_t kx = *xx;
  const auto at = [](int a, int b) { return static_cast<std::int16_t>(a + b); };
  int adv = T(7.5, 0.5);
  switch (c) {
    case 'a': table_single(kx, ky, 'a'); break;
    case 'I': table_single(kx, ky, 'a'); table_single(at(kx, -T(7.5, 0.25)), at(ky, -T(8.0)), 'I'); break;
    case 'i': table_single(kx, ky, 'a'); table_single(at(kx, -T(7.5, 0.75)), at(ky, -T(8.0)), 'I'); break;
    case 'O': case 'o':
      table_single(kx, ky, 'a');
      table_single(at(kx, -T(6.0)), at(ky, -T(8.0)), static_cast<std::uint8_t>(c - 10));
      break;
    case 'E': case 'e': table_single(at(kx, -T(9.9)), at(ky, -T(8.0)), c); adv = 0; break;
    case 'u': table_single(at(kx, -T(7.8)), at(ky, T(3.8)), 'u'); adv = 0; break;
    case 'U': table_single(at(kx, -T(5.0)), at(ky, T(3.8)), 'U'); adv = 0; break;
    default: table_single(kx, ky, c); adv = T(7.5); break;
  }
  *xx = at(*xx, adv);
}

struct Setup {
  std::vector<unsigned char> bytes = shipped_bytes();
  std::vector<bgi::Call> calls;
  bool record;
  explicit Setup(const benchmark::State& state) : record(state.range(0) == 0) {
    glyph::use_record_index(state.range(0) != 2);
    reset_globals();
    if (!record && !bgi::graphics_initialised()) {
      platform::set_backend(std::make_unique<platform::HeadlessBackend>());
      std::int16_t driver = bgi::detect, mode = 0;
      bgi::initgraph(&driver, &mode, "");
    }
    fp = dos::fopen_memory(bytes.data(), bytes.size());
    for (auto& t : table) t.clear();
    lang r;
    while (dos::fread(&r, sizeof r, 1, fp) == 1) table[r.aksh].push_back(r);
    calls.reserve(4096);
    if (record) bgi::set_recorder(&calls);
  }
  ~Setup() {
    glyph::use_record_index(true);
    bgi::set_recorder(nullptr);
    dos::fclose(fp);
    fp = nullptr;
  }
};

constexpr std::size_t line_length = sizeof typical_line - 1;

void file_line(std::vector<bgi::Call>& calls) {
  std::int16_t x = 0, y = 40;
  for (std::size_t i = 0; i < line_length; ++i) drawchar(&x, &y, typical_line[i]);
  benchmark::DoNotOptimize(calls.data());
  calls.clear();
}

void table_line(std::vector<bgi::Call>& calls) {
  std::int16_t x = 0;
  for (std::size_t i = 0; i < line_length; ++i) table_char(&x, 40, typical_line[i]);
  benchmark::DoNotOptimize(calls.data());
  calls.clear();
}

void rate(benchmark::State& state) {
  state.counters["glyphs/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * line_length), benchmark::Counter::kIsRate);
}

void BM_DrawcharFile(benchmark::State& state) {
  Setup s(state);
  state.counters["file_bytes"] = static_cast<double>(s.bytes.size());
  for (auto _ : state) file_line(s.calls);
  rate(state);
}
BENCHMARK(BM_DrawcharFile)->Arg(0)->Arg(1);

void BM_DrawcharTable(benchmark::State& state) {
  Setup s(state);
  for (auto _ : state) table_line(s.calls);
  rate(state);
}
BENCHMARK(BM_DrawcharTable)->Arg(0)->Arg(1);

void BM_FileVsTable(benchmark::State& state) {
  Setup s(state);
  using clock = std::chrono::steady_clock;
  clock::duration file_time{}, table_time{};
  for (auto _ : state) {
    auto t0 = clock::now();
    file_line(s.calls);
    auto t1 = clock::now();
    table_line(s.calls);
    auto t2 = clock::now();
    file_time += t1 - t0;
    table_time += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(table_time).count() /
                            std::chrono::duration<double>(file_time).count();
}
BENCHMARK(BM_FileVsTable)->Arg(0)->Arg(1)->Arg(2);

// The pixels of a line as the step-by-step definition lights them, on the screen only.
void pixels_of(const bgi::Call& l, std::vector<std::uint8_t*>& out) {
  platform::Framebuffer& fb = platform::screen().framebuffer;
  const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
  const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
  int err = dx + dy, x = l.x1, y = l.y1;
  for (;;) {
    if (x >= 0 && y >= 0 && x < fb.width() && y < fb.height()) out.push_back(fb.row(y) + x);
    if (x == l.x2 && y == l.y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void BM_StrokesVsFloor(benchmark::State& state) {
  Setup s(state);  // argument 1: the framebuffer
  std::vector<bgi::Call> lines;
  bgi::set_recorder(&lines);
  file_line(lines);
  std::int16_t x = 0, y = 40;
  for (std::size_t i = 0; i < line_length; ++i) drawchar(&x, &y, typical_line[i]);
  bgi::set_recorder(nullptr);
  std::vector<bgi::Segment> segments;
  for (const bgi::Call& l : lines) segments.push_back({l.x1, l.y1, l.x2, l.y2});
  // Each line's pixels from `first[i]` to `first[i + 1]`.
  std::vector<std::uint8_t*> pixels;
  std::vector<std::size_t> first{0};
  for (const bgi::Call& l : lines) {
    pixels_of(l, pixels);
    first.push_back(pixels.size());
  }
  using clock = std::chrono::steady_clock;
  clock::duration stroke_time{}, floor_time{}, flat_time{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    for (std::size_t i = 0; i < segments.size(); i += 6)
      bgi::lines(segments.data() + i, std::min<std::size_t>(6, segments.size() - i));
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    // The floor: each line's pixels written from its list, one loop a line.
    const auto c = static_cast<std::uint8_t>(bgi::getcolor());
    for (std::size_t i = 0; i + 1 < first.size(); ++i) {
      for (std::size_t k = first[i]; k < first[i + 1]; ++k) *pixels[k] = c;
      benchmark::ClobberMemory();
    }
    const auto t2 = clock::now();
    // Below any drawing by lines: all the pixels in one loop.
    for (std::uint8_t* p : pixels) *p = c;
    benchmark::ClobberMemory();
    const auto t3 = clock::now();
    stroke_time += t1 - t0;
    floor_time += t2 - t1;
    flat_time += t3 - t2;
  }
  const auto per_line = [&](clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count() /
           static_cast<double>(state.iterations()) / static_cast<double>(lines.size());
  };
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["pixels"] = static_cast<double>(pixels.size());
  state.counters["stroke_ns/line"] = per_line(stroke_time);
  state.counters["floor_ns/line"] = per_line(floor_time);
  state.counters["flat_ns/line"] = per_line(flat_time);
  state.counters["floor/strokes"] = per_line(floor_time) / per_line(stroke_time);
}
BENCHMARK(BM_StrokesVsFloor)->Arg(1);

}  // namespace

// The skip over the records of other glyphs alone, through the whole shipped file for a
// code without records, with each path this processor has (0 scalar, 1 SSE2, 2 AVX2,
// 3 AVX-512): the floor of a glyph's cost.
void BM_SkipWholeFile(benchmark::State& state) {
  const auto path = static_cast<glyph::ScanPath>(state.range(0));
  if (!glyph::use_scan_path(path)) {
    state.SkipWithError("not on this processor");
    return;
  }
  const std::vector<unsigned char> bytes = shipped_bytes();
  for (auto _ : state) {
    const unsigned char* p = bytes.data();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(glyph::skip(p, p + bytes.size(), 0xFF));
  }
  glyph::use_best_scan_path();
  state.counters["bytes/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * bytes.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkipWholeFile)->DenseRange(0, 3);

// How the cost of a glyph grows with the glyph file: files of 100, 1,000 and 10,000 records
// in which the typical line's glyphs have three strokes each and records of codes never drawn
// fill the rest, drawn through the index (second argument 1) and by the pass over every
// record (0). With the index the time per glyph should stay flat.
void BM_GlyphFileRecords(benchmark::State& state) {
  const auto records = static_cast<std::size_t>(state.range(0));
  std::vector<unsigned char> file;
  const auto add = [&](unsigned char code, char op, int x, int y) {
    const unsigned char r[7] = {code, static_cast<unsigned char>(op), static_cast<unsigned char>(x), 0,
                                static_cast<unsigned char>(y), 0, 0};
    file.insert(file.end(), r, r + 7);
  };
  for (int c = 33; c < 127; ++c)
    if (std::memchr(typical_line, c, line_length)) {
      add(static_cast<unsigned char>(c), 'I', 40, 40);
      add(static_cast<unsigned char>(c), 'l', 150, 40);
      add(static_cast<unsigned char>(c), 'l', 100, 200);
    }
  while (file.size() / 7 < records) add(0xFE, 'l', 60, 60);
  reset_globals();
  if (!bgi::graphics_initialised()) {
    platform::set_backend(std::make_unique<platform::HeadlessBackend>());
    std::int16_t driver = bgi::detect, mode = 0;
    bgi::initgraph(&driver, &mode, "");
  }
  glyph::use_record_index(state.range(1) == 1);
  fp = dos::fopen_memory(file.data(), file.size());
  std::vector<bgi::Call> unused;
  for (auto _ : state) file_line(unused);
  glyph::use_record_index(true);
  dos::fclose(fp);
  fp = nullptr;
  state.counters["time/glyph"] = benchmark::Counter(
      static_cast<double>(state.iterations() * line_length),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GlyphFileRecords)->ArgsProduct({{100, 1000, 10000}, {1, 0}});
