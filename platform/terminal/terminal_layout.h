#pragma once
// Where the picture goes in a terminal: the cells it takes, for each way of drawing it.
namespace platform::terminal {

enum class Mode { sixel, kitty, symbols };
const char* mode_name(Mode m);

// What TIOCGWINSZ says; a pixel size of 0 means the terminal does not say.
struct TermSize {
  int columns = 80, rows = 24;
  int pixel_width = 0, pixel_height = 0;
};

// Where the picture goes, in cells counted from 0.
struct Layout {
  int column = 0, row = 0;
  int columns = 0, rows = 0;
  int cell_width = 8, cell_height = 16;  // pixels of one cell (images)
  int scale = 1;                         // pixels of the terminal per pixel of a 640-wide picture
};

// Images: the largest whole-number scale of 640x480 that fits above the last row (an image
// that reaches the last row would scroll the screen; a sixel one keeps off the last two),
// centred. Symbols: the most cells that
// keep the 4:3 shape, taking the cell's own shape from the pixel size where it is known
// (else twice as high as wide).
Layout layout_for(Mode mode, const TermSize& size);

}  // namespace platform::terminal
