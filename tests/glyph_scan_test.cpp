// The vector record skips against the scalar one, alone and through drawsingle, and the
// index of records per glyph code against the plain pass over every record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "glyph/glyph.h"
#include "glyph/record_index.h"
#include "glyph/scan.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/drives.h"
#include "platform/bgi/screen.h"
#include "tests/support/graphics_fixture.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

using Bytes = std::vector<unsigned char>;
using glyph::ScanPath;

struct Path {
  ScanPath path;
  const char* name;
};
constexpr Path vector_paths[] = {
    {ScanPath::sse2, "sse2"}, {ScanPath::avx2, "avx2"}, {ScanPath::avx512, "avx512"}};

// The transform step by step in double, each result stored as a float.
float by_steps(std::uint16_t d, std::int16_t origin) {
  float v = static_cast<float>(d);
  v = static_cast<float>(v / 20.0);
  v = static_cast<float>(static_cast<double>(v) * static_cast<double>(size));
  return static_cast<float>(static_cast<double>(v) + origin);
}

// What one drawsingle call leaves behind.
struct Outcome {
  std::vector<bgi::Call> calls;
  unsigned char lng_bytes[sizeof(lang)];
  bool eof;
  bool operator==(const Outcome& o) const {
    return calls == o.calls && std::memcmp(lng_bytes, o.lng_bytes, sizeof lng_bytes) == 0 &&
           eof == o.eof;
  }
};

class Scan : public ::testing::Test {
 protected:
  void SetUp() override { reset_globals(); }
  void TearDown() override {
    glyph::use_best_scan_path();
    glyph::use_record_index(true);
    bgi::set_recorder(nullptr);
    reset_globals();
  }

  // What drawsingle leaves for code c from the open fp.
  static Outcome draw_one(int c) {
    Outcome o;
    bgi::set_recorder(&o.calls);
    std::memset(&lng, 0xA5, sizeof lng);  // the leftovers of a partial read must show
    drawsingle(static_cast<std::int16_t>(c - 100), static_cast<std::int16_t>(7 - c),
               static_cast<std::uint8_t>(c));
    bgi::set_recorder(nullptr);
    std::memcpy(o.lng_bytes, &lng, sizeof lng);
    o.eof = dos::feof(fp) != 0;
    return o;
  }

  // Every code 0..255 drawn from `file`, each from a different origin: through the index,
  // or with the index off by the pass over every record with the skip `path`.
  static std::vector<Outcome> draw_all(const Bytes& file, ScanPath path, bool indexed = false) {
    EXPECT_TRUE(glyph::use_scan_path(path));
    glyph::use_record_index(indexed);
    fp = dos::fopen_memory(file.data(), file.size());
    std::vector<Outcome> out(256);
    for (int c = 0; c < 256; ++c) out[static_cast<std::size_t>(c)] = draw_one(c);
    dos::fclose(fp);
    fp = nullptr;
    glyph::use_record_index(true);
    return out;
  }

  // The definition of drawsingle, kept apart from it: rewind, then one record at a time
  // into lng until the end-of-file flag, the transform step by step in double.
  static std::vector<Outcome> read_all(const Bytes& file) {
    fp = dos::fopen_memory(file.data(), file.size());
    const int colour = bgi::getcolor();
    std::vector<Outcome> out(256);
    for (int c = 0; c < 256; ++c) {
      Outcome& o = out[static_cast<std::size_t>(c)];
      const auto kx = static_cast<std::int16_t>(c - 100), ky = static_cast<std::int16_t>(7 - c);
      std::memset(&lng, 0xA5, sizeof lng);
      dos::fseek(fp, 0, SEEK_SET);
      dos::fread(&lng, sizeof lng, 1, fp);
      if (c >= '0' && c <= '9') {
        o.calls.push_back({'t', kx, ky + 2, 0, 0, colour, std::string(1, static_cast<char>(c))});
      } else {
        float tx = kx, ty = ky;
        while (!dos::feof(fp)) {
          const bool move = lng.control == 'I', line = lng.control == 'l' || lng.control == 'L';
          if (lng.aksh == c && (move || line)) {
            const float x = by_steps(static_cast<std::uint16_t>(lng.x - 30), kx);
            const float y = by_steps(static_cast<std::uint16_t>(lng.y - 30), ky);
            if (line)
              o.calls.push_back({'l', static_cast<int>(tx), static_cast<int>(ty),
                                 static_cast<int>(x), static_cast<int>(y), colour, {}});
            tx = x;
            ty = y;
          }
          dos::fread(&lng, sizeof lng, 1, fp);
        }
      }
      std::memcpy(o.lng_bytes, &lng, sizeof lng);
      o.eof = dos::feof(fp) != 0;
    }
    dos::fclose(fp);
    fp = nullptr;
    return out;
  }

  // The index and every path, where this processor has it, against the plain
  // record-by-record reading.
  static void expect_paths_agree(const Bytes& file, const std::string& what) {
    const std::vector<Outcome> want = read_all(file);
    {
      const std::vector<Outcome> got = draw_all(file, ScanPath::scalar, true);
      for (std::size_t c = 0; c < 256; ++c)
        ASSERT_TRUE(got[c] == want[c]) << "index, " << what << ", code " << c << ": "
                                       << got[c].calls.size() << " calls against "
                                       << want[c].calls.size();
    }
    {
      const std::vector<Outcome> got = draw_all(file, ScanPath::scalar);
      for (std::size_t c = 0; c < 256; ++c)
        ASSERT_TRUE(got[c] == want[c]) << "scalar, " << what << ", code " << c << ": "
                                       << got[c].calls.size() << " calls against "
                                       << want[c].calls.size();
    }
    for (const Path& p : vector_paths) {
      if (!glyph::use_scan_path(p.path)) continue;
      const std::vector<Outcome> got = draw_all(file, p.path);
      for (std::size_t c = 0; c < 256; ++c)
        ASSERT_TRUE(got[c] == want[c]) << p.name << ", " << what << ", code " << c << ": "
                                       << got[c].calls.size() << " calls against "
                                       << want[c].calls.size();
    }
  }
};

Bytes rec(unsigned char key, char op, std::uint16_t x, std::uint16_t y, unsigned char eor) {
  return {key, static_cast<unsigned char>(op), static_cast<unsigned char>(x & 0xFF),
          static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(y & 0xFF),
          static_cast<unsigned char>(y >> 8), eor};
}

TEST_F(Scan, SkipsAgreeWithTheScalarSkipFromEveryStart) {
  std::mt19937 rng(7);
  // Few distinct byte values, so that matches off the record starts are everywhere.
  Bytes data(1400);
  for (unsigned char& b : data) b = static_cast<unsigned char>("kKaI\0"[rng() % 5]);
  for (const Path& p : vector_paths) {
    if (!glyph::use_scan_path(p.path)) continue;
    for (std::size_t from = 0; from < 70; ++from)
      for (std::size_t len = 0; from + len <= data.size(); len += 1 + len / 50)
        for (const unsigned char key : {'k', 'K', 'a', 'I', '\0', 'z'}) {
          const unsigned char* b = data.data() + from;
          ASSERT_EQ(glyph::skip(b, b + len, key) - b, glyph::skip_scalar(b, b + len, key) - b)
              << p.name << " from " << from << " length " << len << " key " << int{key};
        }
  }
}

TEST_F(Scan, DrawsingleAgreesOnRandomFilesOfEveryShortLength) {
  std::mt19937 rng(2026);
  for (std::size_t len = 0; len <= 200; ++len) {
    Bytes file(len);
    // Half the files from a small alphabet of codes and opcodes, so that glyphs have many
    // records and lines are drawn; half from every byte value, 13 and 26 included.
    const bool small = len % 2 == 0;
    for (unsigned char& b : file)
      b = small ? static_cast<unsigned char>("aIlL\x1e\x00\x40"[rng() % 7])
                : static_cast<unsigned char>(rng());
    expect_paths_agree(file, "random file of " + std::to_string(len) + " bytes");
  }
}

TEST_F(Scan, DrawsingleAgreesOnRecordsAcrossVectorBoundaries) {
  // Over a thousand records, so that every vector width meets whole groups and a rest:
  // glyph 'k' spread over them (some back to back, some alone, one at the very end), every
  // other byte of the file 'k' too, and other glyphs' strokes interleaved.
  Bytes file;
  for (int i = 0; i < 1100; ++i) {
    const bool mine = i % 97 == 3 || (i >= 500 && i < 505) || i == 1099 || i % 64 == 9;
    const auto key = static_cast<unsigned char>(mine ? 'k' : 'a' + i % 3);
    const char op = "IlLx"[i % 4];
    const Bytes r = rec(key, op, static_cast<std::uint16_t>('k' | 'k' << 8),
                        static_cast<std::uint16_t>(30 + i), 'k');
    file.insert(file.end(), r.begin(), r.end());
  }
  for (const std::size_t cut : {0u, 1u, 3u, 6u}) {  // whole, and partial trailing records
    Bytes f(file.begin(), file.end() - static_cast<long>(cut));
    if (cut != 0) f.insert(f.end(), {'k', 'l'});  // a partial record that would draw
    expect_paths_agree(f, "records across vectors, cut " + std::to_string(cut));
  }
  // Lengths around the group sizes (112, 224 and 448 bytes, and twice those).
  for (const std::size_t len : {111u, 112u, 113u, 223u, 224u, 225u, 447u, 448u, 449u, 895u,
                                896u, 897u, 903u})
    expect_paths_agree(Bytes(file.begin(), file.begin() + static_cast<long>(len)),
                       "prefix of " + std::to_string(len) + " bytes");
}

TEST_F(Scan, AnEditedGlyphFileIsIndexedAgainAtTheNextGlyph) {
  platform::reset_drives({{'Z', "/"}}, "/");
  const std::string path = testing_support::temp_dir("glyph_scan") + "/data.dat";
  auto records = [](std::uint16_t y, std::size_t n) {
    Bytes b;
    for (std::size_t i = 0; i < n; ++i) {
      const Bytes r = rec(i % 3 ? 'k' : 'a', "IlLx"[i % 4], static_cast<std::uint16_t>(40 + i), y, 0);
      b.insert(b.end(), r.begin(), r.end());
    }
    return std::string(b.begin(), b.end());
  };
  // Each version the same size as the one before where it can be, so only the time of
  // change tells them apart; then CRs, a byte 26 and a partial record; then one too large to
  // keep, which takes the pass over every record.
  const std::string versions[] = {records(50, 40), records(90, 40),
                                  records(60, 30) + "\r\rkl\x1a" + records(70, 9),
                                  records(80, 700'000)};
  testing_support::write_file(path, versions[0]);
  fp = dos::fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  for (const std::string& v : versions) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testing_support::write_file(path, v);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const int c : {'k', 'a', 'z'}) {
      const Outcome indexed = draw_one(c);
      glyph::use_record_index(false);
      const Outcome full = draw_one(c);
      glyph::use_record_index(true);
      ASSERT_TRUE(indexed == full) << "version of " << v.size() << " bytes, code " << c;
      if (c == 'k') {
        ASSERT_FALSE(full.calls.empty());
      }
    }
    EXPECT_EQ(glyph::record_index(fp) == nullptr, v.size() > (4u << 20));
  }
  dos::fclose(fp);
  fp = nullptr;
}

// A glyph file grown past what the stream keeps whole gives way to the built-in glyphs, with
// one line on standard error, instead of a pass over all of it for every glyph.
TEST_F(Scan, AGlyphFileTooLargeToKeepGivesWayToTheBuiltInGlyphs) {
  platform::reset_drives({{'Z', "/"}}, "/");
  const std::string path = testing_support::temp_dir("glyph_bound") + "/data.dat";
  const Bytes small = rec('k', 'I', 40, 40, 0), line = rec('k', 'L', 90, 90, 0);
  std::string bytes(small.begin(), small.end());
  bytes.append(line.begin(), line.end());
  fp = dos::fopen_memory(embedded_glyph_file, embedded_glyph_file_size);
  const Outcome built_in = draw_one('k');
  dos::fclose(fp);

  testing_support::write_file(path, bytes);
  fp = dos::fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  glyph::set_built_in_glyphs(embedded_glyph_file, embedded_glyph_file_size);
  const Outcome from_file = draw_one('k');
  EXPECT_EQ(from_file.calls.size(), 1u);  // the file's own one line
  // Padded with inert records to 5 MiB: the same strokes, read through at every glyph.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  testing_support::write_file(path, bytes + std::string(5 << 20, '\0'));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  testing::internal::CaptureStderr();
  const Outcome first = draw_one('k'), second = draw_one('k');
  const std::string said = testing::internal::GetCapturedStderr();
  glyph::set_built_in_glyphs(nullptr, 0);
  EXPECT_TRUE(first == built_in);
  EXPECT_TRUE(second == built_in);
  EXPECT_EQ(said, "zarvik: data.dat has " + std::to_string(bytes.size() + (5 << 20)) +
                      " bytes, far more than a glyph file needs; drawing with the built-in "
                      "glyphs for the rest of the run\n");
  dos::fclose(fp);
  fp = nullptr;
}

TEST_F(Scan, KeptPixelsOfAGlyphAreThePixelsOfItsLines) {
  // Each glyph drawn onto the screen by the pass over every record, then through the index
  // twice: the first draw keeps the pixels of a glyph that lies wholly on the screen, the
  // second writes them from the list. Same pixels and the same count of changes, at origins
  // on the screen, at its edges (partly off) and on a scrolled picture, whose rows wrap.
  std::mt19937 rng(5);
  Bytes random(3000);
  for (unsigned char& b : random) b = static_cast<unsigned char>("aIlLk\x1e\x00\x40\x90"[rng() % 9]);
  // With size 1.3 the point 1830 lands just short of pixel 117 from origin 0 but on pixel
  // 12 + 117 from origin 12: such a glyph must not be kept as pixels moved about.
  Bytes rounding = rec('q', 'I', 30, 30, 0);
  for (const Bytes& r : {rec('q', 'l', 1830, 40, 0), rec('q', 'l', 40, 1830, 0)})
    rounding.insert(rounding.end(), r.begin(), r.end());
  const std::pair<Bytes, float> files[] = {
      {Bytes(embedded_glyph_file, embedded_glyph_file + embedded_glyph_file_size), 1.5f},
      {random, 1.5f},
      {rounding, 1.3f}};
  testing_support::start_graphics();
  platform::Screen& screen = platform::screen();
  for (const auto& [file, scale] : files) {
    size = scale;
    fp = dos::fopen_memory(file.data(), file.size());
    for (const int scrolled : {0, 170}) {
      for (const auto& [kx, ky] :
           {std::pair{100, 50}, {100, 250}, {0, 0}, {0, 300}, {600, 440}, {-14, -12}, {300, 300}}) {
        for (int c = 0; c < 256; ++c) {
          const auto draw = [&](bool indexed) {
            glyph::use_record_index(indexed);
            bgi::cleardevice();
            screen.framebuffer.scroll_up(scrolled, 0);
            bgi::setcolor(1 + c % 15);
            const std::uint64_t before = screen.changes;
            drawsingle(static_cast<std::int16_t>(kx), static_cast<std::int16_t>(ky),
                       static_cast<std::uint8_t>(c));
            return std::pair{screen.framebuffer.linear(), screen.changes - before};
          };
          const auto want = draw(false);
          ASSERT_TRUE(draw(true) == want) << "first draw, code " << c << " at " << kx << "," << ky;
          ASSERT_TRUE(draw(true) == want) << "kept pixels, code " << c << " at " << kx << "," << ky;
        }
      }
    }
    dos::fclose(fp);
    fp = nullptr;
  }
  glyph::use_record_index(true);
  testing_support::stop_graphics();
  reset_globals();
}

TEST(StrokeTransform, FloatStepsEqualTheDoubleStepsForEveryDistance) {
  for (const float scale : {1.5f, 1.0f, 0.3f, 7.25f, 1e-3f}) {
    size = scale;
    for (const int origin : {0, 1, -1, -14, 100, 639, -32768, 32767, 12345}) {
      const auto o = static_cast<std::int16_t>(origin);
      for (std::uint32_t d = 0; d <= 0xFFFF; ++d) {
        const auto u = static_cast<std::uint16_t>(d);
        ASSERT_EQ(glyph::grid_to_scale(u), static_cast<float>(static_cast<float>(d) / 20.0))
            << d;
        ASSERT_EQ(glyph::to_screen(u, o), by_steps(u, o))
            << "size " << scale << " origin " << origin << " d " << d;
      }
    }
  }
  reset_globals();
}

}  // namespace
