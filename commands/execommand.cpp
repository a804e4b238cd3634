#include <cstring>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/system.h"
#include "glyph/globals.h"

namespace {

struct Builtin {
  const char* name;
  bool needs_arg;  // without a second word the line goes to the command processor
  void (*run)(cmd::Context&);
};

// Matched in this order, exactly and case-sensitively; the first row that fits runs.
const Builtin builtins[] = {
    {"BDLFEH", true, cmd::bdlfeh}, {"LIKHO", true, cmd::likho}, {"SAF", false, cmd::saf},
    {"sAF", false, cmd::saf},      {"RNGBDL", false, cmd::rngbdl}, {"FEH", false, cmd::feh},
    {"ZHAP", false, cmd::zhap},
};

// Every other line goes to the command processor rebuilt from its words: two spaces, then
// each word followed by two spaces.
void passthrough(cmd::Context& c) {
  std::size_t rebuilt = 2;
  for (unsigned i = 0; i <= c.words.np; ++i)
    rebuilt += std::strlen(reinterpret_cast<const char*>(c.words.para[i])) + 2;
  if (rebuilt >= cmd::line_room) {
    drawfail(*c.x, *c.y);  // would not fit the line buffer: refused before anything runs
    return;
  }
  std::strcpy(c.txt, "  ");
  for (unsigned i = 0; i <= c.words.np; ++i) {
    std::strcat(c.txt, reinterpret_cast<const char*>(c.words.para[i]));
    std::strcat(c.txt, "  ");
  }
  // Unlike the PC, the command's output does not cover the line it was typed on (the
  // prompt loop has put the console there) nor the next prompt: the cursor goes to the line
  // above the first glyph line below the output, so the loop's next advance lands on it.
  dos::watch_output();
  if (dos::system(c.txt) < 0) drawfail(*c.x, *c.y);
  if (const int bottom = dos::output_bottom(); bottom >= 0)
    *c.y = static_cast<std::int16_t>(bottom - glyph::T(15.0));
}

}  // namespace

std::vector<std::string_view> cmd::builtin_names() {
  std::vector<std::string_view> out;
  for (const Builtin& b : builtins) out.emplace_back(b.name);
  return out;
}

void execommand(std::int16_t* x, std::int16_t* y, char* txt) {
  cmd::WordTable words;
  cmd::split(txt, words);
  cmd::Context c{x, y, txt, words};
  const char* first = reinterpret_cast<const char*>(words.para[0]);
  for (const Builtin& b : builtins) {
    if (std::strcmp(first, b.name) == 0 && (!b.needs_arg || words.np > 0)) {
      b.run(c);
      return;
    }
  }
  passthrough(c);
}

void drawfail(std::int16_t x, std::int16_t y) {
  bgi::setcolor(clr == 4.0f ? 15 : 4);
  drawstr(x, y, reinterpret_cast<const unsigned char*>("HUQMFAIL  MOZUd NHI"));
  bgi::setcolor(static_cast<int>(clr));
}
