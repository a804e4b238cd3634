#pragma once
// The compose table libX11 reads when SDL opens the X input method.
//
// libX11 parses the locale's whole table (thousands of sequences, most giving letters with
// accents) at every start, a good part of the window's start-up. The shell takes printable
// ASCII only (see KeyMapper::text), so only the few sequences that give an ASCII character
// can reach it: dead keys followed by space, which is how many layouts type ' " ` ~ ^, and
// a few Compose-key ones. While a ShortComposeTable lives, libX11 is pointed at a table of
// just those; a user's own table (XCOMPOSEFILE, ~/.XCompose) is left to be read as always.
namespace platform::sdl {

class ShortComposeTable {
 public:
  ShortComposeTable();
  ~ShortComposeTable();
  ShortComposeTable(const ShortComposeTable&) = delete;
  ShortComposeTable& operator=(const ShortComposeTable&) = delete;

 private:
  int fd_ = -1;  // the table, in memory; -1 when the locale's own is read
};

}  // namespace platform::sdl
