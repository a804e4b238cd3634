#pragma once
// What the graphics screen showed beyond its picture: the pixel rows that scrolled off its
// top (kept for the scrollback view), and a text shadow of what was drawn where (for
// selecting and copying text out). Both count rows in one line that grows downwards with
// every scroll, so that scrolling moves nothing in them: screen row y is line row
// y + scrolled(), where scrolled() is how far the picture has moved up in all.
#include <algorithm>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bgi/framebuffer.h"

namespace platform {

// The rows scrolled off the top, at most `capacity` of them, the oldest dropped first. The
// framebuffer keeps them, in its ring above the screen (Framebuffer::Watcher::rows_kept),
// and draws what it kept to do on them only when they are read, so that rows which drop
// out again before anything looks are never drawn.
class Scrollback {
 public:
  // Forgets everything; keeps up to `text_rows` rows of `cell_height` pixels.
  void reset(int width, int cell_height, int text_rows);
  // Rows 0..count-1 of `fb` are about to scroll off its top; `fb` keeps them.
  void scrolled(const Framebuffer& fb, int count);
  // How many rows are kept; row(i) for i in [0, rows()), 0 the oldest, copied into `out`
  // (width bytes).
  int rows() const { return count_; }
  void row(int i, std::uint8_t* out) const;
  int width() const { return width_; }
  int cell_height() const { return cell_height_; }
  int capacity() const { return capacity_; }

 private:
  int width_ = 0, cell_height_ = 16, capacity_ = 0;
  int count_ = 0;
  const Framebuffer* source_ = nullptr;  // which keeps the rows
};

// One thing drawn: a glyph of the shell's (its keys) or a console cell (its text).
struct ShadowItem {
  std::int16_t x = 0, width = 0, height = 0;
  bool keys = false;  // `text` holds key codes, to be read through the key chart
  std::string text;   // else UTF-8
};

// The text shadow: items by the line row of their top, each row's items by x.
//
// What it is told is kept in a flat list, a few words each, and only worked into the rows
// when they are read: by then most of it lies above what is kept (ZHAP draws a million
// glyphs a MiB, of which the scrollback keeps a thousand rows), and that is passed over,
// never stored. Passing it over is exact: what is told of rows above the latest `keep_from`
// reaches no row below it, and the latest scroll drops those rows anyway.
class TextShadow {
 public:
  using Rows = std::map<std::int64_t, std::vector<ShadowItem>>;

  // The glyph of key `code` drawn at screen pixel (x, y) with an advance of `advance`. A key
  // drawn without advance (a sign on the glyph before) joins the item it is drawn against;
  // a blank or a control code only covers what was there.
  void glyph(int x, int y, int advance, int height, std::uint8_t code) {
    if (!held_) push({y + offset_, x, advance, height, code, 0, Op::glyph});
  }
  // The glyphs of `count` keys drawn one after another from screen pixel (x, y), key i with
  // an advance of advances[i] (the sum taken modulo 2^16): as glyph() for each in turn.
  void glyphs(int x, int y, int height, const std::uint8_t* keys, const std::int16_t* advances,
              std::size_t count);
  // A console cell run: `cells` cells of `cell_width` from pixel (x, y), showing `utf8`
  // (empty or a space: a blank).
  void cells(int x, int y, int width, int height, std::string_view utf8);
  // Everything whose box meets the rectangle [x0, x1) x [y0, y1) of the screen goes.
  void erase(int x0, int y0, int x1, int y1) {
    push({y0 + offset_, x0, x1, y1 - y0, 0, 0, Op::erase});
  }
  // The picture's box of `width` x `height` pixels at screen pixel (from_x, from_y) was
  // moved to (to_x, to_y): what lay wholly inside it moves along, what the box covers where
  // it lands goes. The two may overlap.
  void move(int to_x, int to_y, int from_x, int from_y, int width, int height);
  // The picture was cleared: whatever was on it goes, what scrolled off stays.
  void clear_screen(int height) { push({offset_, 0, 0, height, 0, 0, Op::clear}); }
  // The picture scrolled up by `count` rows; what lies above `keep_from` (a line row) goes.
  void scrolled(int count, std::int64_t keep_from);

  // From now on notes whether anything told changes the line rows [top, bottom) (those of a
  // selection); an empty range watches nothing.
  void watch(std::int64_t top, std::int64_t bottom) {
    watch_top_ = top;
    watch_bottom_ = bottom;
    touched_ = false;
  }
  bool touched() const { return touched_; }

  // While held, glyphs and cells drawn are not recorded: a picture drawn for a moment only
  // (an input method's pending syllable) is no text of the screen's.
  void hold(bool held) { held_ = held; }

  std::int64_t offset() const { return offset_; }  // scrolled(): line row of screen row 0
  const Rows& rows() const { return rows_from(INT64_MIN); }
  // The same, for a reader that shows line rows `from` and below only: what a painter keeps
  // for the rows above the screen (whole rows, none reaching down onto it) is drawn first
  // only when those reach up there.
  const Rows& rows_from(std::int64_t from) const {
    const bool above = from < offset_;
    if (painter_ && (painter_->shown_waiting || (above && painter_->kept_waiting))) [[unlikely]]
      painter_->paint(above);
    if (!log_.empty()) work_in();
    return rows_;
  }
  // Whose drawing waits until the picture is looked at: reading the text draws it first.
  void set_painter(Framebuffer::Painter* painter) { painter_ = painter; }
  void reset();
  // Tests: false works everything in at once, as the reference the kept list is held to.
  void defer(bool on) {
    work_in();
    defer_ = on;
  }

 private:
  // One thing told, in 32 bytes.
  struct Op {
    enum Kind : std::uint8_t { glyph, cells, erase, clear, scrolled, glyphs };
    std::int64_t top;     // line row: the item's top, the erased box's, the screen's;
                          // scrolled: keep_from
    std::int32_t x;       // the item's left; erase: x0
    std::int32_t width;   // erase: x1
    std::int32_t height;  // clear: the screen's
    std::uint32_t code;   // glyph: the key; cells, glyphs: where its text starts in text_
    std::uint32_t length;  // cells: its text's length; glyphs: the keys, each in text_ as
                           // its code and its advance (two bytes)
    Kind kind;
    // The line row below every row it can change or read (not for a scroll).
    std::int64_t reach() const { return top + std::max(height, 0); }
  };
  void push(const Op& op) {
    if (watch_bottom_ > watch_top_ && op.kind != Op::scrolled && op.top < watch_bottom_ &&
        op.reach() > watch_top_) [[unlikely]]
      touched_ = true;
    log_.push_back(op);
    if (!defer_ || log_.size() >= prune_at_) [[unlikely]]
      after_push();
  }
  void after_push();
  void work_in() const;
  void apply(const Op& op) const;
  void glyph_now(std::int64_t top, int x, int advance, int height, std::uint8_t code) const;
  void cells_now(std::int64_t top, int x, int width, int height, std::string_view utf8) const;
  // In line rows; the row `except` is left alone.
  void erase_line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::int64_t except = INT64_MIN) const;
  void put(std::int64_t top, ShadowItem item) const;
  mutable Rows rows_;
  mutable std::vector<Op> log_;  // told, not yet worked into rows_
  mutable std::string text_;     // of the cells in log_
  std::int64_t offset_ = 0;
  std::int64_t keep_from_ = INT64_MIN;  // the latest scrolled()'s
  bool defer_ = true;
  bool held_ = false;
  Framebuffer::Painter* painter_ = nullptr;
  std::int64_t watch_top_ = 0, watch_bottom_ = 0;
  bool touched_ = false;
  static constexpr std::size_t min_prune = 4096, max_log = 1 << 17;
  std::size_t prune_at_ = min_prune;
  std::int64_t pruned_offset_ = 0;  // offset_ when the list was last pruned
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
