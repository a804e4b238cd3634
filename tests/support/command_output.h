#pragma once
// Random output of the kinds commands print, for tests that feed it to a command's terminal.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

// Latin and Devanagari words, line feeds, colours and attributes, cursor moves, erases,
// inserted and deleted cells and lines, scroll regions and scrolls, the alternate screen,
// and now and then a broken sequence: at least `length` bytes of it.
std::string random_command_output(std::mt19937& random, std::size_t length);

// Everything a look at the graphics screen can see: the picture, the rows the scrollback
// keeps, and the text of the whole shadow as copying it gives it.
std::vector<std::uint8_t> command_look();

}  // namespace testing_support
