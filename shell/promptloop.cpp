// The prompt and key loop, and the line advance that every command shares.
#include <algorithm>
#include <optional>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "glyph/preedit.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "unicode/utf8_keys.h"
#include "glyph/globals.h"
#include "platform/bgi/screen.h"
#include "shell/complete.h"
#include "shell/history.h"
#include "shell/line_editor.h"
#include "shell/shell.h"

namespace {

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

constexpr int ctrl_a = 1, ctrl_e = 5, ctrl_g = 7, ctrl_k = 11, ctrl_r = 18, ctrl_u = 21,
              ctrl_w = 23, del = 127;
// After the 0 of an extended key.
constexpr int scan_home = 71, scan_left = 75, scan_right = 77, scan_end = 79, scan_delete = 83,
              scan_ctrl_left = 115, scan_ctrl_right = 116;

void bell() { dos::printf("\a"); }

bool space(char k) { return k == ' '; }

// Where Ctrl+Left goes from `at`: back over spaces, then to the start of the word.
std::size_t word_start(std::string_view keys, std::size_t at) {
  while (at > 0 && space(keys[at - 1])) --at;
  while (at > 0 && !space(keys[at - 1])) --at;
  return at;
}

// Where Ctrl+Right goes from `at`: on over spaces, then to the end of the word.
std::size_t word_end(std::string_view keys, std::size_t at) {
  while (at < keys.size() && space(keys[at])) ++at;
  while (at < keys.size() && !space(keys[at])) ++at;
  return at;
}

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

// Ctrl+R: the history searched from its newest line back for what is typed, as bash does.
// While it searches, the prompt shows what it looks for and the line the line found.
struct Search {
  bool on = false;
  std::string query;
  std::size_t found = 0;  // the entry shown; entries.size(): none yet
  std::string kept;       // the line as it was, for Escape and Ctrl+G
  std::size_t kept_at = 0;

  std::string prompt() const { return "?" + query + "\\>"; }

  // The newest entry at or before `from` that holds the query.
  static std::optional<std::size_t> find(const std::vector<std::string>& entries,
                                         std::string_view query, std::size_t from) {
    for (std::size_t k = std::min(from + 1, entries.size()); k-- > 0;)
      if (entries[k].find(query) != std::string::npos) return k;
    return std::nullopt;
  }
};

}  // namespace

void promptloop(std::int16_t* x, std::int16_t* y) {
  char txt[cmd::line_room];
  shell::History history(shell::history_file());
  std::size_t recalled = history.entries().size();  // the entry shown; size(): the line typed
  std::string typed;        // the line being typed, while Up and Down show others
  bool tab_before = false;  // the key before was a Tab that could not complete alone
  Search search;

  shell::LineEditor line(x, y);
  line.begin();
  auto show = [&](const std::string& keys) { line.set(keys); };
  auto leave_search = [&](bool keep_found) {
    search.on = false;
    if (keep_found) {
      const std::string found = line.keys();
      line.retitle({}, found, line.cursor());
    } else {
      line.retitle({}, search.kept, search.kept_at);
    }
  };
  auto run = [&] {
    const std::string& keys = line.keys();
    std::memcpy(txt, keys.data(), keys.size());
    txt[keys.size()] = 0;
    history.add(txt);
    recalled = history.entries().size();
    typed.clear();
    submit(x, y, txt);
    line.begin();
  };
  // A paste: its lines each typed whole and run, as they were typed; a line that does not
  // fit is refused with the bell, and nothing of the paste after it is run.
  auto paste = [&](std::string_view keys) {
    std::size_t from = 0;
    while (from <= keys.size()) {
      const std::size_t end = std::min(keys.find(static_cast<char>(enter), from), keys.size());
      std::string part;
      for (char k : keys.substr(from, end - from)) {
        const auto c = static_cast<unsigned char>(k);
        if (c == tab) k = ' ';  // a tab between words parts them as a space does
        else if (c < ' ' || c == del) continue;  // nothing of the line's own keys
        part += k;
      }
      if (!line.insert(part)) return;
      if (end == keys.size()) return;
      run();
      from = end + 1;
    }
  };

  line.show_cursor();
  int i = dos::getch();
  while (i != escape || search.on) {
    const bool second_tab = tab_before;
    tab_before = false;
    const std::vector<std::string>& entries = history.entries();
    if (const std::size_t behind = dos::pasted_behind(); behind > 0 && i != extended) {
      std::string keys(1, static_cast<char>(i));
      for (std::size_t k = 0; k < behind; ++k) keys += static_cast<char>(dos::getch());
      if (search.on) leave_search(true);
      paste(keys);
      line.show_cursor();
      i = dos::getch();
      continue;
    }
    if (search.on) {
      const auto c = static_cast<unsigned char>(i);
      if (i == escape || i == ctrl_g) {
        leave_search(false);
      } else if (i == ctrl_r || i == backspace || (c >= ' ' && c != del)) {
        // Ctrl+R looks further back for the same; a key typed or taken back looks again
        // from the newest line.
        std::string query = search.query;
        std::optional<std::size_t> hit;
        if (i == ctrl_r) {
          if (!query.empty() && search.found > 0 && search.found < entries.size())
            hit = Search::find(entries, query, search.found - 1);
        } else {
          if (i == backspace) {
            if (!query.empty()) query.pop_back();
          } else {
            query += static_cast<char>(i);
          }
          if (!query.empty() && !entries.empty()) hit = Search::find(entries, query, entries.size() - 1);
        }
        if (query.empty()) {
          search.query.clear();
          search.found = entries.size();
          line.retitle(search.prompt(), search.kept, search.kept_at);
        } else if (hit) {
          search.query = query;
          search.found = *hit;
          line.retitle(search.prompt(), entries[*hit], entries[*hit].find(query));
        } else {
          bell();
        }
      } else {
        // Any other key takes the line found and does what it does there.
        leave_search(true);
        continue;
      }
    } else if (i == extended) {
      // The keys of the history and of moving in the line mean something; any other
      // extended key is read whole and does nothing, so it cannot cut the line.
      const int scan = dos::getch();
      const std::string& keys = line.keys();
      const std::size_t at = line.cursor();
      if (scan == scan_up && recalled > 0) {
        if (recalled == entries.size()) typed = keys;
        if (entries[recalled - 1].size() > shell::LineEditor::max_keys) bell();
        else show(entries[--recalled]);
      } else if (scan == scan_down && recalled < entries.size()) {
        const std::string& next = recalled + 1 == entries.size() ? typed : entries[recalled + 1];
        if (next.size() > shell::LineEditor::max_keys) {
          bell();
        } else {
          ++recalled;
          show(next);
        }
      } else if (scan == scan_f3 && !entries.empty()) {
        // The rest of the last line, from as far as this one goes, as DOS's F3 gives it.
        const std::string& last = entries.back();
        if (keys.size() < last.size()) {
          line.move(keys.size());
          line.insert(std::string_view(last).substr(keys.size()));
        }
      } else if (scan == scan_f7 && !entries.empty()) {
        std::vector<std::string> shown;
        const std::size_t from = entries.size() > listed_entries ? entries.size() - listed_entries : 0;
        for (std::size_t k = from; k < entries.size(); ++k)
          shown.push_back(std::to_string(k + 1) + ": " + entries[k]);
        line.list(shown, false);
      } else if (scan == scan_left) {
        if (at > 0) line.move(at - 1);
      } else if (scan == scan_right) {
        line.move(at + 1);
      } else if (scan == scan_home) {
        line.move(0);
      } else if (scan == scan_end) {
        line.move(keys.size());
      } else if (scan == scan_ctrl_left) {
        line.move(word_start(keys, at));
      } else if (scan == scan_ctrl_right) {
        line.move(word_end(keys, at));
      } else if (scan == scan_delete) {
        if (at < keys.size()) line.erase(at, at + 1);
      }
    } else if (i == tab) {
      const std::string_view before(line.keys().data(), line.cursor());
      const shell::Completion c = shell::complete(before);
      const std::string_view word = before.substr(c.word);
      if (c.matches.empty()) {
        bell();
      } else if (c.text != word) {
        line.replace(c.word, line.cursor(), c.text);
      } else if (second_tab) {
        line.list(c.matches, true);
      } else {
        bell();
        tab_before = true;
      }
    } else if (i == backspace) {
      if (line.cursor() > 0) line.erase(line.cursor() - 1, line.cursor());
    } else if (i == ctrl_a) {
      line.move(0);
    } else if (i == ctrl_e) {
      line.move(line.keys().size());
    } else if (i == ctrl_u) {
      line.erase(0, line.keys().size());
    } else if (i == ctrl_k) {
      line.erase(line.cursor(), line.keys().size());
    } else if (i == ctrl_w) {
      line.erase(word_start(line.keys(), line.cursor()), line.cursor());
    } else if (i == ctrl_r) {
      search = Search{true, {}, entries.size(), line.keys(), line.cursor()};
      line.retitle(search.prompt(), line.keys(), line.cursor());
    } else if (i == enter) {
      line.move(line.keys().size());
      run();
    } else if (i < ' ' || i == del) {
      bell();  // a control code with no meaning here: refused, stored nowhere
    } else {
      line.insert(std::string(1, static_cast<char>(i)));
    }
    line.show_cursor();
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
