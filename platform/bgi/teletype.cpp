#include "platform/bgi/teletype.h"

#include <algorithm>

#include "platform/bgi/cp437.h"

namespace platform {

namespace {
// An escape sequence longer than this is garbage, not a sequence: drop back to text.
constexpr int max_sequence = 4096;
// A run of Devanagari longer than this is drawn on as a new run, so redrawing stays cheap.
constexpr std::size_t longest_run = 64;
}  // namespace

bool is_devanagari(char32_t c) { return c >= 0x0900 && c <= 0x097F; }

bool is_devanagari_sign(char32_t c) {
  return (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F && c != 0x093D) ||
         (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963;
}

void Teletype::write(const char* data, std::size_t size) {
  const int columns = target_.columns();
  std::size_t i = 0;
  while (i < size) {
    // Runs of printable ASCII, nearly all of what commands print, go to the target a row's
    // piece at a time; everything else goes through the state machine byte by byte.
    if (state_ == State::ground && column_ >= 0 && column_ < columns) {
      std::size_t end = i;
      while (end < size && data[end] >= 0x20 && data[end] < 0x7F) ++end;
      if (end > i) cluster_.clear();
      while (i < end) {
        const std::size_t n = std::min(end - i, static_cast<std::size_t>(columns - column_));
        target_.put_ascii(column_, row_, data + i, n);
        use_row(row_);
        i += n;
        column_ += static_cast<int>(n);
        if (column_ >= columns) {
          column_ = 0;
          line_feed();
        }
      }
      if (i == size) break;
    }
    byte(static_cast<std::uint8_t>(data[i++]));
  }
}

void Teletype::set_cursor(int column, int row) {
  cluster_.clear();
  column_ = column;
  row_ = row;
}

void Teletype::watch_rows() { lowest_used_ = no_row; }

void Teletype::use_row(int row) {
  if (row > lowest_used_) lowest_used_ = row;
}

void Teletype::reset() {
  cluster_.clear();
  column_ = 0;
  row_ = 0;
  state_ = State::ground;
  decoder_.reset();
}

void Teletype::byte(std::uint8_t b) {
  switch (state_) {
    case State::ground:
      ground(b);
      return;
    case State::escape:
      if (b == '[') {
        state_ = State::csi;
      } else if (b == ']') {
        state_ = State::osc;
      } else if (b >= 0x20 && b <= 0x2F) {
        state_ = State::escape_intermediate;  // ESC ( B and the like: one more byte
      } else {
        state_ = State::ground;
      }
      sequence_length_ = 0;
      return;
    case State::escape_intermediate:
      state_ = State::ground;
      return;
    case State::csi:
      if ((b >= 0x40 && b <= 0x7E) || ++sequence_length_ > max_sequence) state_ = State::ground;
      else if (b == 0x1B) state_ = State::escape;
      return;
    case State::osc:
      if (b == 0x07 || ++sequence_length_ > max_sequence) state_ = State::ground;
      else if (b == 0x1B) state_ = State::osc_escape;
      return;
    case State::osc_escape:
      // ESC \ ends the string; any other ESC starts a new sequence.
      if (b == '\\') {
        state_ = State::ground;
      } else {
        state_ = State::escape;
        byte(b);
      }
      return;
    case State::utf8:
      switch (decoder_.put(b)) {
        case unicode::Utf8Decoder::Step::partial:
          return;
        case unicode::Utf8Decoder::Step::character:
          state_ = State::ground;
          printable(decoder_.code());
          return;
        case unicode::Utf8Decoder::Step::broken:
        case unicode::Utf8Decoder::Step::stray:
          flush_utf8_as_cp437();
          state_ = State::ground;
          ground(b);
          return;
      }
      return;
  }
}

void Teletype::ground(std::uint8_t b) {
  if (b < 0x20 || b == 0x7F) cluster_.clear();  // the cursor moves: no sign can join
  switch (b) {
    case 0x07:
      ++bells_;
      return;
    case 0x08:
      if (column_ > 0) --column_;
      return;
    case 0x09:
      column_ = (column_ / 8 + 1) * 8;
      if (column_ >= target_.columns()) {
        column_ = 0;
        line_feed();
      }
      return;
    case 0x0A:
      line_feed();
      return;
    case 0x0D:
      column_ = 0;
      return;
    case 0x1B:
      state_ = State::escape;
      return;
    default:
      break;
  }
  if (b < 0x80) {
    printable(cp437_to_unicode[b]);
  } else if (decoder_.put(b) == unicode::Utf8Decoder::Step::partial) {
    state_ = State::utf8;
  } else {
    printable(cp437_to_unicode[b]);
  }
}

void Teletype::flush_utf8_as_cp437() {
  // A character broken off: each of its bytes is shown as the PC's code page shows it.
  for (int i = 0; i < decoder_.held_size(); ++i) printable(cp437_to_unicode[decoder_.held()[i]]);
  decoder_.reset();
}

void Teletype::devanagari(char32_t code) {
  // A sign always joins the run it follows; a letter joins while the run is not too long.
  const bool behind_run = !cluster_.empty() && row_ == cluster_row_ &&
                          column_ == cluster_column_ + cluster_cells_;
  const bool joins = behind_run && (is_devanagari_sign(code) || cluster_.size() < longest_run);
  if (joins) {
    cluster_ += code;
  } else {
    cluster_.assign(1, code);
    cluster_column_ = column_;
    cluster_row_ = row_;
    cluster_cells_ = 0;
  }
  cluster_cells_ = target_.put_devanagari(cluster_column_, cluster_row_, cluster_cells_, cluster_);
  use_row(cluster_row_);
  column_ = cluster_column_ + cluster_cells_;
  if (column_ >= target_.columns()) {
    cluster_.clear();
    column_ = 0;
    line_feed();
  }
}

void Teletype::printable(char32_t code) {
  if (is_devanagari(code)) {
    devanagari(code);
    return;
  }
  cluster_.clear();
  target_.put(column_, row_, code);
  use_row(row_);
  if (++column_ >= target_.columns()) {
    column_ = 0;
    line_feed();
  }
}

void Teletype::line_feed() {
  use_row(row_);
  if (row_ >= target_.rows() - 1) {
    row_ = target_.rows() - 1;
    target_.scroll_up();
    ++scrolls_;
    if (lowest_used_ != no_row) --lowest_used_;
  } else {
    ++row_;
  }
}

}  // namespace platform
