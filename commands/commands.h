#pragma once
// The command interpreter: a submitted line split into words, run as a built-in command
// or handed to the command processor.
#include <cstdint>

#include "platform/dos/system.h"
#include <string_view>
#include <vector>

// Runs one submitted line. `txt` is the caller's line buffer (cmd::line_room bytes); it may be reused to
// build the command line handed to the command processor.
void execommand(std::int16_t* x, std::int16_t* y, char* txt);

// The one failure report: "HUQMFAIL  MOZUd NHI" at (x, y) in colour 4, or 15 when the
// current colour is 4; the colour is restored and the caller's cursor does not move.
void drawfail(std::int16_t x, std::int16_t y);

namespace cmd {

inline constexpr int line_room = static_cast<int>(dos::line_room);  // the line buffer
inline constexpr int line_keys = 1000;  // the most keys a line typed at the prompt holds
// A line of at most line_room - 1 characters holds at most line_room / 2 words, so the table
// has room for every line and nothing is ever dropped or overrun.
inline constexpr int max_words = line_room / 2;

struct WordTable {
  unsigned char* para[max_words];  // each word, terminated; past np, an empty one
  unsigned np;                     // index of the last word; np > 0 means a second word is there
  unsigned char store[line_room + max_words];  // the words' characters and terminators
};

// Splits the text before the first NUL at spaces: runs of spaces separate like one, leading
// and trailing spaces are skipped, and every other character (tabs too) belongs to a word.
void split(const char* txt, WordTable& words);

// What a built-in command works on.
struct Context {
  std::int16_t* x;
  std::int16_t* y;
  char* txt;
  WordTable& words;
  const char* arg() const { return reinterpret_cast<const char*>(words.para[1]); }
  bool has_arg() const { return words.np > 0; }
};

void bdlfeh(Context& c);  // change directory
void saf(Context& c);     // clear the screen
void rngbdl(Context& c);  // change the drawing colour
void feh(Context& c);     // list a directory
void zhap(Context& c);    // show a text file
void likho(Context& c);   // write a text file

// The names of the built-in commands, in the order execommand tries them.
std::vector<std::string_view> builtin_names();

// FEH's line as DOS would run it, `dir ARG > urdir` (null: no argument), or false when it is
// longer than the line buffer or than `room`.
bool listing_command(const char* arg, char* out, int room);
// Lists what the DOS path `arg` names (null: the current directory; a pattern in its last
// part: the matching entries) into a new `urdir` in the current directory, lines at most 58
// characters. False, with nothing run or written, when the drive layer finds nothing there;
// false too when the listing cannot be made or stored, and urdir is then as it was.
bool write_listing(const char* arg);

}  // namespace cmd
