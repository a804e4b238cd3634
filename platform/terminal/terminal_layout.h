#pragma once
// Where the picture goes in a terminal: the cells it takes, for each way of drawing it.
namespace platform::terminal {

// text: the screen's text in the terminal's own cells; the others draw its picture.
enum class Mode { text, sixel, kitty, symbols };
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
  int width = 0, height = 0;             // the picture's size in terminal pixels (images)
};

// The largest picture that images may be made at: 4 times 640x480.
inline constexpr int largest_scale = 4;
// Symbols: at most one cell per two pixels of a 640x480 picture.
inline constexpr int most_symbol_columns = 320, most_symbol_rows = 240;

// Images: the picture in the shape of 640x480 above the last row (an image that reaches the
// last row would scroll the screen), at the largest whole-number scale up to
// `largest_scale` that fits, or scaled down to fit where scale 1 does not; centred in whole
// cells. Sixel images are a whole number of 6-pixel bands high, so theirs cover a number of
// cell rows whose pixels are a multiple of 6. Symbols: the most cells (up to
// `most_symbol_columns` x `most_symbol_rows`) that keep the 4:3 shape, taking the cell's
// own shape from the pixel size where it is known (else twice as high as wide). Any size,
// 0 or 65535, gives a layout within the terminal.
Layout layout_for(Mode mode, const TermSize& size);

// Symbols: a picture shown in fewer columns than this is too coarse to read (a glyph 11
// pixels wide gets fewer than 5.5 cells), so the terminal shows a part of it, enlarged
// enough to take this many columns' worth of the picture (3 cells for 4 of its pixels).
inline constexpr int zoom_below_columns = 320;
inline constexpr int zoomed_columns = 480;
inline constexpr int largest_zoom = 4;

// How many times a symbols layout enlarges the part of the picture it shows: 1 (the whole
// picture) for `zoom_below_columns` or more, else the least factor that gives the part
// `zoomed_columns`' worth, at most `largest_zoom`.
int symbol_zoom(const Layout& layout);

// The part of a picture `size` pixels along an axis that a zoomed view `window` pixels long
// shows, from `position`, after the pixels [changed, changed_end) were drawn: a change that
// fits and lies outside the part brings the part round it, centred; a larger one moves the
// part only when it does not overlap it. Always within [0, size - window].
int follow(int position, int window, int size, int changed, int changed_end);

// Cell rows of `cell_height` pixels whose pixels are a whole number of sixel bands (6
// pixels): a multiple of this many.
int sixel_row_step(int cell_height);

}  // namespace platform::terminal
