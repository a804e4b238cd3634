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
  count_ = 0;
  source_ = nullptr;
}

void Scrollback::scrolled(const Framebuffer& fb, int count) {
  if (capacity_ <= 0 || fb.width() != width_) return;
  source_ = &fb;
  count_ = static_cast<int>(std::min<std::int64_t>(
      {capacity_, fb.rows_kept(), static_cast<std::int64_t>(count_) + std::min(count, fb.height())}));
}

void Scrollback::row(int i, std::uint8_t* out) const {
  std::memcpy(out, source_->kept_row(count_ - i), static_cast<std::size_t>(width_));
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
  log_.clear();
  text_.clear();
  offset_ = 0;
  keep_from_ = INT64_MIN;
  pruned_offset_ = 0;
  prune_at_ = min_prune;
}

void TextShadow::erase_line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                            std::int64_t except) const {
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
void TextShadow::put(std::int64_t top, ShadowItem item) const {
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

void TextShadow::glyph_now(std::int64_t top, int x, int advance, int height,
                           std::uint8_t code) const {
  if (advance <= 0) {
    // A sign drawn against the glyph before (or on a sign drawn at the same place) is part
    // of that character; a few at most, so that a run of nothing but signs cannot grow one
    // item without end.
    std::vector<ShadowItem>& row = rows_[top];
    const auto at = std::partition_point(row.begin(), row.end(),
                                         [x](const ShadowItem& it) { return it.x <= x; });
    if (at != row.begin()) {
      ShadowItem& before = *std::prev(at);
      if (before.keys && before.text != " " && (before.x + before.width == x || before.x == x)) {
        if (before.text.size() < longest_character) before.text += static_cast<char>(code);
        return;
      }
    }
    if (code > ' ') row.insert(at, {narrow(x), 0, narrow(height), true, std::string(1, static_cast<char>(code))});
    else if (row.empty()) rows_.erase(top);
    return;
  }
  if (code < ' ') {  // a control code's glyph: nothing to copy
    erase_line(x, top, x + advance, top + height);
    return;
  }
  // A space is kept as one: copied out as typed, whatever the widths of the glyphs beside
  // it (a gap after a narrow sign would count as two).
  put(top, {narrow(x), narrow(advance), narrow(height), true, std::string(1, static_cast<char>(code))});
}

void TextShadow::glyphs(int x, int y, int height, const std::uint8_t* keys,
                        const std::int16_t* advances, std::size_t count) {
  if (held_ || count == 0) return;
  const auto at = static_cast<std::uint32_t>(text_.size());
  text_.resize(text_.size() + 3 * count);
  char* out = text_.data() + at;
  for (std::size_t i = 0; i < count; ++i, out += 3) {
    out[0] = static_cast<char>(keys[i]);
    std::memcpy(out + 1, &advances[i], 2);
  }
  push({y + offset_, x, 0, height, at, static_cast<std::uint32_t>(count), Op::glyphs});
}

void TextShadow::cells(int x, int y, int width, int height, std::string_view utf8) {
  if (held_) return;
  const auto at = static_cast<std::uint32_t>(text_.size());
  text_ += utf8;
  push({y + offset_, x, width, height, at, static_cast<std::uint32_t>(utf8.size()), Op::cells});
}

void TextShadow::cells_now(std::int64_t top, int x, int width, int height,
                           std::string_view utf8) const {
  if (utf8.empty() || utf8 == " ") {
    erase_line(x, top, x + width, top + height);
    return;
  }
  put(top, {narrow(x), narrow(width), narrow(height), false, std::string(utf8)});
}

void TextShadow::move(int to_x, int to_y, int from_x, int from_y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const std::int64_t top = from_y + offset_, bottom = top + height, to_top = to_y + offset_;
  if (watch_bottom_ > watch_top_ && to_top < watch_bottom_ && to_top + height > watch_top_)
    touched_ = true;
  // A move reads rows as well as writing them, which the kept list cannot pass over: what
  // was told is worked in first, and the move done at once.
  work_in();
  std::vector<std::pair<std::int64_t, ShadowItem>> moved;
  for (auto r = rows_.lower_bound(top); r != rows_.end() && r->first < bottom; ++r)
    for (const ShadowItem& it : r->second)
      if (it.x >= from_x && it.x + it.width <= from_x + width && r->first + it.height <= bottom) {
        moved.emplace_back(r->first - top + to_top, it);
        moved.back().second.x = narrow(it.x - from_x + to_x);
      }
  erase_line(to_x, to_top, to_x + width, to_top + height);
  for (auto& [row, item] : moved) put(row, std::move(item));
}

void TextShadow::scrolled(int count, std::int64_t keep_from) {
  offset_ += count;
  // Passing over what lies above it holds while it only moves down; it moves up only when
  // the scrollback is emptied, and then what was told is worked in first.
  if (keep_from < keep_from_) work_in();
  keep_from_ = keep_from;
  push({keep_from, 0, 0, 0, 0, 0, Op::scrolled});
}

void TextShadow::apply(const Op& op) const {
  switch (op.kind) {
    case Op::glyph:
      glyph_now(op.top, op.x, op.width, op.height, static_cast<std::uint8_t>(op.code));
      break;
    case Op::cells:
      cells_now(op.top, op.x, op.width, op.height, std::string_view(text_).substr(op.code, op.length));
      break;
    case Op::glyphs: {
      auto x = static_cast<std::int16_t>(op.x);
      for (std::uint32_t i = 0; i < op.length; ++i) {
        const char* key = text_.data() + op.code + 3 * i;
        std::int16_t advance;
        std::memcpy(&advance, key + 1, 2);
        glyph_now(op.top, x, advance, op.height, static_cast<std::uint8_t>(key[0]));
        x = static_cast<std::int16_t>(x + advance);
      }
      break;
    }
    case Op::erase:
      erase_line(op.x, op.top, op.width, op.top + op.height);
      break;
    case Op::clear:
      erase_line(-32768, op.top, 32768, op.top + op.height);
      break;
    case Op::scrolled:
      rows_.erase(rows_.begin(), rows_.lower_bound(op.top));
      break;
  }
}

namespace {

// Where the list's last scroll stands (its size when there is none). Before it, what lies
// wholly above what is kept is passed over, the scrolls too: the last one drops every row
// they dropped, and what a row holds is only ever changed by what is told of that row.
template <typename Ops>
std::size_t last_scroll(const Ops& log) {
  for (std::size_t i = log.size(); i-- > 0;)
    if (log[i].kind == Ops::value_type::scrolled) return i;
  return log.size();
}

}  // namespace

void TextShadow::work_in() const {
  const std::size_t last = last_scroll(log_);
  for (std::size_t i = 0; i < log_.size(); ++i)
    if (i >= last || (log_[i].kind != Op::scrolled && log_[i].reach() > keep_from_)) apply(log_[i]);
  log_.clear();
  text_.clear();
}

void TextShadow::after_push() {
  // The list's room is taken once, whole, so that it never grows after (at most max_log).
  if (log_.capacity() < max_log) log_.reserve(max_log);
  // Kept only while it pays: when what is told of the rows kept, at the rate told per row
  // scrolled lately, would be more than the list may hold (much drawn on few rows, as at the
  // prompt), it is worked in at once, so that the list stays short.
  // Before any scroll (keep_from_ still INT64_MIN) nothing is kept back, and the extent is
  // not worked out: the subtraction would overflow.
  const std::int64_t scrolled = offset_ - pruned_offset_;
  std::int64_t extent = 0;
  const bool bounded = keep_from_ != INT64_MIN && !__builtin_sub_overflow(offset_, keep_from_, &extent);
  const double live = scrolled > 0 && bounded
                          ? static_cast<double>(log_.size()) * static_cast<double>(extent) / static_cast<double>(scrolled)
                          : static_cast<double>(max_log);
  pruned_offset_ = offset_;
  if (!defer_ || live > static_cast<double>(max_log / 2)) {
    work_in();
    prune_at_ = min_prune;
    return;
  }
  // What lies above what is kept by now goes from the list at once: its start, up to the
  // first thing that stays (told in order, nearly everything after that stays too, and what
  // does not is passed over when it is worked in).
  const std::size_t last = last_scroll(log_);
  std::size_t gone = 0;
  while (gone < last && (log_[gone].kind == Op::scrolled || log_[gone].reach() <= keep_from_)) ++gone;
  log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(gone));
  // The cells' text is made compact only now and then.
  if (text_.size() > 4 * min_prune * longest_character) {
    std::string text;
    for (Op& op : log_)
      if (op.kind == Op::cells || op.kind == Op::glyphs) {
        const auto at = static_cast<std::uint32_t>(text.size());
        text.append(text_, op.code, op.kind == Op::cells ? op.length : 3 * op.length);
        op.code = at;
      }
    text_.swap(text);
  }
  if (log_.size() > max_log / 2) {
    work_in();
    prune_at_ = min_prune;
    return;
  }
  prune_at_ = std::min(max_log, std::max({min_prune, 2 * log_.size(), static_cast<std::size_t>(2 * live)}));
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
  // A row's end: its keys without the spaces typed behind them.
  const auto end_row = [&] {
    while (!keys.empty() && keys.back() == ' ') keys.pop_back();
    if (keys.empty()) return;
    out += ztext::builtin_converter().to_unicode(keys);
    keys.clear();
  };
  bool first = true;
  std::int64_t row = 0;
  const ShadowItem* before = nullptr;
  for_selected(shadow, s, [&](std::int64_t top, const ShadowItem& it) {
    if (first || top != row) {
      end_row();
      if (!first) out += '\n';
      first = false;
      row = top;
      before = nullptr;
    }
    if (before) {
      // A gap with no space drawn in it (the prompt's own advance), in characters: of the
      // wider glyph beside it (a sign's stem is narrow), or a cell's width.
      const int gap = it.x - (before->x + before->width);
      const int unit = before->keys ? std::max<int>({before->width, it.keys ? it.width : 0, 1}) : 8;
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
  end_row();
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
  back = std::min(back, fb.rows_kept());
  for (int y = 0; y < height; ++y) rows[y] = y < back ? fb.kept_row(back - y) : fb.row(y - back);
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
