#pragma once
// The 80x25 text screen as pixels, the way a backend that shows pictures draws it: the
// 8x16 ROM font in the console colour on black, and the PC's underline cursor.
#include <cstdint>
#include <vector>

#include "platform/bgi/screen.h"

namespace platform {

inline constexpr int text_picture_width = text_columns * 8;   // 640
inline constexpr int text_picture_height = text_rows * 16;    // 400

// Draws the text screen of `s` into `pixels` (text_picture_width x text_picture_height
// palette indices, resized as needed), with the cursor when `cursor` is true.
void draw_text_picture(const Screen& s, bool cursor, std::vector<std::uint8_t>& pixels);

}  // namespace platform
