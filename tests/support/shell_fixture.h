#pragma once
// A shell on a headless screen for tests of the prompt loop and the commands: keys from a
// string, a glyph file in which every glyph is one short stroke from its origin (so each
// drawn glyph shows up as one recorded line starting at its origin), drive C: on a fresh
// temporary directory, and the command processor replaced by a recorder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "platform/bgi/bgi.h"
#include "platform/backend/settings.h"

namespace testing_support {

// Glyph file bytes: for every code but 13, 26 and the digits, a move to the origin and a
// line one scale unit to the right.
std::string marker_glyph_file();

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { start(""); }
  void TearDown() override;

  // Restarts with these keys waiting (for commands that read keys).
  void start(const std::string& keys, platform::Adapter adapter = platform::Adapter::vga,
             bool seen_at_end_only = false);
  // Draws pixels (instead of recording calls) with the glyph file the program carries
  // instead of the markers: for tests of the picture.
  void draw_real_glyphs();

  // Runs one submitted line through the interpreter at the cursor.
  void run(const std::string& line);

  // The glyph origins drawn (one per glyph), and the colours they were drawn in.
  std::vector<std::pair<int, int>> origins() const;
  std::vector<int> colours() const;

  std::string root;                  // host directory of drive C:, current at start
  std::vector<std::string> commands;  // lines handed to the command processor
  int system_result = 0;             // what the recording command processor returns
  std::vector<bgi::Call> calls;      // drawing calls, while recording
  std::int16_t x = 0, y = 0;         // the cursor
  char txt[cmd::line_room] = {};
};

}  // namespace testing_support
