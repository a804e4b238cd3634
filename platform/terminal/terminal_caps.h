#pragma once
// What a terminal shows besides pictures: its colours and the block characters of its font,
// for the symbols that stand in for a picture.

namespace platform::terminal {

// The colours a terminal shows in text: none (bold and reverse only), the 8 or 16 ANSI
// colours, the 256 of xterm or 24-bit.
enum class Colours { none, ansi8, ansi16, xterm256, direct };
// The characters its font has for symbols: Unicode's blocks, the blocks of code page 437
// (the Linux console's VGA fonts), or ASCII only.
enum class Glyphs { blocks, cp437, ascii };

struct Capabilities {
  Colours colours = Colours::direct;
  Glyphs glyphs = Glyphs::blocks;
  bool alternate_screen = true;  // terminfo's smcup: a screen of its own to draw on
};

// What a terminal can show, from its TERM, COLORTERM, terminfo's colour count (-1 when it has
// none, -2 when TERM has no terminfo entry) and whether the locale writes UTF-8.
Capabilities capabilities_of(const char* term, const char* colorterm, int terminfo_colours,
                             bool utf8);

// The same for the terminal on `fd`, from the environment and terminfo, with whether it has
// an alternate screen.
Capabilities detect_capabilities(int fd);

}  // namespace platform::terminal
