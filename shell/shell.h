#pragma once
// The shell's run: start screen, graphics, the prompt and key loop, shutdown.
#include <cstdint>

// The whole run, from the start screen to the return to text mode. Returns the exit status.
int run_shell();

// The prompt and key loop: returns once it has read Escape. The cursor is main's.
void promptloop(std::int16_t* x, std::int16_t* y);

// Fills the 150-byte prompt buffer: the current directory and "\>", shortened to the drive,
// "..." and the path's tail when it would leave less than 30 characters of the line.
void makeprompt(char* urprompt);

// The one line advance: x to 0, y one line pitch down, scrolling the screen through the
// console when the new line would lie too low.
void nextline(std::int16_t* x, std::int16_t* y);
