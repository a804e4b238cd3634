#pragma once
// The graphics screen: one byte a pixel, each byte a palette index (0..15).
//
// Rows are kept in a ring so that scrolling the whole picture up is a change of the
// top row's offset plus blanking the rows that come in, never a copy of the screen.
//
// Work no picture shows is not done. Drawing (a glyph's kept pixels, lines, text) and the
// blanking of the rows a scroll brings in are kept as what to do, in order, and done when
// something looks at the pixels: any access to a row (a present, the screenshot, a console
// cell) settles them first. By then much of it has scrolled off the top again, and what lies
// wholly above the picture is passed over: a row that scrolled off needs no blanking and a
// glyph that scrolled off needs no drawing. That is exact: a pixel drawn on a row which is
// no longer shown only lands on a ring row that a later scroll brings in again, blank,
// before it is shown. What is kept is done with the ring's top where it was when it was
// asked for, so it lands where it would have landed then. A watcher that keeps the rows
// scrolled off (the scrollback) is handed each of them, finished, just before its ring row
// is blanked for the row that comes in; what lies above the rows it keeps is passed over.
#include <climits>
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Line {
  int x1, y1, x2, y2;
};

class Framebuffer {
 public:
  // Told what leaves the picture (the scrollback and the text shadow keep it).
  class Watcher {
   public:
    virtual ~Watcher() = default;
    // Rows 0..count-1 are about to scroll off the top. Their pixels may not be drawn yet:
    // they come through `leaving` when the framebuffer settles.
    virtual void scrolling(const Framebuffer& fb, int count) = 0;
    // Every pixel is about to be cleared.
    virtual void clearing(const Framebuffer& fb) = 0;
    // How many of the rows that scrolled off `fb`, the latest, it wants the pixels of.
    virtual int rows_kept(const Framebuffer& /*fb*/) const { return 0; }
    // The pixels of the row that scrolled off as line row `line` (as scrolled() counts:
    // screen row y was line row scrolled() + y), `width()` bytes, once each, oldest first;
    // only rows among the latest rows_kept() when the framebuffer settles.
    virtual void leaving(std::int64_t /*line*/, const std::uint8_t* /*pixels*/) {}
  };
  void set_watcher(Watcher* watcher) { watcher_ = watcher; }

  // Sets the size and clears every pixel to colour 0.
  void reset(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows scrolled up in all since reset(): screen row y is line row scrolled() + y.
  std::int64_t scrolled() const { return scrolled_; }

  // The pixels of screen row y (0 = top), `width()` bytes. y must be inside the screen.
  std::uint8_t* row(int y) {
    settle();
    return &pixels_[static_cast<std::size_t>(ring_row(y)) * width_];
  }
  const std::uint8_t* row(int y) const {
    settle();
    return &pixels_[static_cast<std::size_t>(ring_row(y)) * width_];
  }

  // The ring itself, for drawing that steps from row to row by pointer: the row below
  // row(y) starts `width()` bytes on, except where the ring ends and starts again at
  // ring_begin(); rows_in_order(a, b) says no such wrap lies between rows a <= b.
  std::uint8_t* ring_begin() {
    settle();
    return pixels_.data();
  }
  std::uint8_t* ring_end() { return pixels_.data() + pixels_.size(); }
  bool rows_in_order(int a, int b) const { return ring_row(a) <= ring_row(b); }

  std::uint8_t get(int x, int y) const { return row(y)[x]; }
  void set(int x, int y, std::uint8_t colour) { row(y)[x] = colour; }

  void clear(std::uint8_t colour);

  // Moves the picture up by `rows` pixel rows; the rows that come in at the bottom get `fill`.
  void scroll_up(int rows, std::uint8_t fill);

  // Drawing done when the picture is next looked at, if it still shows by then.
  //
  // Pixels at `from` + at[i] (from = y * width + x of the origin on the screen; every pixel
  // on it, the lowest in screen row `bottom`, `furthest` the greatest of at[]). `at` must
  // stay as it is until then: its owner calls settle() before changing or freeing it.
  void defer_pixels(const std::uint32_t* at, std::uint32_t count, std::uint32_t furthest,
                    std::size_t from, int bottom, std::uint8_t colour) {
    push({at, scrolled_ + bottom,
          static_cast<std::uint32_t>(static_cast<std::size_t>(top_) * width_ + from), count,
          furthest, Pending::pixels, colour});
  }
  // Lines as draw_lines draws them, the lowest pixel of any in screen row `bottom` (>= 0).
  void defer_lines(const Line* lines, std::size_t count, int bottom, std::uint8_t colour);
  // Text as draw_text draws it.
  void defer_text(int x, int y, std::string_view text, std::uint8_t colour);

  // Does whatever is still kept to do.
  void settle() const {
    if (!pending_.empty()) settle_pending();
  }

  // Tests: false draws and blanks at once, as the reference the kept work is held to.
  void defer(bool on) {
    settle();
    defer_ = on;
  }

  // The picture as plain rows top to bottom, width * height bytes.
  std::vector<std::uint8_t> linear() const;

 private:
  int ring_row(int y) const {
    int r = top_ + y;
    return r >= height_ ? r - height_ : r;
  }

  // One thing kept to do, in 32 bytes: there is one a glyph.
  struct Pending {
    enum Kind : std::uint8_t { pixels, blank, lines, text };
    const std::uint32_t* at;  // pixels
    std::int64_t last;        // the lowest row touched, counted from the first row ever shown
    std::uint32_t base;       // pixels: ring index of the origin; blank: ring row of the first
                              // row; lines, text: the ring's top when they were asked for
    std::uint32_t count;      // pixels, rows, lines or characters
    std::uint32_t first;      // pixels: the greatest of at[]; lines, text: where in the store
    Kind kind;
    std::uint8_t colour;      // or the blank rows' fill
  };
  void push(const Pending& p) {
    pending_.push_back(p);
    if (!defer_ || pending_.size() >= prune_at_ || lines_.size() >= prune_at_) [[unlikely]]
      after_push();
  }
  void after_push();
  void settle_pending() const;
  void draw_pixels(const Pending& p) const;
  void blank(const Pending& p, std::int64_t keep_from) const;
  // The first line row whose pixels are still wanted: shown, or kept by the watcher.
  std::int64_t keep_from() const { return scrolled_ - (watcher_ ? watcher_->rows_kept(*this) : 0); }
  void keep_bounded();

  mutable std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  mutable int top_ = 0;
  std::int64_t scrolled_ = 0;  // rows scrolled up in all: screen row y is line row scrolled_ + y
  bool defer_ = true;
  mutable std::vector<Pending> pending_;
  mutable std::vector<Line> lines_;  // of the kept lines
  mutable std::string text_;         // of the kept text: x and y, then the characters
  static constexpr std::size_t min_prune = 4096, max_pending = 1 << 17;
  std::size_t prune_at_ = min_prune;  // the length of the lists that has them pruned
  std::int64_t pruned_keep_ = INT64_MIN;  // keep_from() when they were last pruned
  Watcher* watcher_ = nullptr;
};

// The graphics library's own drawing (platform/bgi/bgi.cpp), which the framebuffer calls for
// kept lines and text: lines clipped to the screen, both ends drawn; text in the 8x8 font.
void draw_lines(Framebuffer& fb, const Line* lines, std::size_t count, std::uint8_t colour);
void draw_text(Framebuffer& fb, int x, int y, std::string_view text, std::uint8_t colour);

}  // namespace platform
