// The prompt and key loop, and the line advance that every command shares.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "glyph/joined.h"
#include "glyph/preedit.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "unicode/utf8_keys.h"
#include "glyph/globals.h"
#include "platform/bgi/screen.h"
#include "shell/complete.h"
#include "shell/history.h"
#include "shell/shell.h"

namespace {

constexpr int line_room = 200;    // txt
constexpr int prompt_room = 150;  // urprompt
constexpr int enter = 13, escape = 27, backspace = 8, tab = 9, extended = 0;
constexpr int scan_up = 72, scan_down = 80, scan_f3 = 61, scan_f7 = 65;  // after the 0
constexpr std::size_t listed_entries = 20;  // the newest lines of the history that F7 shows
constexpr int right_edge = 640;   // fixed, not the screen width the library reports
constexpr int typing_room = 30;   // typed characters a prompt always leaves room for

// The longest prompt that still leaves typing_room full advances before the right edge:
// 58 advances of 11 pixels fit in 640, so 28 characters.
int longest_prompt() { return right_edge / glyph::T(7.5) - typing_room; }

}  // namespace

// Unlike the PC, a prompt that would leave less than typing_room characters of the line
// shows the drive, "..." and the tail of the path, from a backslash where one falls in it,
// so that a deep directory can still be left.
void makeprompt(char* urprompt) {
  std::string cwd = dos::current_directory();
  if (cwd.empty()) cwd = "?:\\";
  // A directory named in UTF-8 Devanagari is shown as the keys that draw it (never more
  // bytes than the name), so its prompt looks like that of a folder named in keys.
  cwd = platform::display_keys(cwd);
  const std::size_t len = cwd.size();
  const std::size_t longest = static_cast<std::size_t>(longest_prompt());  // < prompt_room
  if (len + 2 <= longest) {
    std::memcpy(urprompt, cwd.c_str(), len + 1);
  } else {
    const std::size_t tail_room = longest - 3 - 3 - 2;  // "C:\", "...", "\>"
    const char* tail = cwd.c_str() + len - tail_room;
    if (const char* part = std::strchr(tail, '\\')) tail = part;
    std::memcpy(urprompt, cwd.c_str(), 3);
    std::memcpy(urprompt + 3, "...", 3);
    std::strcpy(urprompt + 6, tail);
  }
  std::strcat(urprompt, "\\>");
}

namespace {

// Draws urprompt at the cursor and moves x by the loop's own advance, one full advance a
// character, whatever drawchar moved.
void showprompt(std::int16_t* x, std::int16_t* y, const char* urprompt) {
  drawstr(*x, *y, reinterpret_cast<const unsigned char*>(urprompt));
  const std::size_t count = std::strlen(urprompt);
  if (glyph::joined()) {  // joined, a folder's Devanagari name is narrower than its keys
    *x = static_cast<std::int16_t>(
        *x + glyph::joined_width(reinterpret_cast<const std::uint8_t*>(urprompt), count));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) *x = static_cast<std::int16_t>(*x + glyph::T(7.5));
}

// Clears the band of the line (every row a glyph of it may use) and draws the prompt and
// the first n keys again, from the prompt's own start.
void redrawline(std::int16_t* x, std::int16_t* y, std::int16_t start, const char* urprompt,
                const char* txt, int n) {
  bgi::setcolor(0);
  const int band = static_cast<int>(12.0 * size) + 1;
  for (int k = 0; k < band; ++k) bgi::line(start, *y + k, right_edge - 1, *y + k);
  platform::screen().memory.shadow.erase(start, *y, right_edge, *y + band);
  bgi::setcolor(static_cast<int>(clr));
  *x = start;
  showprompt(x, y, urprompt);
  drawkeys(x, y, reinterpret_cast<const std::uint8_t*>(txt), static_cast<std::size_t>(n));
}

// The line being typed, as the editing keys change it: the prompt loop's own buffers.
struct Line {
  std::int16_t* x;
  std::int16_t* y;
  std::int16_t* start;
  char* urprompt;
  char* txt;
  int* n;

  // Unlike the PC, a full line (x at the right edge, or only the terminator's place left
  // in txt) waits for Enter and is never submitted by itself.
  bool room() const { return *x < right_edge && *n < line_room - 1; }

  void redraw(int keep) {
    *n = keep;
    redrawline(x, y, *start, urprompt, txt, *n);
  }

  // Types `keys` behind the line as if they came from the keyboard; where the line fills,
  // the rest is refused with the bell.
  void type(std::string_view keys) {
    for (const char k : keys) {
      if (!room()) {
        dos::printf("\a");
        return;
      }
      txt[(*n)++] = k;
      drawtyped(x, y, reinterpret_cast<const std::uint8_t*>(txt), static_cast<std::size_t>(*n));
    }
  }

  // The line becomes `keys`, drawn as typed.
  void set(std::string_view keys) {
    redraw(0);
    type(keys);
  }

  // Keys from `at` on become `keys`: only what is new is drawn when the start stays.
  void replace(std::size_t at, std::string_view keys) {
    const std::string_view old(txt + at, static_cast<std::size_t>(*n) - at);
    if (keys.substr(0, old.size()) == old) {
      type(keys.substr(old.size()));
      return;
    }
    redraw(static_cast<int>(at));
    type(keys);
  }

  // Shows `items` below the line, in columns (or one a line), then the prompt and the line
  // again below them, as a shell lists what Tab or the history offers.
  void list(const std::vector<std::string>& items, bool columns) {
    int widest = 0;
    for (const std::string& item : items) widest = std::max(widest, keys_width(item));
    const int column = widest + 2 * glyph::T(7.5);
    nextline(x, y);
    for (const std::string& item : items) {
      if (*x > 0 && (!columns || *x + widest > right_edge)) nextline(x, y);
      drawstr(*x, *y, reinterpret_cast<const unsigned char*>(item.c_str()));
      *x = static_cast<std::int16_t>(*x + column);
    }
    nextline(x, y);
    *start = *x;
    makeprompt(urprompt);
    showprompt(x, y, urprompt);
    drawkeys(x, y, reinterpret_cast<const std::uint8_t*>(txt), static_cast<std::size_t>(*n));
  }

  static int keys_width(std::string_view keys) {
    if (glyph::joined())
      return glyph::joined_width(reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size());
    int w = 0;
    for (const char k : keys) w += glyph::advance(static_cast<std::uint8_t>(k));
    return w;
  }
};

// Runs the submitted line between its two line advances. Console output of the command
// starts on the first text row below the line it was typed on, wherever the first advance
// has scrolled that line to.
void submit(std::int16_t* x, std::int16_t* y, char* txt) {
  const int typed_bottom = *y + glyph::T(12.0) + 1;
  const long scrolled = dos::console_scrolled();
  nextline(x, y);
  dos::place_output(typed_bottom - static_cast<int>(dos::console_scrolled() - scrolled));
  execommand(x, y, txt);
  nextline(x, y);
}

}  // namespace

void promptloop(std::int16_t* x, std::int16_t* y) {
  char txt[line_room];
  char urprompt[prompt_room];
  int n = 0;
  txt[0] = 0;
  shell::History history(shell::history_file());
  std::size_t recalled = history.entries().size();  // the entry shown; size(): the line typed
  std::string typed;        // the line being typed, while Up and Down show others
  bool tab_before = false;  // the key before was a Tab that could not complete alone

  std::int16_t start = *x;  // where the prompt begins
  makeprompt(urprompt);
  showprompt(x, y, urprompt);
  Line line{x, y, &start, urprompt, txt, &n};
  glyph::typing_at(*x, *y);
  int i = dos::getch();
  while (i != escape) {
    const bool second_tab = tab_before;
    tab_before = false;
    if (i == extended) {
      // Only the keys of the history mean something; any other extended key is read whole
      // and does nothing, so it cannot cut the line.
      const int scan = dos::getch();
      const std::vector<std::string>& entries = history.entries();
      if (scan == scan_up && recalled > 0) {
        if (recalled == entries.size()) typed.assign(txt, static_cast<std::size_t>(n));
        line.set(entries[--recalled]);
      } else if (scan == scan_down && recalled < entries.size()) {
        ++recalled;
        line.set(recalled == entries.size() ? typed : entries[recalled]);
      } else if (scan == scan_f3 && !entries.empty()) {
        // The rest of the last line, from as far as this one goes, as DOS's F3 gives it.
        const std::string& last = entries.back();
        if (static_cast<std::size_t>(n) < last.size()) line.type(std::string_view(last).substr(static_cast<std::size_t>(n)));
      } else if (scan == scan_f7 && !entries.empty()) {
        std::vector<std::string> shown;
        const std::size_t from = entries.size() > listed_entries ? entries.size() - listed_entries : 0;
        for (std::size_t k = from; k < entries.size(); ++k)
          shown.push_back(std::to_string(k + 1) + ": " + entries[k]);
        line.list(shown, false);
      }
    } else if (i == tab) {
      const shell::Completion c = shell::complete(std::string_view(txt, static_cast<std::size_t>(n)));
      const std::string_view word(txt + c.word, static_cast<std::size_t>(n) - c.word);
      if (c.matches.empty()) {
        dos::printf("\a");
      } else if (c.text != word) {
        line.replace(c.word, c.text);
      } else if (second_tab) {
        line.list(c.matches, true);
      } else {
        dos::printf("\a");
        tab_before = true;
      }
    } else if (i == backspace) {
      if (n > 0) line.redraw(--n);
    } else if (!line.room() && i != enter) {
      dos::printf("\a");  // refused, stored nowhere
    } else {
      txt[n] = static_cast<char>(i);
      ++n;
      drawtyped(x, y, reinterpret_cast<const std::uint8_t*>(txt), static_cast<std::size_t>(n));
      if (i == enter) {
        txt[n - 1] = 0;
        n = 0;
        history.add(txt);
        recalled = history.entries().size();
        typed.clear();
        submit(x, y, txt);
        start = *x;
        makeprompt(urprompt);
        showprompt(x, y, urprompt);
      }
    }
    glyph::typing_at(*x, *y);
    i = dos::getch();
  }
}

void nextline(std::int16_t* x, std::int16_t* y) {
  *x = 0;
  *y = static_cast<std::int16_t>(*y + glyph::T(15.0));
  if (*y > bgi::getmaxy() - 20) {
    *y = static_cast<std::int16_t>(*y - glyph::T(24.0));
    // The console scrolls the picture: its line feeds on the last text row move everything.
    dos::gotoxy(78, 25);
    dos::printf("\n\n\n\n\n\n\n\n");
  }
}
