#pragma once
// Tab at the prompt: the last word of the line completed to a name that exists.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Completion {
  std::size_t word = 0;              // where the last word starts in the line
  std::string text;                  // what that word becomes: longer than typed, or the same
  std::vector<std::string> matches;  // every name that fits, as typed, sorted
};

// Completes the last word of `line` (the keys typed so far; words are parted by spaces) to
// the names of the directory it names, or of the current one: found as the drive layer
// finds them, a Latin name ignoring case and a Devanagari one by the keys that draw it, and
// completed to those keys. A directory ends in its backslash. The first word is completed to
// the built-in commands' names too, and, once something of it is typed, to the programs on
// PATH (spelt as on disk). One match is taken whole, with a space behind it unless
// it is a directory; several give their common part; none leaves the word as it is.
// Names that start with a dot are offered only for a word that does too; names holding a
// space or a control code, which no word can type, never.
Completion complete(std::string_view line);

}  // namespace shell
