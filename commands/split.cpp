#include <cstring>

#include "commands/commands.h"

namespace cmd {

void split(const char* txt, WordTable& w) {
  const std::size_t length = std::strlen(txt);
  unsigned np = 0, cp = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (txt[i] != ' ') w.para[np][cp++] = static_cast<unsigned char>(txt[i]);
    // A word closes at the last space of a run, and only once something has been stored.
    if (txt[i] == ' ' && txt[i + 1] != ' ' && i < length - 1 && np + cp > 0) {
      w.para[np][cp] = 0;
      ++np;
      cp = 0;
    }
  }
  w.para[np][cp] = 0;
  w.np = np;
}

}  // namespace cmd
