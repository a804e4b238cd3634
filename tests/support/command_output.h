#pragma once
// Random output of the kinds commands print, for tests that feed it to a command's terminal.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/settings.h"

namespace testing_support {

// Latin and Devanagari words, line feeds, colours and attributes, cursor moves, erases,
// inserted and deleted cells and lines, scroll regions and scrolls, the alternate screen,
// and now and then a broken sequence: at least `length` bytes of it.
std::string random_command_output(std::mt19937& random, std::size_t length);

// A graphics screen on `adapter` ready for a command's output as every run of these tests
// starts: the one libvterm terminal all commands share wiped of what a run before left
// (its alternate screen too), a line drawn before the command under its cells, the console
// cursor on row 3.
void start_command_screen(platform::Adapter adapter, bool seen_at_end_only);

// Everything a look at the graphics screen can see: the picture, the rows the scrollback
// keeps, and the text of the whole shadow as copying it gives it.
std::vector<std::uint8_t> command_look();

}  // namespace testing_support
