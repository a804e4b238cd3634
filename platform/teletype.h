#pragma once
// A BIOS-style teletype: turns a byte stream into character cells at a text cursor.
//
// CR goes to column 1, LF one row down (scrolling on the last row), BS one column left,
// TAB to the next multiple of 8 columns. BEL and escape sequences (CSI, OSC and the short
// ESC forms) are swallowed, because programs send them even to a dumb terminal. UTF-8 is
// decoded; a byte that is not part of valid UTF-8 is read as code page 437.
#include <cstddef>
#include <cstdint>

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
  // Moves everything up one text row; the new bottom row is blank.
  virtual void scroll_up() = 0;
};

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

 private:
  enum class State { ground, escape, escape_intermediate, csi, osc, osc_escape, utf8 };

  void byte(std::uint8_t b);
  void ground(std::uint8_t b);
  void printable(char32_t code);
  void line_feed();
  void flush_utf8_as_cp437();

  CellTarget& target_;
  int column_ = 0;
  int row_ = 0;
  State state_ = State::ground;
  int sequence_length_ = 0;  // bytes of the escape sequence so far, to bound runaway ones
  char32_t utf8_code_ = 0;
  int utf8_needed_ = 0;
  std::uint8_t utf8_bytes_[4] = {};
  int utf8_count_ = 0;
};

}  // namespace platform
