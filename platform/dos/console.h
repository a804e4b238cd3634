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
// Formats with "%s" (and "%%") only, and writes the result to the console as the C
// library's text-mode standard output does: each "\n" reaches it as CR LF, in both modes.
// A BEL rings the bell.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes bytes to the console as they are (a command's output, already a terminal's).
void console_write(const char* data, std::size_t size);
// Waits for one key, no echo: 0..255. An extended key gives 0, then its scan code.
int getch();
// How many keys waiting behind the one getch gave last came in the same paste as it (0: it
// was typed, or ended its paste): the prompt takes a paste whole or not at all.
std::size_t pasted_behind();

// Console output on the graphics screen, placed by pixel rows for the shell's lines. The
// BIOS cursor call behind them reaches every text row, not only gotoxy's 80x25 window.
// Outside graphics mode they do nothing and report nothing.
//
// How far, in pixels, the console's line feeds have scrolled the picture up in all.
long console_scrolled();
// Puts the console cursor at column 1 of the first text row whose top lies at or below
// pixel row y; when that row would lie below the last, the picture scrolls up until it is
// the last.
void place_output(int y);
// From now on notes the rows that console output uses (cells drawn, lines ended).
void watch_output();
// The pixel row just below the lowest text row used since watch_output, or -1 when none.
int output_bottom();
// Output that a command's terminal drew itself used the text rows down to `row` (-1: it
// ended with the cursor at the top, so the next line goes there).
void note_output_row(int row);

}  // namespace dos
