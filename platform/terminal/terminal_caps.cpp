#include "platform/terminal/terminal_caps.h"

// terminfo's header defines a macro for every capability's name; nothing else is here.
#include "platform/terminal/terminfo_library.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::terminal {

namespace {

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// terminfo's colour count of `term` (-1 when it has none, -2 when there is no entry) and
// whether it has an alternate screen (true when there is no entry: most have).
int terminfo_colours(const char* term, int fd, bool& alternate_screen) {
  alternate_screen = true;
  if (!term || !*term) return -2;
  require_terminal_libraries();
  int error = 0;
  if (setupterm(term, fd, &error) != 0 || error != 1) return -2;  // 0 is OK
  const int colours = tigetnum(const_cast<char*>("colors"));
  const char* smcup = tigetstr(const_cast<char*>("smcup"));
  alternate_screen = smcup != nullptr && smcup != reinterpret_cast<char*>(-1) && *smcup;
  del_curterm(set_curterm(nullptr));
  return colours < 0 ? -1 : colours;
}

// Whether the locale's characters are UTF-8: the first of LC_ALL, LC_CTYPE and LANG that
// is set says. The C locale, or none, leaves it to the terminal, which nearly always is.
bool locale_is_utf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string value;
    for (const char* c = v; *c; ++c) value += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return value == "c" || value == "posix" || value.find("utf-8") != std::string::npos ||
           value.find("utf8") != std::string::npos;
  }
  return true;
}

}  // namespace

Capabilities capabilities_of(const char* term, const char* colorterm, int terminfo_colours,
                             bool utf8) {
  Capabilities c;
  if (!term) term = "";
  const std::string_view truecolour = colorterm ? colorterm : "";
  if (truecolour == "truecolor" || truecolour == "24bit") c.colours = Colours::direct;
  else if (terminfo_colours >= 256) c.colours = Colours::xterm256;
  else if (terminfo_colours >= 16) c.colours = Colours::ansi16;
  else if (terminfo_colours >= 8) c.colours = Colours::ansi8;
  else if (terminfo_colours == -2 && *term) c.colours = Colours::ansi16;  // no entry: a guess
  else c.colours = Colours::none;
  // The Linux console's fonts (Debian's Uni2-VGA16 and its kin) hold code page 437's
  // blocks only; a VT100 or VT220 has no blocks at all.
  if (!utf8 || starts_with(term, "vt") || starts_with(term, "dumb")) c.glyphs = Glyphs::ascii;
  else if (starts_with(term, "linux") || starts_with(term, "con")) c.glyphs = Glyphs::cp437;
  else c.glyphs = Glyphs::blocks;
  return c;
}

Capabilities detect_capabilities(int fd) {
  const char* term = std::getenv("TERM");
  bool alternate_screen = true;
  const int colours = terminfo_colours(term, fd, alternate_screen);
  Capabilities c = capabilities_of(term, std::getenv("COLORTERM"), colours, locale_is_utf8());
  c.alternate_screen = alternate_screen;
  return c;
}

}  // namespace platform::terminal
