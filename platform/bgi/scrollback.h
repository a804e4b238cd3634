#pragma once
// What the graphics screen showed beyond its picture: the pixel rows that scrolled off its
// top (kept for the scrollback view), and a text shadow of what was drawn where (for
// selecting and copying text out). Both count rows in one line that grows downwards with
// every scroll, so that scrolling moves nothing in them: screen row y is line row
// y + scrolled(), where scrolled() is how far the picture has moved up in all.
#include <cstddef>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/bgi/framebuffer.h"

namespace platform {

// The rows scrolled off the top, at most `capacity` of them, the oldest dropped first; two
// pixels to a byte (a colour is 4 bits), so 1000 text rows of VGA take 5 MB.
class Scrollback {
 public:
  // Forgets everything; keeps up to `text_rows` rows of `cell_height` pixels.
  void reset(int width, int cell_height, int text_rows);
  // Rows 0..count-1 of `fb` are about to scroll off its top.
  void keep(const Framebuffer& fb, int count);
  // How many rows are kept; row(i) for i in [0, rows()), 0 the oldest, unpacked into `out`
  // (width bytes).
  int rows() const { return count_; }
  void row(int i, std::uint8_t* out) const;
  int width() const { return width_; }
  int cell_height() const { return cell_height_; }

 private:
  std::vector<std::uint8_t> packed_;  // capacity_ rows of width_/2 bytes, a ring
  int width_ = 0, cell_height_ = 16, capacity_ = 0;
  int first_ = 0;  // the ring index of the oldest row
  int count_ = 0;
};

// One thing drawn: a glyph of the shell's (its keys) or a console cell (its text).
struct ShadowItem {
  std::int16_t x = 0, width = 0, height = 0;
  bool keys = false;  // `text` holds key codes, to be read through the key chart
  std::string text;   // else UTF-8
};

// The text shadow: items by the line row of their top, each row's items by x.
class TextShadow {
 public:
  using Rows = std::map<std::int64_t, std::vector<ShadowItem>>;

  // The glyph of key `code` drawn at screen pixel (x, y) with an advance of `advance`. A key
  // drawn without advance (a sign on the glyph before) joins the item it is drawn against;
  // a blank or a control code only covers what was there.
  void glyph(int x, int y, int advance, int height, std::uint8_t code);
  // A console cell run: `cells` cells of `cell_width` from pixel (x, y), showing `utf8`
  // (empty or a space: a blank).
  void cells(int x, int y, int width, int height, std::string_view utf8);
  // Everything whose box meets the rectangle [x0, x1) x [y0, y1) of the screen goes.
  void erase(int x0, int y0, int x1, int y1);
  // The picture was cleared: whatever was on it goes, what scrolled off stays.
  void clear_screen(int height);
  // The picture scrolled up by `count` rows; what lies above `keep_from` (a line row) goes.
  void scrolled(int count, std::int64_t keep_from);

  // While held, glyphs and cells drawn are not recorded: a picture drawn for a moment only
  // (an input method's pending syllable) is no text of the screen's.
  void hold(bool held) { held_ = held; }

  std::int64_t offset() const { return offset_; }  // scrolled(): line row of screen row 0
  const Rows& rows() const { return rows_; }
  void reset();

 private:
  // In line rows; the row `except` is left alone.
  void erase_line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::int64_t except = INT64_MIN);
  void put(std::int64_t top, ShadowItem item);
  Rows rows_;
  std::int64_t offset_ = 0;
  bool held_ = false;
};

// A selection: two points in line rows (x, line y), the anchor where the drag began and the
// head where it is now. Whole items between them in reading order are selected: an item
// is when its middle lies between the two points.
struct Selection {
  bool active = false;
  int ax = 0, hx = 0;
  std::int64_t ay = 0, hy = 0;
};

// The spans a selection covers, one per row of the shadow it reaches: from the first
// selected item's left to the last one's right, in line rows.
struct Span {
  std::int64_t top;
  int height, x0, x1;
};
std::vector<Span> selected_spans(const TextShadow& shadow, const Selection& s);
// The selected text as UTF-8: glyph keys through the one key chart, console text as it is,
// spaces for the gaps between items of a row (by the width of what is on each side), a line
// feed between rows; no blanks at a row's end.
std::string selected_text(const TextShadow& shadow, const Selection& s);

// The rows shown of the graphics screen, `back` pixel rows up in the scrollback (0: the
// live picture), with the selection's spans inverted (colour c becomes 15 - c). `scratch`
// holds any row that is not the framebuffer's own.
void view_rows(const Framebuffer& fb, const Scrollback& history, int back,
               const TextShadow& shadow, const Selection& selection,
               std::vector<std::uint8_t>& scratch, std::vector<const std::uint8_t*>& rows);

}  // namespace platform
