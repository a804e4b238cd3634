#include "shell/line_editor.h"

#include <algorithm>
#include <cstring>

#include "glyph/glyph.h"
#include "glyph/joined.h"
#include "glyph/preedit.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/screen.h"
#include "platform/dos/console.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr int right_edge = 640;  // fixed, not the screen width the library reports
constexpr int prompt_room = 150;

// Every pixel row a glyph of a screen row may use, from its top.
int band() { return static_cast<int>(12.0 * size) + 1; }

}  // namespace

void LineEditor::begin(std::string_view keys, std::size_t at) {
  start_ = *x_;
  row_y_.assign(1, *y_);
  draw_fresh({}, keys, at);
}

void LineEditor::retitle(const std::string& prompt, std::string_view keys, std::size_t at) {
  for (std::size_t r = row_y_.size(); r-- > 0;) erase_row(r);
  row_y_.resize(1);
  draw_fresh(prompt, keys, at);
}

// Draws the prompt and the line on row 0 and as many rows below as it takes.
void LineEditor::draw_fresh(const std::string& prompt, std::string_view keys, std::size_t at) {
  if (prompt.empty()) {
    char urprompt[prompt_room];
    makeprompt(urprompt);
    prompt_ = urprompt;
  } else {
    prompt_ = prompt;
  }
  keys_ = std::string(keys);
  cursor_ = std::min(at, keys_.size());
  drawstr(start_, row_y_[0], reinterpret_cast<const unsigned char*>(prompt_.c_str()));
  // The loop's own advance, one full advance a character, whatever drawchar moved; joined,
  // the prompt's width as drawn (a folder's Devanagari name is narrower than its keys).
  prompt_end_ = start_ + (glyph::joined() ? glyph::joined_width(reinterpret_cast<const std::uint8_t*>(
                                                                    prompt_.data()),
                                                                prompt_.size())
                                          : static_cast<int>(prompt_.size()) * glyph::T(7.5));
  spots_ = glyph::lay_out(prompt_end_, keys_, right_edge);
  while (row_y_.size() <= static_cast<std::size_t>(spots_.back().row)) add_row();
  glyph::draw_keys(keys_, spots_, 0, keys_.size(), row_y_);
  finish();
}

bool LineEditor::replace(std::size_t from, std::size_t to, std::string_view keys) {
  to = std::min(to, keys_.size());
  from = std::min(from, to);
  if (keys.size() > max_keys - (keys_.size() - (to - from))) {
    dos::printf("\a");
    return false;
  }
  if (keys.empty() && from == to) return true;
  keys_.replace(from, to - from, keys);
  cursor_ = from + keys.size();
  update(from);
  return true;
}

bool LineEditor::set(std::string_view keys) {
  if (keys.size() > max_keys) {
    dos::printf("\a");
    return false;
  }
  const std::size_t same = static_cast<std::size_t>(
      std::mismatch(keys.begin(), keys.end(), keys_.begin(), keys_.end()).first - keys.begin());
  keys_ = std::string(keys);
  cursor_ = keys_.size();
  update(same);
  return true;
}

// Lays the line out again after a change of the keys from `changed` on, and draws again
// every row from the first whose drawing the change can alter. Keys typed at the end are
// drawn over the line as it stands, as the PC drew them.
void LineEditor::update(std::size_t changed) {
  const std::vector<glyph::KeySpot> before = std::move(spots_);
  spots_ = glyph::lay_out(prompt_end_, keys_, right_edge);
  const std::size_t rows_before = row_y_.size();
  while (row_y_.size() <= static_cast<std::size_t>(spots_.back().row)) add_row();
  const bool kept = changed <= before.size() &&
                    std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(changed, before.size() - 1)),
                               spots_.begin());
  if (changed + 1 == before.size() && kept && glyph::appends_in_place(keys_, changed)) {
    glyph::draw_keys(keys_, spots_, changed, keys_.size(), row_y_);
    finish();
    return;
  }
  const std::size_t first = glyph::drawn_from(keys_, changed);
  std::size_t row = static_cast<std::size_t>(spots_[first].row);
  if (first < before.size()) row = std::min(row, static_cast<std::size_t>(before[first].row));
  // Rows the line no longer reaches are blanked and given up.
  const std::size_t rows_now = static_cast<std::size_t>(spots_.back().row) + 1;
  for (std::size_t r = std::max(rows_now, row); r < std::max(rows_before, row_y_.size()); ++r)
    erase_row(r);
  row_y_.resize(rows_now);
  draw_rows(row);
  finish();
}

// The line goes on onto the next screen row: a line advance, which may scroll the picture
// (and the rows the line has) up through the console.
void LineEditor::add_row() {
  std::int16_t x = 0, y = row_y_.back();
  const long scrolled = dos::console_scrolled();
  nextline(&x, &y);
  const long moved = dos::console_scrolled() - scrolled;
  for (std::int16_t& r : row_y_) r = static_cast<std::int16_t>(r - moved);
  row_y_.push_back(y);
}

void LineEditor::erase_row(std::size_t row) {
  if (row >= row_y_.size()) return;
  const int left = row == 0 ? start_ : 0, top = row_y_[row];
  bgi::setcolor(0);
  for (int k = 0; k < band(); ++k) bgi::line(left, top + k, right_edge - 1, top + k);
  platform::screen().memory.shadow.erase(left, top, right_edge, top + band());
  bgi::setcolor(static_cast<int>(clr));
}

// Blanks the rows from `from_row` on and draws them again from the keys (the prompt too on
// the first row).
void LineEditor::draw_rows(std::size_t from_row) {
  for (std::size_t r = from_row; r < row_y_.size(); ++r) erase_row(r);
  if (from_row == 0)
    drawstr(start_, row_y_[0], reinterpret_cast<const unsigned char*>(prompt_.c_str()));
  std::size_t first = 0;
  while (first < keys_.size() && static_cast<std::size_t>(spots_[first].row) < from_row) ++first;
  glyph::draw_keys(keys_, spots_, first, keys_.size(), row_y_);
}

// The loop's cursor goes behind the last key, on the last row that holds one.
void LineEditor::finish() {
  const glyph::KeySpot end = spots_.back();
  if (!keys_.empty() && end.x == 0 && end.row > spots_[keys_.size() - 1].row) {
    const glyph::KeySpot last = spots_[keys_.size() - 1];
    *x_ = static_cast<std::int16_t>(right_edge);
    *y_ = row_y_[static_cast<std::size_t>(last.row)];
    return;
  }
  *x_ = static_cast<std::int16_t>(end.x);
  *y_ = row_y_[static_cast<std::size_t>(end.row)];
}

void LineEditor::list(const std::vector<std::string>& items, bool columns) {
  int widest = 0;
  for (const std::string& item : items) {
    int w = 0;
    if (glyph::joined())
      w = glyph::joined_width(reinterpret_cast<const std::uint8_t*>(item.data()), item.size());
    else
      for (const char k : item) w += glyph::advance(static_cast<std::uint8_t>(k));
    widest = std::max(widest, w);
  }
  const int column = widest + 2 * glyph::T(7.5);
  *y_ = row_y_.back();
  nextline(x_, y_);
  for (const std::string& item : items) {
    if (*x_ > 0 && (!columns || *x_ + widest > right_edge)) nextline(x_, y_);
    drawstr(*x_, *y_, reinterpret_cast<const unsigned char*>(item.c_str()));
    *x_ = static_cast<std::int16_t>(*x_ + column);
  }
  nextline(x_, y_);
  const std::string keys = keys_;
  begin(keys, cursor_);
}

std::int16_t LineEditor::cursor_x() const { return static_cast<std::int16_t>(spots_[cursor_].x); }
std::int16_t LineEditor::cursor_y() const {
  return row_y_[static_cast<std::size_t>(spots_[cursor_].row)];
}

void LineEditor::show_cursor() const { glyph::typing_at(cursor_x(), cursor_y()); }

}  // namespace shell
