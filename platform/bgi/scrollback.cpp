#include "platform/bgi/scrollback.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "unicode/convert.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Pixel rows that scrolled off
// ---------------------------------------------------------------------------------------

void Scrollback::reset(int width, int cell_height, int text_rows) {
  width_ = width;
  cell_height_ = cell_height;
  capacity_ = cell_height * text_rows;
  first_ = count_ = 0;
  packed_.clear();
  packed_.shrink_to_fit();
}

void Scrollback::keep(const Framebuffer& fb, int count) {
  if (capacity_ <= 0 || fb.width() != width_) return;
  const std::size_t bytes = static_cast<std::size_t>(width_ / 2);
  count = std::min(count, fb.height());
  for (int y = 0; y < count; ++y) {
    int slot;
    if (count_ < capacity_) {
      slot = count_++;  // first_ is 0 until the ring is full
      // Grown as rows come, so a short run never holds the whole ring.
      if (packed_.size() < (static_cast<std::size_t>(slot) + 1) * bytes)
        packed_.resize(std::min(static_cast<std::size_t>(capacity_) * bytes,
                                std::max(packed_.size() * 2, (static_cast<std::size_t>(slot) + 1) * bytes)));
    } else {
      slot = first_;
      first_ = (first_ + 1) % capacity_;
    }
    const std::uint8_t* from = fb.row(y);
    std::uint8_t* to = &packed_[static_cast<std::size_t>(slot) * bytes];
    for (std::size_t i = 0; i < bytes; ++i)
      to[i] = static_cast<std::uint8_t>((from[2 * i] & 15) | (from[2 * i + 1] << 4));
  }
}

void Scrollback::row(int i, std::uint8_t* out) const {
  const std::size_t bytes = static_cast<std::size_t>(width_ / 2);
  const int slot = (first_ + i) % capacity_;
  const std::uint8_t* from = &packed_[static_cast<std::size_t>(slot) * bytes];
  for (std::size_t k = 0; k < bytes; ++k) {
    out[2 * k] = from[k] & 15;
    out[2 * k + 1] = static_cast<std::uint8_t>(from[k] >> 4);
  }
}

// ---------------------------------------------------------------------------------------
// The text shadow
// ---------------------------------------------------------------------------------------

namespace {

constexpr int tallest = 32;  // no item is higher: rows that can meet a box lie this near
constexpr std::size_t longest_character = 8;  // keys of one glyph item: a letter and its signs

std::int16_t narrow(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// The first item of a row (sorted by x, items apart) whose right side lies beyond x.
std::vector<ShadowItem>::iterator first_reaching(std::vector<ShadowItem>& row, std::int64_t x) {
  return std::partition_point(row.begin(), row.end(), [x](const ShadowItem& it) {
    return it.x + std::max<int>(it.width, 1) <= x;
  });
}

}  // namespace

void TextShadow::reset() {
  rows_.clear();
  offset_ = 0;
}

void TextShadow::erase_line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                            std::int64_t except) {
  if (rows_.empty() || x0 >= x1 || y0 >= y1) return;
  for (auto r = rows_.lower_bound(y0 - tallest); r != rows_.end() && r->first < y1;) {
    std::vector<ShadowItem>& row = r->second;
    if (r->first != except)
      for (auto it = first_reaching(row, x0); it != row.end() && it->x < x1;) {
        if (r->first + it->height > y0) it = row.erase(it);
        else ++it;
      }
    r = row.empty() && r->first != except ? rows_.erase(r) : std::next(r);
  }
}

// An item with width: what it covers in the rows around goes, and in its own row it takes
// the place of what it covers. Drawing over a line puts an item where one just like it was,
// so that one is written over, and drawing on puts it behind the last: neither moves the
// rest of the row.
void TextShadow::put(std::int64_t top, ShadowItem item) {
  erase_line(item.x, top, item.x + item.width, top + item.height, top);
  std::vector<ShadowItem>& row = rows_[top];
  const auto first = first_reaching(row, item.x);
  auto last = first;
  while (last != row.end() && last->x < item.x + item.width) ++last;
  if (first == last) {
    row.insert(first, std::move(item));
    return;
  }
  *first = std::move(item);
  row.erase(std::next(first), last);
}

void TextShadow::erase(int x0, int y0, int x1, int y1) {
  erase_line(x0, y0 + offset_, x1, y1 + offset_);
}

void TextShadow::glyph(int x, int y, int advance, int height, std::uint8_t code) {
  if (held_) return;
  const std::int64_t top = y + offset_;
  if (advance <= 0) {
    // A sign drawn against the glyph before (or on a sign drawn at the same place) is part
    // of that character; a few at most, so that a run of nothing but signs cannot grow one
    // item without end.
    std::vector<ShadowItem>& row = rows_[top];
    const auto at = std::partition_point(row.begin(), row.end(),
                                         [x](const ShadowItem& it) { return it.x <= x; });
    if (at != row.begin()) {
      ShadowItem& before = *std::prev(at);
      if (before.keys && (before.x + before.width == x || before.x == x)) {
        if (before.text.size() < longest_character) before.text += static_cast<char>(code);
        return;
      }
    }
    if (code > ' ') row.insert(at, {narrow(x), 0, narrow(height), true, std::string(1, static_cast<char>(code))});
    else if (row.empty()) rows_.erase(top);
    return;
  }
  if (code <= ' ') {  // a blank, or a control code's glyph: nothing to copy
    erase_line(x, top, x + advance, top + height);
    return;
  }
  put(top, {narrow(x), narrow(advance), narrow(height), true, std::string(1, static_cast<char>(code))});
}

void TextShadow::cells(int x, int y, int width, int height, std::string_view utf8) {
  if (held_) return;
  const std::int64_t top = y + offset_;
  if (utf8.empty() || utf8 == " ") {
    erase_line(x, top, x + width, top + height);
    return;
  }
  put(top, {narrow(x), narrow(width), narrow(height), false, std::string(utf8)});
}

void TextShadow::clear_screen(int height) {
  erase_line(-32768, offset_, 32768, offset_ + height);
}

void TextShadow::scrolled(int count, std::int64_t keep_from) {
  offset_ += count;
  rows_.erase(rows_.begin(), rows_.lower_bound(keep_from));
}

// ---------------------------------------------------------------------------------------
// Selections
// ---------------------------------------------------------------------------------------

namespace {

using Place = std::pair<std::int64_t, std::int64_t>;  // (row top, x) in reading order

// Where a point stands in reading order: in the row whose band holds it (the lowest such),
// or, between rows, at its own height.
Place place(const TextShadow::Rows& rows, std::int64_t y, int x) {
  std::int64_t found = y;
  for (auto r = rows.lower_bound(y - tallest); r != rows.end() && r->first <= y; ++r) {
    int height = 0;
    for (const ShadowItem& it : r->second) height = std::max<int>(height, it.height);
    if (y < r->first + height) found = r->first;
  }
  return {found, x};
}

// Calls `each(top, item)` for the selected items in reading order.
template <typename Each>
void for_selected(const TextShadow& shadow, const Selection& s, Each each) {
  if (!s.active) return;
  Place a = place(shadow.rows(), s.ay, s.ax), b = place(shadow.rows(), s.hy, s.hx);
  if (a == b) return;
  if (b < a) std::swap(a, b);
  for (auto r = shadow.rows().lower_bound(a.first); r != shadow.rows().end() && r->first <= b.first; ++r)
    for (const ShadowItem& it : r->second) {
      const Place middle{r->first, it.x + it.width / 2};
      if (a <= middle && middle <= b) each(r->first, it);
    }
}

}  // namespace

std::vector<Span> selected_spans(const TextShadow& shadow, const Selection& s) {
  std::vector<Span> out;
  for_selected(shadow, s, [&](std::int64_t top, const ShadowItem& it) {
    if (out.empty() || out.back().top != top) {
      out.push_back({top, it.height, it.x, it.x + it.width});
      return;
    }
    Span& span = out.back();
    span.height = std::max<int>(span.height, it.height);
    span.x0 = std::min<int>(span.x0, it.x);
    span.x1 = std::max<int>(span.x1, it.x + it.width);
  });
  return out;
}

std::string selected_text(const TextShadow& shadow, const Selection& s) {
  std::string out, keys;
  const auto flush_keys = [&] {
    if (keys.empty()) return;
    out += ztext::builtin_converter().to_unicode(keys);
    keys.clear();
  };
  bool first = true;
  std::int64_t row = 0;
  const ShadowItem* before = nullptr;
  for_selected(shadow, s, [&](std::int64_t top, const ShadowItem& it) {
    if (first || top != row) {
      flush_keys();
      if (!first) out += '\n';
      first = false;
      row = top;
      before = nullptr;
    }
    if (before) {
      // The gap in characters of what stands before it: a glyph's advance, a cell's width.
      const int gap = it.x - (before->x + before->width);
      const int unit = before->keys ? std::max<int>(before->width, 1) : 8;
      const int spaces = gap > 0 ? (gap + unit / 2) / unit : 0;
      if (before->keys && it.keys) {
        keys.append(static_cast<std::size_t>(spaces), ' ');
      } else {
        flush_keys();
        out.append(static_cast<std::size_t>(spaces), ' ');
      }
    }
    if (it.keys) {
      keys += it.text;
    } else {
      flush_keys();
      out += it.text;
    }
    before = &it;
  });
  flush_keys();
  return out;
}

void view_rows(const Framebuffer& fb, const Scrollback& history, int back,
               const TextShadow& shadow, const Selection& selection,
               std::vector<std::uint8_t>& scratch, std::vector<const std::uint8_t*>& rows) {
  const int width = fb.width(), height = fb.height();
  back = std::clamp(back, 0, history.width() == width ? history.rows() : 0);
  rows.resize(static_cast<std::size_t>(height));
  if (scratch.size() < static_cast<std::size_t>(width) * height)
    scratch.resize(static_cast<std::size_t>(width) * height);
  const auto own = [&](int y) { return &scratch[static_cast<std::size_t>(y) * width]; };
  for (int y = 0; y < height; ++y) {
    if (y < back) {
      history.row(history.rows() - back + y, own(y));
      rows[y] = own(y);
    } else {
      rows[y] = fb.row(y - back);
    }
  }
  // The line row of screen row 0 of the view.
  const std::int64_t top = shadow.offset() - back;
  for (const Span& span : selected_spans(shadow, selection)) {
    const int x0 = std::clamp(span.x0, 0, width), x1 = std::clamp(span.x1, 0, width);
    for (std::int64_t line = span.top; line < span.top + span.height; ++line) {
      const std::int64_t y = line - top;
      if (y < 0 || y >= height || x0 >= x1) continue;
      std::uint8_t* row = own(static_cast<int>(y));
      if (rows[y] != row) std::memcpy(row, rows[y], static_cast<std::size_t>(width));
      rows[y] = row;
      for (int x = x0; x < x1; ++x) row[x] = static_cast<std::uint8_t>(15 - (row[x] & 15));
    }
  }
}

}  // namespace platform
