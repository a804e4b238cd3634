#include "platform/bgi/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

void Framebuffer::reset(int width, int height) {
  width_ = width;
  height_ = height;
  top_ = 0;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void Framebuffer::clear(std::uint8_t colour) {
  if (watcher_) watcher_->clearing(*this);
  std::fill(pixels_.begin(), pixels_.end(), colour);
  top_ = 0;
}

void Framebuffer::scroll_up(int rows, std::uint8_t fill) {
  if (rows <= 0 || height_ == 0) return;
  if (watcher_) watcher_->scrolling(*this, std::min(rows, height_));
  if (rows >= height_) {
    clear(fill);
    return;
  }
  top_ = ring_row(rows);
  for (int y = height_ - rows; y < height_; ++y) std::memset(row(y), fill, width_);
}

std::vector<std::uint8_t> Framebuffer::linear() const {
  std::vector<std::uint8_t> out(pixels_.size());
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * width_], row(y), width_);
  return out;
}

}  // namespace platform
