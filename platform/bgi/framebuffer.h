#pragma once
// The graphics screen: one byte a pixel, each byte a palette index (0..15).
//
// Rows are kept in a ring so that scrolling the whole picture up is a change of the
// top row's offset plus blanking the rows that come in, never a copy of the screen. The
// ring is as tall as the screen and the rows a watcher keeps once they scroll off (the
// scrollback) together: a row that scrolls off stays where it is until the ring comes
// round to it again, beyond what is kept, and the scrollback reads it there.
//
// Work no picture shows is not done. Drawing (a glyph's kept pixels, lines, text) and the
// blanking of the rows a scroll brings in are kept as what to do, in order, and done when
// something looks at the pixels. Looking at the screen's rows (a present, the screenshot, a
// console cell) does only what touches them: what lies above the screen by then waits
// until the kept rows are read, and what lies above those too is passed over; a glyph or
// a blank that crosses the screen's top is split there. That is exact: nothing drawn lands
// on a row above the screen (it was on the screen when it was asked for), so what waits
// and what is done touch different rows; and a row that drops out of the kept rows is
// only ever shown again as a row that a scroll brings in, blank. What is kept is done
// with the ring's top where it was when it was asked for, so it lands where it would have
// landed then.
#include <climits>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
    // kept_row() draws them when they are read.
    virtual void scrolling(const Framebuffer& fb, int count) = 0;
    // Every pixel is about to be cleared.
    virtual void clearing(const Framebuffer& fb) = 0;
    // How many of the rows that scrolled off `fb`, the latest, it wants to read; asked at
    // every scroll, and the ring grows or shrinks to it (rows kept before stay, as many as
    // both allow).
    virtual int rows_kept(const Framebuffer& /*fb*/) const { return 0; }
  };
  void set_watcher(Watcher* watcher) { watcher_ = watcher; }

  // Drawing that another part keeps until something looks (a command's terminal keeps its
  // cells so): before any pixel is read, paint() is asked for what its flags say waits, the
  // screen's rows only or the rows kept above the screen too. The painter clears the flags
  // of what it draws before it draws, and draws through the framebuffer's own calls.
  class Painter {
   public:
    bool shown_waiting = false;  // something to draw on the screen's rows
    bool kept_waiting = false;   // on the rows kept above the screen
    virtual void paint(bool kept_rows) = 0;

   protected:
    ~Painter() = default;
  };
  void set_painter(Painter* painter) { painter_ = painter; }

  // Sets the size and clears every pixel to colour 0.
  void reset(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows scrolled up in all since reset(): screen row y is line row scrolled() + y.
  std::int64_t scrolled() const { return scrolled_; }

  // The pixels of screen row y (0 = top), `width()` bytes. y must be inside the screen.
  std::uint8_t* row(int y) {
    settle_shown();
    return &ring_[static_cast<std::size_t>(ring_row(y)) * width_];
  }
  const std::uint8_t* row(int y) const {
    settle_shown();
    return &ring_[static_cast<std::size_t>(ring_row(y)) * width_];
  }
  // How many rows above the screen kept_row() can read: the latest that scrolled off.
  int rows_kept() const { return kept_; }
  // The pixels of the row `back` rows above the screen's top, 1 <= back <= rows_kept(),
  // `width()` bytes; everything kept to do is done first. Rows that never held anything
  // (above the first row shown since reset()) read as colour 0.
  const std::uint8_t* kept_row(int back) const {
    settle();
    return &ring_[static_cast<std::size_t>(line_ring_row(scrolled_ - back)) * width_];
  }
  std::uint8_t* kept_row(int back) { return const_cast<std::uint8_t*>(std::as_const(*this).kept_row(back)); }

  // The ring itself, for drawing that steps from row to row by pointer: the row below
  // row(y) starts `width()` bytes on, except where the ring ends and starts again at
  // ring_begin(); rows_in_order(a, b) says no such wrap lies between rows a <= b.
  std::uint8_t* ring_begin() {
    settle_shown();
    return ring_.get();
  }
  std::uint8_t* ring_end() { return ring_.get() + ring_bytes(); }
  bool rows_in_order(int a, int b) const { return ring_row(a) <= ring_row(b); }

  std::uint8_t get(int x, int y) const { return row(y)[x]; }
  void set(int x, int y, std::uint8_t colour) { row(y)[x] = colour; }

  void clear(std::uint8_t colour);

  // Moves the picture up by `rows` pixel rows; the rows that come in at the bottom get `fill`.
  void scroll_up(int rows, std::uint8_t fill);

  // Drawing done when the picture is next looked at, if it still shows by then.
  //
  // Pixels at `from` + at[i] (from = y * width + x of the origin on the screen; every pixel
  // on it, at[] ascending, the lowest in screen row `bottom`, `furthest` the greatest of
  // at[]). `at` must stay as it is until then: its owner calls settle() before changing or
  // freeing it.
  void defer_pixels(const std::uint32_t* at, std::uint32_t count, std::uint32_t furthest,
                    std::size_t from, int bottom, std::uint8_t colour) {
    push({at, scrolled_ + bottom,
          static_cast<std::uint32_t>(static_cast<std::size_t>(top_) * width_ + from), count,
          furthest, Pending::pixels, colour});
  }
  // Drawing its owner works out only when it is done: a line of glyphs, say, of which most
  // scroll off before anything looks. Each piece is what defer_pixels would have been given.
  struct Piece {
    const std::uint32_t* at;
    std::uint32_t count, furthest;
    std::size_t from;
    int bottom;
  };
  class Runs {
   public:
    virtual ~Runs() = default;
    // Appends the pieces of run `id`, in the order they would have been asked for.
    virtual void expand(std::uint32_t id, std::vector<Piece>& out) const = 0;
  };
  // Run `id` of `runs`, its pixels on screen rows `top` (at most) to `bottom`, in `colour`.
  // The owner keeps what expand() needs until the run's rows have scrolled off past the
  // watcher's keeping, or the framebuffer has been settled.
  void defer_run(const Runs* runs, std::uint32_t id, int top, int bottom, std::uint8_t colour) {
    push({reinterpret_cast<const std::uint32_t*>(runs), scrolled_ + bottom,
          static_cast<std::uint32_t>(top_), static_cast<std::uint32_t>(bottom - top + 1), id,
          Pending::run, colour});
  }
  // The first line row whose pixels are still wanted: shown, or kept for the watcher.
  std::int64_t keep_from() const { return scrolled_ - kept_; }

  // Lines as draw_lines draws them, the lowest pixel of any in screen row `bottom` (>= 0).
  void defer_lines(const Line* lines, std::size_t count, int bottom, std::uint8_t colour);
  // Text as draw_text draws it.
  void defer_text(int x, int y, std::string_view text, std::uint8_t colour);

  // Does whatever is still kept to do that touches the screen's rows.
  void settle_shown() const {
    if (painter_ && painter_->shown_waiting) [[unlikely]]
      painter_->paint(false);
    if (pending_.size() > above_) settle_screen(true);
  }
  // Does whatever is still kept to do, on the screen and in the rows kept above it.
  void settle() const {
    if (painter_ && (painter_->shown_waiting || painter_->kept_waiting)) [[unlikely]]
      painter_->paint(true);
    if (!pending_.empty()) settle_all();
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
    return r >= ring_rows_ ? r - ring_rows_ : r;
  }
  // The ring row of line row `line`, which lies among the kept rows or on the screen.
  int line_ring_row(std::int64_t line) const {
    int r = top_ + static_cast<int>(line - scrolled_);
    if (r < 0) r += ring_rows_;
    return r >= ring_rows_ ? r - ring_rows_ : r;
  }
  std::size_t ring_bytes() const { return static_cast<std::size_t>(ring_rows_) * width_; }

  // One thing kept to do, in 32 bytes: there is one a glyph.
  struct Pending {
    enum Kind : std::uint8_t { pixels, blank, lines, text, run };
    const std::uint32_t* at;  // pixels; run: the Runs
    std::int64_t last;        // the lowest row touched, counted from the first row ever shown;
                              // lines, text: the lowest they may still draw on
    std::uint32_t base;       // pixels: ring index of the origin; blank: ring row of the first
                              // row; lines, text: the rows from the screen's top when they
                              // were asked for down to `last`; run: the ring row of the
                              // screen's top then
    std::uint32_t count;      // pixels, rows, lines or characters; run: the rows it may
                              // still draw on, up to `last`
    std::uint32_t first;      // pixels: the greatest of at[]; lines, text: where in the store;
                              // run: its id
    Kind kind;
    std::uint8_t colour;      // or the blank rows' fill
  };
  void push(const Pending& p) {
    pending_.push_back(p);
    if (!defer_ || pending_.size() >= prune_at_ || lines_.size() >= prune_at_) [[unlikely]]
      after_push();
  }
  void after_push();
  // What touches rows from the screen's top down is done (`draw`), or dropped (the screen
  // is about to be painted over); what lies above stays, in order, after what stayed before.
  void settle_screen(bool draw) const;
  void settle_all() const;
  // The line row of pixel i of `p`, and the first pixel of it in line row `line` or below.
  std::int64_t pixel_row(const Pending& p, std::uint32_t i) const;
  std::uint32_t first_pixel_from(const Pending& p, std::int64_t line) const;
  void draw_pixels(const Pending& p, std::uint32_t from, std::uint32_t to = UINT32_MAX) const;
  // A run's pixels on line rows `from` to `to` only.
  void draw_run(const Pending& p, std::int64_t from, std::int64_t to) const;
  // The line row of the screen's top when run `p` was asked for: its ring row then is
  // `base`, and it has scrolled up by less than the ring since, or the run would be gone.
  std::int64_t run_top_line(const Pending& p) const {
    int up = top_ - static_cast<int>(p.base);
    if (up < 0) up += ring_rows_;
    return scrolled_ - up;
  }
  void blank_rows(const Pending& p, std::int64_t from) const;
  // Lines or text drawn only on line rows `from` to `to`.
  void draw_shapes(const Pending& p, std::int64_t from, std::int64_t to) const;
  void keep_bounded();
  // The ring made as tall as the screen and the rows the watcher keeps now.
  void fit_ring();

  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  // calloc'd, so that the pages of rows not yet reached are never touched.
  std::unique_ptr<std::uint8_t[], Free> ring_;
  int ring_rows_ = 0;  // height_ + kept_
  int kept_ = 0;       // rows kept above the screen
  int width_ = 0;
  mutable int height_ = 0;  // lines and text are drawn with the screen narrowed to some rows
  mutable int top_ = 0;     // the ring row of screen row 0
  std::int64_t scrolled_ = 0;  // rows scrolled up in all: screen row y is line row scrolled_ + y
  bool defer_ = true;
  // In order; the first above_ of them lay wholly above the screen when it was last settled.
  mutable std::vector<Pending> pending_;
  mutable std::size_t above_ = 0;
  mutable std::vector<Line> lines_;  // of the kept lines
  mutable std::vector<Line> moved_;  // lines moved up for drawing on some rows only
  mutable std::vector<Piece> pieces_;  // of the run being drawn
  mutable std::string text_;         // of the kept text: x and y, then the characters
  static constexpr std::size_t min_prune = 4096, max_pending = 1 << 17;
  std::size_t prune_at_ = min_prune;  // the length of the lists that has them pruned
  std::int64_t pruned_keep_ = INT64_MIN;  // keep_from() when they were last pruned
  // At each scroll since the list last moved: its length then and scrolled_ before the
  // scroll. What was asked for before it touches no row below that scrolled_ + height_ - 1
  // (it was on the screen then), so once that lies above what is kept, all of it has gone.
  struct Mark {
    std::size_t length;
    std::int64_t scrolled;
  };
  mutable std::vector<Mark> marks_;
  static constexpr std::size_t max_marks = 512;
  Watcher* watcher_ = nullptr;
  Painter* painter_ = nullptr;
};

// The graphics library's own drawing (platform/bgi/bgi.cpp), which the framebuffer calls for
// kept lines and text: lines clipped to the screen, both ends drawn; text in the 8x8 font.
void draw_lines(Framebuffer& fb, const Line* lines, std::size_t count, std::uint8_t colour);
void draw_text(Framebuffer& fb, int x, int y, std::string_view text, std::uint8_t colour);

}  // namespace platform
