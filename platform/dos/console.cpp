#include "platform/dos/console.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/backend/backend.h"
#include "platform/bgi/screen.h"
#include "platform/backend/stop.h"
#include "platform/backend/typing.h"

namespace dos {

void clrscr() {
  platform::Screen& s = platform::screen();
  if (s.graphics) return;  // the shell clears only the text screen
  s.text.clear();
  s.text_tty.reset();
  ++s.changes;
}

void gotoxy(int column, int row) {
  if (column < 1 || column > platform::text_columns || row < 1 || row > platform::text_rows)
    return;
  platform::Screen& s = platform::screen();
  (s.graphics ? s.graphics_tty : s.text_tty).set_cursor(column - 1, row - 1);
}

namespace {

// Each LF goes to the teletype as CR LF, a few hundred bytes to a write (the shell's line
// advance is eight LFs).
void write_lines(platform::Teletype& tty, const char* data, std::size_t size) {
  char out[512];
  std::size_t n = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (n + 2 > sizeof out) {
      tty.write(out, n);
      n = 0;
    }
    if (data[i] == '\n') out[n++] = '\r';
    out[n++] = data[i];
  }
  tty.write(out, n);
}

// `lines`: the C library's text-mode stdout, which turns each LF into CR LF on its way to
// the screen; otherwise the bytes as they come.
void write(const char* data, std::size_t size, bool lines) {
  platform::Screen& s = platform::screen();
  if (s.graphics) {
    const std::uint64_t bells = s.graphics_tty.bells();
    if (lines) write_lines(s.graphics_tty, data, size);
    else s.graphics_tty.write(data, size);
    if (s.graphics_tty.bells() != bells) platform::backend().bell();
  } else {
    write_lines(s.text_tty, data, size);
    platform::backend().text_output(data, size);
  }
  ++s.changes;
  platform::backend().tick();
}

int cell_height() { return platform::geometry(platform::screen().adapter).cell_height; }

}  // namespace

void console_write(const char* data, std::size_t size) { write(data, size, false); }

long console_scrolled() {
  const platform::Screen& s = platform::screen();
  if (!s.graphics) return 0;
  return static_cast<long>(s.graphics_tty.scrolls()) * cell_height();
}

void place_output(int y) {
  platform::Screen& s = platform::screen();
  if (!s.graphics) return;
  const int cell = cell_height(), last = platform::geometry(s.adapter).text_rows - 1;
  int row = y <= 0 ? 0 : (y + cell - 1) / cell;
  if (row > last) {
    for (; row > last; --row) {
      s.graphics_tty.set_cursor(0, last);
      s.graphics_tty.write("\n", 1);
    }
    ++s.changes;
  }
  s.graphics_tty.set_cursor(0, row);
}

void watch_output() {
  platform::Screen& s = platform::screen();
  if (s.graphics) s.graphics_tty.watch_rows();
}

int output_bottom() {
  const platform::Screen& s = platform::screen();
  const int row = s.graphics_tty.lowest_used_row();
  if (!s.graphics || row == platform::Teletype::no_row) return -1;
  return (row + 1) * cell_height();
}

void note_output_row(int row) {
  platform::Screen& s = platform::screen();
  if (s.graphics) s.graphics_tty.note_used_row(row);
}

int printf(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == 's') {
      const char* s = va_arg(args, const char*);
      out += s ? s : "(null)";
    } else if (*p == '%') {
      out += '%';
    } else if (*p == '\0') {
      break;
    } else {
      out += '%';  // no other conversion is supported; shown as written
      out += *p;
    }
  }
  va_end(args);
  write(out.data(), out.size(), true);
  return static_cast<int>(out.size());
}

int getch() {
  // A break that no display took belongs to nothing.
  platform::clear_break();
  // Stopping: Escape, again and again, whatever is typed.
  if (platform::stop_requested()) {
    platform::clear_typing_point();
    return 27;
  }
  const int key = platform::backend().wait_key();
  platform::clear_typing_point();  // set for one key wait only
  return platform::stop_requested() ? 27 : key;
}

std::size_t pasted_behind() {
  return platform::stop_requested() ? 0 : platform::backend().pasted_behind();
}

}  // namespace dos
