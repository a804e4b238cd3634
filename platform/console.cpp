#include "platform/console.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/screen.h"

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

void console_write(const char* data, std::size_t size) {
  platform::Screen& s = platform::screen();
  if (s.graphics) {
    s.graphics_tty.write(data, size);
  } else {
    // The C library's text-mode stdout turns each LF into CR LF on its way to the screen.
    std::size_t from = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] != '\n') continue;
      s.text_tty.write(data + from, i - from);
      s.text_tty.write("\r", 1);
      from = i;
    }
    s.text_tty.write(data + from, size - from);
    platform::backend().text_output(data, size);
  }
  ++s.changes;
  platform::backend().tick();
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
  console_write(out.data(), out.size());
  return static_cast<int>(out.size());
}

int getch() { return platform::backend().wait_key(); }

}  // namespace dos
