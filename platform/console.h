#pragma once
// The DOS console and keyboard as the shell uses them. In text mode output goes to the
// 80x25 text screen (and, headless, to standard output); in graphics mode it goes through
// the BIOS teletype onto the picture, where a line feed on the last row scrolls it.
#include <cstddef>

namespace dos {

// Clears the text screen; the cursor goes to the top-left corner.
void clrscr();
// Column and row counted from 1, inside the 80x25 window fixed at start-up; outside it the
// call does nothing.
void gotoxy(int column, int row);
// Formats with "%s" (and "%%") only, and writes the result to the console.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes bytes to the console as they are.
void console_write(const char* data, std::size_t size);
// Waits for one key, no echo: 0..255. An extended key gives 0, then its scan code.
int getch();

}  // namespace dos
