/*
 * Sets up the interpreter in-process with recorded drawing, recorded system commands and a
 * temporary drive. Each start builds on start_graphics, then opens the glyph stream, resets the
 * drives and installs the recorders; run passes a line to execommand, and origins and colours
 * filter the recorded calls. The glyph stream, the hook and the recorder are global, so TearDown
 * must release them before the fixture goes away.
 */
#include "tests/support/shell_fixture.h"

#include <cstdlib>
#include <cstring>

#include "commands/commands.h"
#include "platform/dos/drives.h"
#include "platform/dos/system.h"
#include "platform/dos/textfile.h"
#include "glyph/globals.h"
#include "tests/support/graphics_fixture.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace testing_support {

std::string marker_glyph_file() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) {
    if (c == 13 || c == 26 || (c >= '0' && c <= '9')) continue;
    const char code = static_cast<char>(c);
    bytes += std::string{code, 'I', 30, 0, 30, 0, 10};
    bytes += std::string{code, 'L', 50, 0, 30, 0, 10};
  }
  return bytes;
}

void ShellTest::start(const std::string& keys, platform::Adapter adapter, bool seen_at_end_only) {
  // SetUp has already started once when a test calls start with its own keys, so the earlier
  // stream and hooks are released first.
  if (fp) TearDown();
  start_graphics(adapter, keys, seen_at_end_only);
  // Static, so the bytes outlive every stream opened on them.
  static const std::string glyphs = marker_glyph_file();
  fp = dos::fopen_memory(reinterpret_cast<const unsigned char*>(glyphs.data()), glyphs.size());
  ::setenv("COMSPEC", "/bin/sh", 0);
  root = temp_dir("drive");
  platform::reset_drives({{'C', root}}, root);
  commands.clear();
  dos::set_system_hook([this](const char* line) {
    commands.emplace_back(line);
    return system_result;
  });
  calls.clear();
  // Recording begins after start_graphics, which keeps the calls made while entering graphics mode
  // out of the list.
  bgi::set_recorder(&calls);
  bgi::setcolor(2);
  x = 0;
  y = 0;
}

void ShellTest::draw_real_glyphs() {
  bgi::set_recorder(nullptr);
  dos::fclose(fp);
  fp = dos::fopen_memory(embedded_glyph_file, embedded_glyph_file_size);
}

void ShellTest::TearDown() {
  bgi::set_recorder(nullptr);
  dos::set_system_hook(nullptr);
  if (fp) dos::fclose(fp);
  fp = nullptr;
  stop_graphics();
}

void ShellTest::run(const std::string& line) {
  // A line longer than 199 characters is cut; strncpy then leaves no terminator, so the next line
  // sets it.
  std::strncpy(txt, line.c_str(), sizeof txt - 1);
  txt[sizeof txt - 1] = 0;
  execommand(&x, &y, txt);
}

std::vector<std::pair<int, int>> ShellTest::origins() const {
  std::vector<std::pair<int, int>> out;
  for (const bgi::Call& c : calls)
    if (c.op == 'l') out.emplace_back(c.x1, c.y1);
  return out;
}

std::vector<int> ShellTest::colours() const {
  std::vector<int> out;
  // The same filter and order as in origins, so entry i of both lists describes the same glyph.
  for (const bgi::Call& c : calls)
    if (c.op == 'l') out.push_back(c.colour);
  return out;
}

}  // namespace testing_support
