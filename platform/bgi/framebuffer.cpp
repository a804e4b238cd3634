#include "platform/bgi/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform {

void Framebuffer::reset(int width, int height) {
  pending_.clear();
  lines_.clear();
  text_.clear();
  width_ = width;
  height_ = height;
  top_ = 0;
  scrolled_ = 0;
  prune_at_ = min_prune;
  pruned_keep_ = INT64_MIN;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void Framebuffer::clear(std::uint8_t colour) {
  if (watcher_) watcher_->clearing(*this);
  // Everything kept to do is painted over, but for the rows that have scrolled off into
  // the watcher's keeping, which are finished first.
  if (watcher_ && watcher_->rows_kept(*this) > 0) settle();
  pending_.clear();
  lines_.clear();
  text_.clear();
  std::fill(pixels_.begin(), pixels_.end(), colour);
  top_ = 0;
}

void Framebuffer::scroll_up(int rows, std::uint8_t fill) {
  if (rows <= 0 || height_ == 0) return;
  if (watcher_) watcher_->scrolling(*this, std::min(rows, height_));
  if (rows >= height_) {
    if (watcher_ && watcher_->rows_kept(*this) > 0) {
      settle();
      for (int y = 0; y < height_; ++y) watcher_->leaving(scrolled_ + y, row(y));
    }
    scrolled_ += height_;
    clear(fill);
    return;
  }
  top_ = ring_row(rows);
  scrolled_ += rows;
  push({nullptr, scrolled_ + height_ - 1, static_cast<std::uint32_t>(ring_row(height_ - rows)),
        static_cast<std::uint32_t>(rows), 0, Pending::blank, fill});
}

void Framebuffer::defer_lines(const Line* lines, std::size_t count, int bottom,
                              std::uint8_t colour) {
  const auto first = static_cast<std::uint32_t>(lines_.size());
  lines_.insert(lines_.end(), lines, lines + count);
  push({nullptr, scrolled_ + bottom, static_cast<std::uint32_t>(top_),
        static_cast<std::uint32_t>(count), first, Pending::lines, colour});
}

void Framebuffer::defer_text(int x, int y, std::string_view text, std::uint8_t colour) {
  if (y + 8 <= 0 || y >= height_) return;  // not a row of it on the screen
  const auto first = static_cast<std::uint32_t>(text_.size());
  const int at[2] = {x, y};
  text_.append(reinterpret_cast<const char*>(at), sizeof at);
  text_ += text;
  push({nullptr, scrolled_ + std::min(y + 7, height_ - 1), static_cast<std::uint32_t>(top_),
        static_cast<std::uint32_t>(text.size()), first, Pending::text, colour});
}

void Framebuffer::after_push() {
  if (!defer_) settle_pending();
  else keep_bounded();
}

void Framebuffer::draw_pixels(const Pending& p) const {
  std::uint8_t* const ring = pixels_.data();
  const std::size_t whole = pixels_.size();
  const std::uint8_t c = p.colour;
  const std::uint32_t* const at = p.at;
  if (p.base + p.first < whole) {  // no row of it past the end of the ring, as for most
    std::uint8_t* const base = ring + p.base;
    for (std::uint32_t i = 0; i < p.count; ++i) base[at[i]] = c;
    return;
  }
  for (std::uint32_t i = 0; i < p.count; ++i) {
    std::size_t q = at[i] + p.base;  // under twice the picture
    if (q >= whole) q -= whole;
    ring[q] = c;
  }
}

void Framebuffer::blank(const Pending& p, std::int64_t keep_from) const {
  const std::int64_t first = p.last - p.count + 1;
  // The ring rows held the rows that scrolled off for these, a picture's height above them;
  // the watcher gets those it keeps before they go.
  const std::int64_t handed = std::clamp<std::int64_t>(keep_from - (first - height_), 0, p.count);
  for (std::int64_t k = handed; k < p.count && watcher_; ++k) {
    std::size_t r = p.base + static_cast<std::size_t>(k);
    if (r >= static_cast<std::size_t>(height_)) r -= static_cast<std::size_t>(height_);
    watcher_->leaving(first - height_ + k, &pixels_[r * width_]);
  }
  // Rows that have scrolled off again, out of the watcher's keeping too, need no blanking.
  const std::int64_t skip = std::max<std::int64_t>(0, keep_from - first);
  for (std::int64_t k = skip; k < p.count; ++k) {
    std::size_t r = p.base + static_cast<std::size_t>(k);
    if (r >= static_cast<std::size_t>(height_)) r -= static_cast<std::size_t>(height_);
    std::memset(&pixels_[r * width_], p.colour, width_);
  }
}

void Framebuffer::settle_pending() const {
  // Taken out first: the lines and text are drawn through row(), which settles.
  std::vector<Pending> work;
  work.swap(pending_);
  const std::int64_t keep = keep_from();
  const int top = top_;
  auto* self = const_cast<Framebuffer*>(this);  // the pixels are mutable; the drawing is not const
  for (const Pending& p : work) {
    if (p.last < keep) continue;  // wholly above the picture and what is kept by now
    switch (p.kind) {
      case Pending::pixels:
        draw_pixels(p);
        break;
      case Pending::blank:
        blank(p, keep);
        break;
      case Pending::lines:
        top_ = static_cast<int>(p.base);
        draw_lines(*self, lines_.data() + p.first, p.count, p.colour);
        break;
      case Pending::text: {
        top_ = static_cast<int>(p.base);
        int at[2];
        std::memcpy(at, text_.data() + p.first, sizeof at);
        draw_text(*self, at[0], at[1], std::string_view(text_).substr(p.first + sizeof at, p.count),
                  p.colour);
        break;
      }
    }
  }
  top_ = top;
  work.clear();
  pending_.swap(work);  // its room is kept for next time
  lines_.clear();
  text_.clear();
}

void Framebuffer::keep_bounded() {
  // The lists' room is taken once, whole, so that they never grow after.
  if (pending_.capacity() < max_pending) pending_.reserve(max_pending);
  if (lines_.capacity() < max_pending) lines_.reserve(max_pending);
  // What has scrolled off by now, past what the watcher keeps, stays off: it goes from the
  // lists at once.
  const std::int64_t keep = keep_from();
  // In place: what is kept of each list moves only towards its start.
  std::size_t kept = 0, lines = 0, text = 0;
  for (Pending& p : pending_) {
    if (p.last < keep) continue;
    if (p.kind == Pending::lines) {
      std::copy_n(lines_.begin() + p.first, p.count, lines_.begin() + static_cast<std::ptrdiff_t>(lines));
      p.first = static_cast<std::uint32_t>(lines);
      lines += p.count;
    } else if (p.kind == Pending::text) {
      const std::size_t size = 2 * sizeof(int) + p.count;
      std::memmove(text_.data() + text, text_.data() + p.first, size);
      p.first = static_cast<std::uint32_t>(text);
      text += size;
    }
    pending_[kept++] = p;
  }
  pending_.resize(kept);
  lines_.resize(lines);
  text_.resize(text);
  // Drawing that stays (nothing has scrolled off since the last time, or much is kept, and
  // nothing looks) is done rather than kept, so that the lists stay short.
  prune_at_ = std::min(max_pending, std::max({min_prune, 4 * pending_.size(), 4 * lines_.size()}));
  if (2 * pending_.size() > max_pending || 2 * lines_.size() > max_pending || keep == pruned_keep_) {
    settle_pending();
    prune_at_ = min_prune;
  }
  pruned_keep_ = keep;
}

std::vector<std::uint8_t> Framebuffer::linear() const {
  settle();
  std::vector<std::uint8_t> out(pixels_.size());
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * width_], row(y), width_);
  return out;
}

}  // namespace platform
