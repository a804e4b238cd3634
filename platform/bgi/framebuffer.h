#pragma once
// The graphics screen: one byte a pixel, each byte a palette index (0..15).
//
// Rows are kept in a ring so that scrolling the whole picture up is a change of the
// top row's offset plus blanking the rows that come in, never a copy of the screen.
#include <cstdint>
#include <cstddef>
#include <vector>

namespace platform {

class Framebuffer {
 public:
  // Told what is about to leave the picture (the scrollback and the text shadow keep it).
  class Watcher {
   public:
    virtual ~Watcher() = default;
    // Rows 0..count-1 are about to scroll off the top.
    virtual void scrolling(const Framebuffer& fb, int count) = 0;
    // Every pixel is about to be cleared.
    virtual void clearing(const Framebuffer& fb) = 0;
  };
  void set_watcher(Watcher* watcher) { watcher_ = watcher; }

  // Sets the size and clears every pixel to colour 0.
  void reset(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // The pixels of screen row y (0 = top), `width()` bytes. y must be inside the screen.
  std::uint8_t* row(int y) { return &pixels_[static_cast<std::size_t>(ring_row(y)) * width_]; }
  const std::uint8_t* row(int y) const {
    return &pixels_[static_cast<std::size_t>(ring_row(y)) * width_];
  }

  // The ring itself, for drawing that steps from row to row by pointer: the row below
  // row(y) starts `width()` bytes on, except where the ring ends and starts again at
  // ring_begin(); rows_in_order(a, b) says no such wrap lies between rows a <= b.
  std::uint8_t* ring_begin() { return pixels_.data(); }
  std::uint8_t* ring_end() { return pixels_.data() + pixels_.size(); }
  bool rows_in_order(int a, int b) const { return ring_row(a) <= ring_row(b); }

  std::uint8_t get(int x, int y) const { return row(y)[x]; }
  void set(int x, int y, std::uint8_t colour) { row(y)[x] = colour; }

  void clear(std::uint8_t colour);

  // Moves the picture up by `rows` pixel rows; the rows that come in at the bottom get `fill`.
  void scroll_up(int rows, std::uint8_t fill);

  // The picture as plain rows top to bottom, width * height bytes.
  std::vector<std::uint8_t> linear() const;

 private:
  int ring_row(int y) const {
    int r = top_ + y;
    return r >= height_ ? r - height_ : r;
  }

  std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  int top_ = 0;
  Watcher* watcher_ = nullptr;
};

}  // namespace platform
