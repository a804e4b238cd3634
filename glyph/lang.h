#pragma once
// One 7-byte stroke record of the glyph file, as it lies in the file.
#include <cstdint>

#pragma pack(push, 1)
struct lang {
  std::uint8_t aksh;     // glyph code: the character whose glyph this record belongs to
  std::uint8_t control;  // 'I' moves the pen, 'l' or 'L' draws a line, anything else is inert
  std::uint16_t x;       // point on the glyph grid, little-endian; (30, 30) is the origin
  std::uint16_t y;
  std::uint8_t eor;      // closes the record; never interpreted
};
#pragma pack(pop)
static_assert(sizeof(lang) == 7, "a stroke record is 7 bytes");
