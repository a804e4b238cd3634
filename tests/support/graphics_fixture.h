#pragma once
// Puts the stand-in PC into graphics mode under the headless backend, for tests that draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/settings.h"

namespace testing_support {

// Starts graphics on the given adapter with a headless backend whose keys are `keys`;
// `seen_at_end_only` as the headless run's own (no scrollback, nothing looks on the way).
void start_graphics(platform::Adapter adapter = platform::Adapter::vga,
                    const std::string& keys = "", bool seen_at_end_only = false);
// The bells the backend has been asked to ring since start_graphics.
int bells();
// Leaves graphics mode again (no screenshot).
void stop_graphics();

// Every pixel that is not colour 0, as (x, y) pairs in row order.
std::vector<std::pair<int, int>> lit_pixels();

// A fresh empty directory under the test process's own temporary directory ($TMPDIR or
// /tmp), which is removed with everything in it when the process ends.
std::string temp_dir(const std::string& name);

// Writes bytes to a file; reads a whole file.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// Writes a glyph file over the one a stream has open, so that its next rewind reads it: the
// file's time moves on, and the stream's re-check is due by then (sleeps 20 ms).
void rewrite_glyph_file(const std::string& path, const std::string& bytes);

// Draws `keys` as ZHAP shows a line of them: through drawline, a key that would cross the
// right edge at the start of the next line, and a line advance at the end.
void show_line(std::int16_t& x, std::int16_t& y, const std::string& keys);

// Pictures (or any bytes) read on the way through a run, compared one by one: the first that
// differs is named.
using Pictures = std::vector<std::vector<std::uint8_t>>;
::testing::AssertionResult same_pictures(const Pictures& want, const Pictures& got);

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { start_graphics(); }
  void TearDown() override { stop_graphics(); }
};

}  // namespace testing_support
