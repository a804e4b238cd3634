#pragma once
// The line being typed at the prompt, as an editor: keys go in where the cursor stands, the
// line goes on over as many screen rows as it needs, and after a change it is drawn again
// from the row where the change shows. Where each key stands is the glyph renderer's word
// (glyph/line_layout.h); this keeps the rows, the prompt and the cursor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/line_layout.h"

namespace shell {

class LineEditor {
 public:
  // The most keys a line holds; what would take it past them is refused whole.
  static constexpr std::size_t max_keys = 1000;

  // The cursor (x, y) is the loop's: the editor keeps it at the end of the line's last row
  // holding a key, where the command's output will follow.
  LineEditor(std::int16_t* x, std::int16_t* y) : x_(x), y_(y) {}

  // A fresh prompt at the cursor, with `keys` already on the line, the cursor at `at`.
  void begin(std::string_view keys = {}, std::size_t at = 0);
  // The line drawn again with `prompt` in place of the directory's (empty: the directory's
  // again), holding `keys` with the cursor at `at`: a search shows what it looks for so.
  void retitle(const std::string& prompt, std::string_view keys, std::size_t at);

  const std::string& keys() const { return keys_; }
  std::size_t cursor() const { return cursor_; }

  // Keys [from, to) become `keys`, the cursor behind them: all of them, or (with the bell)
  // none when the line cannot take them all.
  bool replace(std::size_t from, std::size_t to, std::string_view keys);
  bool insert(std::string_view keys) { return replace(cursor_, cursor_, keys); }
  void erase(std::size_t from, std::size_t to) { replace(from, to, {}); }
  // The line becomes `keys`, the cursor at its end; refused whole as insert is.
  bool set(std::string_view keys);
  void move(std::size_t to) { cursor_ = to > keys_.size() ? keys_.size() : to; }

  // Shows `items` below the line, in columns (or one a line), then the prompt and the line
  // again below them, as a shell lists what Tab or the history offers.
  void list(const std::vector<std::string>& items, bool columns);

  // Where the cursor stands, told to the backend for the coming key wait: it shows the
  // cursor there, and an input method's pending syllable.
  void show_cursor() const;
  // Where the cursor stands on the screen (x, pixel row).
  std::int16_t cursor_x() const;
  std::int16_t cursor_y() const;

 private:
  void draw_fresh(const std::string& prompt, std::string_view keys, std::size_t at);
  void update(std::size_t changed);
  void add_row();
  void erase_row(std::size_t row);
  void draw_rows(std::size_t from_row);
  void finish();

  std::int16_t* x_;
  std::int16_t* y_;
  std::string prompt_;
  std::string keys_;
  std::size_t cursor_ = 0;
  std::int16_t start_ = 0;       // where the prompt begins
  int prompt_end_ = 0;           // where the first key goes
  std::vector<std::int16_t> row_y_;  // the pixel row of each screen row the line has
  std::vector<glyph::KeySpot> spots_;
};

}  // namespace shell
