#include "platform/bgi/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace platform {

namespace {

std::uint8_t* zeroed(std::size_t bytes) {
  void* p = std::calloc(std::max<std::size_t>(bytes, 1), 1);
  if (!p) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(p);
}

}  // namespace

void Framebuffer::reset(int width, int height) {
  pending_.clear();
  above_ = 0;
  lines_.clear();
  text_.clear();
  width_ = width;
  height_ = height;
  top_ = 0;
  scrolled_ = 0;
  prune_at_ = min_prune;
  pruned_keep_ = INT64_MIN;
  marks_.clear();
  // The rows kept above come with the first scroll, when the watcher is set up for this size.
  kept_ = 0;
  ring_rows_ = height;
  ring_.reset();
  ring_.reset(zeroed(ring_bytes()));
}

void Framebuffer::fit_ring() {
  const int want = watcher_ ? std::max(0, watcher_->rows_kept(*this)) : 0;
  if (want == kept_) return;
  settle();
  const int rows = height_ + want;
  std::unique_ptr<std::uint8_t[], Free> ring(zeroed(static_cast<std::size_t>(rows) * width_));
  // Screen row y goes to ring row want + y; the kept rows above it, those that ever held
  // anything, come along as far as both keep them.
  const int above = static_cast<int>(std::min<std::int64_t>(std::min(want, kept_), scrolled_));
  for (int y = -above; y < height_; ++y)
    std::memcpy(&ring[static_cast<std::size_t>(want + y) * width_],
                &ring_[static_cast<std::size_t>(line_ring_row(scrolled_ + y)) * width_], width_);
  ring_ = std::move(ring);
  kept_ = want;
  ring_rows_ = rows;
  top_ = want < rows ? want : 0;
}

void Framebuffer::clear(std::uint8_t colour) {
  if (watcher_) watcher_->clearing(*this);
  // What is kept to do on the screen is painted over; what lies above it stays to do.
  settle_screen(false);
  for (int y = 0; y < height_; ++y)
    std::memset(&ring_[static_cast<std::size_t>(ring_row(y)) * width_], colour, width_);
}

void Framebuffer::scroll_up(int rows, std::uint8_t fill) {
  if (rows <= 0 || height_ == 0) return;
  fit_ring();
  const int count = std::min(rows, height_);
  if (watcher_) watcher_->scrolling(*this, count);
  if (defer_) {
    // A fixed room: when it is full every other mark goes, which only skips less.
    if (marks_.capacity() < max_marks) marks_.reserve(max_marks);
    if (marks_.size() == max_marks) {
      for (std::size_t i = 0; i < max_marks / 2; ++i) marks_[i] = marks_[2 * i + 1];
      marks_.resize(max_marks / 2);
    }
    marks_.push_back({pending_.size(), scrolled_});
  }
  top_ = ring_row(count);
  scrolled_ += count;
  push({nullptr, scrolled_ + height_ - 1, static_cast<std::uint32_t>(ring_row(height_ - count)),
        static_cast<std::uint32_t>(count), 0, Pending::blank, fill});
  // A scroll of the whole screen or more was always a clear: the text shadow is told so.
  if (rows >= height_ && watcher_) watcher_->clearing(*this);
}

void Framebuffer::defer_lines(const Line* lines, std::size_t count, int bottom,
                              std::uint8_t colour) {
  const auto first = static_cast<std::uint32_t>(lines_.size());
  lines_.insert(lines_.end(), lines, lines + count);
  push({nullptr, scrolled_ + bottom, static_cast<std::uint32_t>(bottom),
        static_cast<std::uint32_t>(count), first, Pending::lines, colour});
}

void Framebuffer::defer_text(int x, int y, std::string_view text, std::uint8_t colour) {
  if (y + 8 <= 0 || y >= height_) return;  // not a row of it on the screen
  const auto first = static_cast<std::uint32_t>(text_.size());
  const int at[2] = {x, y};
  text_.append(reinterpret_cast<const char*>(at), sizeof at);
  text_ += text;
  const int bottom = std::min(y + 7, height_ - 1);
  push({nullptr, scrolled_ + bottom, static_cast<std::uint32_t>(bottom),
        static_cast<std::uint32_t>(text.size()), first, Pending::text, colour});
}

void Framebuffer::after_push() {
  if (!defer_) settle_all();
  else keep_bounded();
}

std::int64_t Framebuffer::pixel_row(const Pending& p, std::uint32_t i) const {
  // `last` is the row of the greatest of at[], whose ring row is (base + first) / width.
  const std::int64_t w = width_;
  return p.last - (static_cast<std::int64_t>(p.base) + p.first) / w +
         (static_cast<std::int64_t>(p.base) + p.at[i]) / w;
}

std::uint32_t Framebuffer::first_pixel_from(const Pending& p, std::int64_t line) const {
  // Pixel i lies in line row `line` or below when base + at[i] reaches that row's start.
  const std::int64_t w = width_;
  const std::int64_t zero = p.last - (static_cast<std::int64_t>(p.base) + p.first) / w;
  const std::int64_t from = (line - zero) * w - p.base;
  if (from <= 0) return 0;
  return static_cast<std::uint32_t>(
      std::lower_bound(p.at, p.at + p.count, static_cast<std::uint64_t>(from),
                       [](std::uint32_t a, std::uint64_t b) { return a < b; }) -
      p.at);
}

void Framebuffer::draw_pixels(const Pending& p, std::uint32_t from, std::uint32_t to) const {
  std::uint8_t* const ring = ring_.get();
  const std::size_t whole = ring_bytes();
  const std::uint8_t c = p.colour;
  const std::uint32_t* const at = p.at;
  const std::uint32_t end = std::min(to, p.count);
  if (p.base + p.first < whole) {  // no row of it past the end of the ring, as for most
    std::uint8_t* const base = ring + p.base;
    for (std::uint32_t i = from; i < end; ++i) base[at[i]] = c;
    return;
  }
  for (std::uint32_t i = from; i < end; ++i) {
    std::size_t q = at[i] + p.base;  // under twice the ring
    if (q >= whole) q -= whole;
    ring[q] = c;
  }
}

void Framebuffer::draw_run(const Pending& p, std::int64_t from, std::int64_t to) const {
  // Each piece as defer_pixels would have kept it then, drawn on the rows asked for.
  pieces_.clear();
  reinterpret_cast<const Runs*>(p.at)->expand(p.first, pieces_);
  const std::size_t whole = ring_bytes();
  // The run's lowest row is `last` only until it is split: the line row of the screen's top
  // then comes from the ring row it had.
  const std::int64_t ring_top = p.base;
  for (const Piece& piece : pieces_) {
    std::size_t base = static_cast<std::size_t>(ring_top) * width_ + piece.from;
    if (base >= whole) base -= whole;
    Pending q{piece.at, 0, static_cast<std::uint32_t>(base), piece.count, piece.furthest,
              Pending::pixels, p.colour};
    q.last = run_top_line(p) + piece.bottom;
    if (q.last < from) continue;
    draw_pixels(q, first_pixel_from(q, from), first_pixel_from(q, to + 1));
  }
}

void Framebuffer::blank_rows(const Pending& p, std::int64_t from) const {
  const std::int64_t first = p.last - p.count + 1;
  for (std::int64_t k = std::max<std::int64_t>(0, from - first); k < p.count; ++k) {
    std::size_t r = p.base + static_cast<std::size_t>(k);
    if (r >= static_cast<std::size_t>(ring_rows_)) r -= static_cast<std::size_t>(ring_rows_);
    std::memset(&ring_[r * width_], p.colour, width_);
  }
}

void Framebuffer::draw_shapes(const Pending& p, std::int64_t from, std::int64_t to) const {
  // The screen as it was, narrowed to rows `from` to `to`, and what is drawn moved up by
  // the rows left out above: clipped to it, a line or a letter lights just its pixels on
  // those rows.
  const std::int64_t screen_top = p.last - p.base;
  const int up = static_cast<int>(from - screen_top);
  const int top = top_, height = height_;
  top_ = line_ring_row(from);
  height_ = static_cast<int>(to - from + 1);
  auto* self = const_cast<Framebuffer*>(this);  // the pixels are mutable; the drawing is not const
  if (p.kind == Pending::lines) {
    const Line* lines = lines_.data() + p.first;
    if (up != 0) {
      moved_.assign(lines, lines + p.count);
      for (Line& l : moved_) {
        l.y1 -= up;
        l.y2 -= up;
      }
      lines = moved_.data();
    }
    draw_lines(*self, lines, p.count, p.colour);
  } else {
    int at[2];
    std::memcpy(at, text_.data() + p.first, sizeof at);
    draw_text(*self, at[0], at[1] - up, std::string_view(text_).substr(p.first + sizeof at, p.count),
              p.colour);
  }
  top_ = top;
  height_ = height;
}

void Framebuffer::settle_screen(bool draw) const {
  // Taken out first: the lines and text are drawn through row(), which settles.
  std::vector<Pending> work;
  work.swap(pending_);
  const std::int64_t keep = keep_from(), shown = scrolled_;
  std::size_t stays = above_;
  for (std::size_t i = above_; i < work.size(); ++i) {
    Pending p = work[i];
    if (p.last < keep) continue;  // wholly above the screen and what is kept by now
    if (p.last < shown) {         // wholly above the screen: it waits
      work[stays++] = p;
      continue;
    }
    switch (p.kind) {
      case Pending::pixels: {
        // In row order, so what lies above the screen is the first of them.
        const std::uint32_t above = first_pixel_from(p, shown);
        if (draw) draw_pixels(p, above);
        if (above > 0) {
          p.count = above;
          p.first = p.at[above - 1];
          p.last = pixel_row(p, above - 1);
          if (p.last >= keep) work[stays++] = p;
        }
        break;
      }
      case Pending::blank:
        if (draw) blank_rows(p, shown);
        if (p.last - p.count + 1 < shown) {
          p.count = static_cast<std::uint32_t>(shown - (p.last - p.count + 1));
          p.last = shown - 1;
          if (p.last >= keep) work[stays++] = p;
        }
        break;
      case Pending::run: {
        const std::int64_t first = p.last - p.count + 1;
        if (draw) draw_run(p, std::max(first, shown), p.last);
        if (first < shown) {
          p.count = static_cast<std::uint32_t>(shown - first);
          p.last = shown - 1;
          if (p.last >= keep) work[stays++] = p;
        }
        break;
      }
      case Pending::lines:
      case Pending::text: {
        const std::int64_t screen_top = p.last - p.base;
        if (draw) draw_shapes(p, std::max(screen_top, shown), p.last);
        if (screen_top < shown) {
          p.last = shown - 1;
          p.base = static_cast<std::uint32_t>(p.last - screen_top);
          if (p.last >= keep) work[stays++] = p;
        }
        break;
      }
    }
  }
  work.resize(stays);
  above_ = stays;
  pending_.swap(work);
  marks_.clear();
  if (stays == 0) {
    lines_.clear();
    text_.clear();
  }
}

void Framebuffer::settle_all() const {
  std::vector<Pending> work;
  work.swap(pending_);
  const std::int64_t keep = keep_from();
  for (const Pending& p : work) {
    if (p.last < keep) continue;  // wholly above what is kept by now
    // What reaches above the kept rows would land on ring rows the screen's rows use now.
    switch (p.kind) {
      case Pending::pixels:
        draw_pixels(p, first_pixel_from(p, keep));
        break;
      case Pending::blank:
        blank_rows(p, keep);
        break;
      case Pending::lines:
      case Pending::text:
        draw_shapes(p, std::max(p.last - p.base, keep), p.last);
        break;
      case Pending::run:
        draw_run(p, std::max(p.last - p.count + 1, keep), p.last);
        break;
    }
  }
  work.clear();
  above_ = 0;
  pending_.swap(work);  // its room is kept for next time
  marks_.clear();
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
  // The start of the list asked for before a scroll that left the screen's top above what
  // is kept has gone whole: it is not even looked at.
  std::size_t gone = 0;
  for (const Mark& m : marks_) {
    if (m.scrolled + height_ > keep) break;
    gone = m.length;
  }
  marks_.clear();
  // In place: what is kept of each list moves only towards its start.
  std::size_t kept = 0, above = 0, lines = 0, text = 0;
  for (std::size_t i = gone; i < pending_.size(); ++i) {
    Pending p = pending_[i];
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
    if (i < above_) ++above;
    pending_[kept++] = p;
  }
  pending_.resize(kept);
  above_ = above;
  lines_.resize(lines);
  text_.resize(text);
  // Drawing on the screen that stays (nothing has scrolled off since the last time, or
  // much is kept, and nothing looks) is done rather than kept, so that the lists stay
  // short; and so is what waits above it, when that alone is more than they may hold.
  const auto long_lists = [&] { return 2 * pending_.size() > max_pending || 2 * lines_.size() > max_pending; };
  if (long_lists() || keep == pruned_keep_) {
    settle_screen(true);
    if (long_lists()) settle_all();
  }
  prune_at_ = std::min(max_pending, std::max({min_prune, 4 * pending_.size(), 4 * lines_.size()}));
  pruned_keep_ = keep;
}

std::vector<std::uint8_t> Framebuffer::linear() const {
  settle_shown();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * width_], row(y), width_);
  return out;
}

}  // namespace platform
