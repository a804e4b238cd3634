#include <cstring>

#include "commands/commands.h"

namespace cmd {

void split(const char* txt, WordTable& w) {
  static unsigned char none[1] = {0};
  const std::size_t length = std::strlen(txt);
  unsigned np = 0, cp = 0;
  unsigned char* word = w.store;  // where the word being read begins
  for (std::size_t i = 0; i < length; ++i) {
    if (txt[i] != ' ') word[cp++] = static_cast<unsigned char>(txt[i]);
    // A word closes at the last space of a run, and only once something has been stored.
    if (txt[i] == ' ' && txt[i + 1] != ' ' && i < length - 1 && np + cp > 0) {
      word[cp] = 0;
      w.para[np++] = word;
      word += cp + 1;
      cp = 0;
    }
  }
  word[cp] = 0;
  w.para[np] = word;
  w.np = np;
  for (unsigned k = np + 1; k < static_cast<unsigned>(max_words); ++k) w.para[k] = none;
}

}  // namespace cmd
