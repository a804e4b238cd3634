/*
 * Points libX11 at a short compose table kept in memory for as long as a ShortComposeTable lives.
 * The constructor writes the table to an anonymous file and names it in XCOMPOSEFILE; the
 * destructor takes both away. If the user has a table, or the file can't be made or filled,
 * nothing is changed and the usual lookup stands.
 */
#include "platform/sdl/compose_table.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::sdl {

namespace {

// The sequences of libX11's en_US.UTF-8 table whose result is one printable ASCII character.
const char table[] = R"(<dead_tilde> <space> : "~" asciitilde
<dead_tilde> <dead_tilde> : "~" asciitilde
<Multi_key> <minus> <space> : "~" asciitilde
<Multi_key> <space> <minus> : "~" asciitilde
<dead_acute> <space> : "'" apostrophe
<dead_grave> <space> : "`" grave
<dead_grave> <dead_grave> : "`" grave
<dead_circumflex> <space> : "^" asciicircum
<dead_circumflex> <dead_circumflex> : "^" asciicircum
<Multi_key> <greater> <space> : "^" asciicircum
<Multi_key> <space> <greater> : "^" asciicircum
<dead_diaeresis> <space> : "\"" quotedbl
<Multi_key> <plus> <plus> : "#" numbersign
<Multi_key> <A> <T> : "@" at
<Multi_key> <parenleft> <parenleft> : "[" bracketleft
<Multi_key> <parenright> <parenright> : "]" bracketright
<Multi_key> <slash> <slash> : "\\" backslash
<Multi_key> <slash> <less> : "\\" backslash
<Multi_key> <less> <slash> : "\\" backslash
<Multi_key> <parenleft> <minus> : "{" braceleft
<Multi_key> <minus> <parenleft> : "{" braceleft
<Multi_key> <parenright> <minus> : "}" braceright
<Multi_key> <minus> <parenright> : "}" braceright
<Multi_key> <slash> <asciicircum> : "|" bar
<Multi_key> <asciicircum> <slash> : "|" bar
<Multi_key> <V> <L> : "|" bar
<Multi_key> <L> <V> : "|" bar
<Multi_key> <v> <l> : "|" bar
<Multi_key> <l> <v> : "|" bar
<Multi_key> <L> <T> : "<" less
<Multi_key> <l> <t> : "<" less
<Multi_key> <G> <T> : ">" greater
<Multi_key> <g> <t> : ">" greater
<dead_belowcomma> <dead_belowcomma> : "," comma
<dead_belowcomma> <space> : "," comma
<dead_currency> <S> : "$" dollar
<dead_stroke> <dead_stroke> : "/" slash
<dead_stroke> <space> : "/" slash
)";

// XCOMPOSEFILE counts even when set to an empty string; an unset or empty HOME means there is no
// home table to find.
bool user_has_table() {
  if (std::getenv("XCOMPOSEFILE")) return true;
  const char* home = std::getenv("HOME");
  struct stat st;
  return home && *home && ::stat((std::string(home) + "/.XCompose").c_str(), &st) == 0;
}

}  // namespace

ShortComposeTable::ShortComposeTable() {
  if (user_has_table()) return;
  const int fd = ::memfd_create("zarvik-compose", MFD_CLOEXEC);
  if (fd < 0) return;
  // The length leaves out the string's closing NUL, and a short write counts as failure, so a
  // cut-off table is never used.
  if (::write(fd, table, sizeof table - 1) != static_cast<ssize_t>(sizeof table - 1)) {
    ::close(fd);
    return;
  }
  // Set only once the table is whole, as the destructor goes by it. Opening the /proc path starts
  // reading at offset 0, so no rewind is needed after the write.
  fd_ = fd;
  ::setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(fd_)).c_str(), 1);
}

ShortComposeTable::~ShortComposeTable() {
  // With -1 the variable was not set here, so a user's own XCOMPOSEFILE must survive.
  if (fd_ < 0) return;
  ::unsetenv("XCOMPOSEFILE");  // commands see the environment they were given
  ::close(fd_);
}

}  // namespace platform::sdl
