#pragma once
// The picture turned into what a terminal draws, through libchafa: a sixel or kitty image
// (whole-number scale where the terminal has room, scaled down to fit where it has not), or
// block symbols in the cells that best fit, in the colours and with the characters the
// terminal has. After the first frame only what changed is sent: the cells around the
// changed pixels for images, the changed cells for symbols.
#include <chafa.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_layout.h"

namespace platform::terminal {

// Rows [top, bottom) of the picture `rows` (palette-indexed, `width` x `height`) resampled to
// `out_width` x `out_height` pixels through `colours`, into `out` (`stride` pixels a row,
// row 0 of `out` is row `top`). Enlarging repeats pixels; shrinking keeps the ink: a pixel
// that covers any colour but black shows the commonest of those, so that a line one pixel
// wide stays unbroken.
void resample(const std::uint8_t* const* rows, int width, int height,
              const std::uint32_t (&colours)[16], int out_width, int out_height, int top,
              int bottom, std::uint32_t* out, int stride);

class Painter {
 public:
  // `info` gives the sequences of the terminal; a reference is kept.
  Painter(Mode mode, ChafaTermInfo* info, Capabilities caps = {});
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // A new terminal size: the next frame is drawn whole, on a cleared screen.
  void resize(const TermSize& size);
  // The next frame is drawn whole (the terminal's screen was disturbed).
  void invalidate() { last_.clear(); }

  // Appends to `out` the bytes that bring the terminal from the frame painted last to this
  // one: `rows[y]` is row y of a palette-indexed picture `width` x `height`, shown in the
  // shape of a 640x480 screen. Nothing is appended when nothing changed.
  void paint(const std::uint8_t* const* rows, int width, int height, std::string& out);

  // Symbols in a terminal too small for the whole picture to read (symbol_zoom above 1)
  // show the part of it round what was drawn last, enlarged; off, the whole picture.
  void set_zoom(bool on);
  // The part of the picture shown, in its pixels: x, y, width, height (the whole picture
  // when not zoomed; all 0 before the first frame).
  struct Window {
    int x = 0, y = 0, width = 0, height = 0;
  };
  const Window& window() const { return window_; }
  int zoom() const { return zoom_on_ ? zoom_ : 1; }

  Mode mode() const { return mode_; }
  const Layout& layout() const { return layout_; }
  const Capabilities& capabilities() const { return caps_; }

 private:
  void paint_shown(const std::uint8_t* const* rows, int width, int height, std::string& out);
  void paint_image(const std::uint8_t* const* rows, int width, int height, bool whole,
                   int x0, int y0, int x1, int y1, std::string& out);
  void paint_symbols(const std::uint8_t* const* rows, int width, int height, bool whole,
                     int x0, int y0, int x1, int y1, std::string& out);
  void calibrate_sixel();
  void encode_sixel(const std::uint32_t* pixels, int width, int height, int stride,
                    std::string& out);
  void encode_kitty(const std::uint32_t* pixels, int width, int height, int stride,
                    int columns, int rows, int image, int z, std::string& out);
  ChafaCanvasMode symbol_canvas_mode() const;

  Mode mode_;
  ChafaTermInfo* info_;
  Capabilities caps_;
  ChafaSymbolMap* symbols_ = nullptr;
  TermSize size_;
  Layout layout_;
  bool cleared_ = false;            // the screen was cleared for this size
  std::vector<std::uint8_t> last_;  // the picture painted last, width x height
  int last_width_ = 0, last_height_ = 0;
  std::vector<std::uint32_t> rgba_;        // the resampled picture, RGBA bytes
  std::vector<std::string> symbol_rows_;  // what each row of symbols was drawn as
  std::vector<unsigned> cell_colours_;    // a mask of the palette colours under each cell
  int kitty_partials_ = 0;                 // kitty images laid over the last whole one
  std::vector<unsigned char> packed_;      // a kitty image's RGB bytes, then compressed
  std::uint32_t feed_[16];                 // the RGBA each screen colour is given to chafa in
  bool fixed_sixel_palette_ = false;       // sixel through chafa's 16 registers, redefined
  bool calibrating_ = false;
  bool zoom_on_ = true;
  int zoom_ = 1;                              // symbol_zoom of the layout
  Window window_;
  std::vector<std::uint8_t> seen_;            // the whole picture of the last zoomed frame
  int seen_width_ = 0, seen_height_ = 0;
  std::vector<const std::uint8_t*> window_rows_;
};

}  // namespace platform::terminal
