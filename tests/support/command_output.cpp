/*
 * Supplies what tests need to compare the screen after a command's output: random text from a
 * caller's generator, a known starting screen, and a snapshot as one byte string. A run calls
 * start_command_screen first, writes output through a terminal, then takes command_look. The
 * starting and looking steps both work on the one platform::screen(), so snapshots of two runs
 * must be taken one after the other.
 */
#include "tests/support/command_output.h"

#include <iterator>

#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/command_terminal.h"
#include "tests/support/graphics_fixture.h"

namespace testing_support {

std::string random_command_output(std::mt19937& random, std::size_t length) {
  static const char* const words[] = {"hello", "world", "abc", "x", "12345", "____",
                                      "हम", "खाना", "क्षत्रिय", "श्री", "हिन्दी", "द्वार", "ज्ञान",
                                      "日本", "é"};
  // Gives 0 to n - 1, so n must be above zero.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string out;
  // The length is checked only between pieces, so the text may run past it by part of a piece but
  // is not cut inside a UTF-8 character.
  while (out.size() < length) {
    // One roll of 0 to 99 picks the kind by rising bounds: 50 is past 45 but below 55 and gives CR
    // LF, while 80 and up give one to six bare line feeds. Scroll regions take their top from 1 to
    // 10 and bottom from 12 to 30, so the top stays above the bottom.
    const int r = pick(100);
    if (r < 45) out += std::string(words[pick(std::size(words))]) + " ";
    else if (r < 55) out += "\r\n";
    else if (r < 60) out += "\033[" + std::to_string(pick(2) ? 0 : 1) + ";" + std::to_string(30 + pick(18)) + "m";
    else if (r < 62) out += "\033[" + std::to_string(pick(3) == 0 ? 4 : 7) + "m";
    else if (r < 65) out += "\033[" + std::to_string(1 + pick(30)) + ";" + std::to_string(1 + pick(80)) + "H";
    else if (r < 67) out += "\033[" + std::to_string(1 + pick(3)) + (pick(2) ? "L" : "M");
    else if (r < 69) out += "\033[" + std::to_string(1 + pick(5)) + (pick(2) ? "@" : "P");
    else if (r < 71) out += "\033[" + std::to_string(pick(3)) + "K";
    else if (r < 72) out += "\033[" + std::to_string(pick(2)) + "J";
    else if (r < 74) out += "\033[" + std::to_string(1 + pick(10)) + ";" + std::to_string(12 + pick(19)) + "r";
    else if (r < 75) out += "\033[r";
    else if (r < 76) out += pick(2) ? "\033[?1049h" : "\033[?1049l";
    else if (r < 77) out += "\033[" + std::to_string(1 + pick(4)) + (pick(2) ? "S" : "T");
    else if (r < 78) out += "\033[38;5;" + std::to_string(pick(256)) + "m";
    else if (r < 79) out += "\033[48;2;" + std::to_string(pick(256)) + ";10;200m";
    else if (r < 80) out += "\033[";  // cut off: what follows ends it
    else out += std::string(1 + pick(6), '\n');
  }
  return out;
}

std::vector<std::uint8_t> command_look() {
  platform::Screen& s = platform::screen();
  std::vector<std::uint8_t> seen = s.framebuffer.linear();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(s.framebuffer.width()));
  for (int i = 0; i < s.memory.scrollback.rows(); ++i) {
    s.memory.scrollback.row(i, row.data());
    seen.insert(seen.end(), row.begin(), row.end());
  }
  platform::Selection all;
  all.active = true;
  all.ax = 0;
  // Starts far above the shadow's offset to take in rows that have scrolled away; with an offset
  // of 0 the selection begins at -100000.
  all.ay = s.memory.shadow.offset() - 100000;
  all.hx = s.framebuffer.width();
  all.hy = s.memory.shadow.offset() + s.framebuffer.height();
  const std::string text = platform::selected_text(s.memory.shadow, all);
  seen.insert(seen.end(), text.begin(), text.end());
  return seen;
}

void start_command_screen(platform::Adapter adapter, bool seen_at_end_only) {
  start_graphics(adapter, "", seen_at_end_only);
  {
    // The block destroys this terminal before graphics stop. Graphics then start again, because
    // the wipe itself went through the screen.
    dos::CommandTerminal wipe;
    const std::string both = "\033[?1049h\033[2J\033[?1049l\033c\033[2J";
    wipe.write(both.data(), both.size());
    wipe.finish();
  }
  stop_graphics();
  start_graphics(adapter, "", seen_at_end_only);
  // Drawn only after the second start, whose screen reset would otherwise discard it.
  bgi::setcolor(2);
  bgi::line(0, 40, 639, 200);
  platform::screen().graphics_tty.set_cursor(0, 3);
}

}  // namespace testing_support
