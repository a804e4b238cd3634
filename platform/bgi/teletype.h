#pragma once
// A BIOS-style teletype: turns a byte stream into character cells at a text cursor.
//
// CR goes to column 1, LF one row down (scrolling on the last row), BS one column left,
// TAB to the next multiple of 8 columns. BEL draws nothing and is counted, for the bell;
// escape sequences (CSI, OSC and the short ESC forms) are swallowed, because programs send
// them even to a dumb terminal. UTF-8 is decoded; a byte that is not part of valid UTF-8 is
// read as code page 437.
//
// Devanagari is drawn as Hindi: a run of it (a word, letters and signs) goes to the target
// as one piece, in as many whole cells as it takes, and is drawn again as each code point
// comes, so the letters of a word join and a vowel sign lands on its letter however the
// output was cut into writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "unicode/utf8.h"

namespace platform {

// Where the cells go: the text-mode grid or the graphics screen.
class CellTarget {
 public:
  virtual ~CellTarget() = default;
  virtual int columns() const = 0;
  virtual int rows() const = 0;
  // Shows `code` in the cell at 0-based column and row.
  virtual void put(int column, int row, char32_t code) = 0;
  // Shows `count` printable ASCII bytes in the cells from `column` rightwards on `row`, as
  // `count` calls of put would; the teletype keeps the run inside the row.
  virtual void put_ascii(int column, int row, const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      put(column + static_cast<int>(i), row, static_cast<unsigned char>(text[i]));
  }
  // Shows a run of Devanagari from `column` on `row`, over the `clear` cells it took before,
  // and gives the number of whole cells it takes now. Without a way to draw
  // Hindi, each code point is a "?" of its own.
  virtual int put_devanagari(int column, int row, int clear, std::u32string_view cluster) {
    (void)clear;
    for (std::size_t i = 0; i < cluster.size(); ++i)
      put(column + static_cast<int>(i), row, U'?');
    return static_cast<int>(cluster.size());
  }
  // Moves everything up one text row; the new bottom row is blank.
  virtual void scroll_up() = 0;
};

// Devanagari letters and signs (U+0900..U+097F); a sign belongs to the letter before.
bool is_devanagari(char32_t c);
bool is_devanagari_sign(char32_t c);

class Teletype {
 public:
  explicit Teletype(CellTarget& target) : target_(target) {}

  void write(const char* data, std::size_t size);
  // 0-based; the caller keeps it inside the window.
  void set_cursor(int column, int row);
  int column() const { return column_; }
  int row() const { return row_; }
  // Cursor home and any half-read sequence forgotten, as after a mode set.
  void reset();

  // BELs met and scrolls made so far, in all.
  std::uint64_t bells() const { return bells_; }
  std::uint64_t scrolls() const { return scrolls_; }
  // From now on the lowest row that output uses is noted: a row on which a cell is drawn or
  // from which a line feed leaves. Rows count where they are now, so a scroll moves it up.
  void watch_rows();
  // That row, or no_row when nothing has used one since watch_rows.
  static constexpr int no_row = -1000000;
  int lowest_used_row() const { return lowest_used_; }
  // Output drawn round the teletype (a command's own terminal) used rows down to `row`.
  void note_used_row(int row) { use_row(row); }

 private:
  enum class State { ground, escape, escape_intermediate, csi, osc, osc_escape, utf8 };

  void byte(std::uint8_t b);
  void ground(std::uint8_t b);
  void printable(char32_t code);
  void line_feed();
  void flush_utf8_as_cp437();
  void devanagari(char32_t code);
  void use_row(int row);

  CellTarget& target_;
  int column_ = 0;
  int row_ = 0;
  std::uint64_t bells_ = 0;
  std::uint64_t scrolls_ = 0;
  int lowest_used_ = no_row;
  State state_ = State::ground;
  int sequence_length_ = 0;  // bytes of the escape sequence so far, to bound runaway ones
  unicode::Utf8Decoder decoder_;  // the character being read (State::utf8)
  // The run of Devanagari that the cursor stands right behind, if any.
  std::u32string cluster_;
  int cluster_column_ = 0, cluster_row_ = 0, cluster_cells_ = 0;
};

}  // namespace platform
