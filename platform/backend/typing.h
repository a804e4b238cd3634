#pragma once
// Where the shell is typing, for an input method: the point on the graphics screen where
// the next typed glyph goes, and how to draw keys there in the shell's glyphs. The window
// shows an input method's pending syllable (its pre-edit) at that point and puts the input
// method's candidate window beside it. A key wait with no point set is a "press any key":
// there a press that an input method keeps for its pre-edit counts as the key.
#include <string_view>

namespace platform {

// The top-left corner of the next glyph in framebuffer pixels, and the height of a typed
// line, for the coming key wait only (getch forgets it once a key is read).
void set_typing_point(int x, int y, int line_height);
void clear_typing_point();
struct TypingPoint {
  bool set = false;
  int x = 0, y = 0, line_height = 0;
};
const TypingPoint& typing_point();

// Draws key codes at (x, y) in the shell's glyphs, set apart from typed text (another
// colour, underlined). The shell sets it, since the glyphs are the shell's.
using PreeditDrawer = void (*)(int x, int y, std::string_view keys);
void set_preedit_drawer(PreeditDrawer drawer);
PreeditDrawer preedit_drawer();

}  // namespace platform
