#include "platform/dos/command_terminal.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/bgi/hindi_font.h"
#include "platform/bgi/palette.h"
#include "platform/bgi/screen.h"
#include "platform/dos/output_guard.h"
#include "platform/dos/repeat_guard.h"
#include "platform/dos/terminal_cells.h"
#include "platform/dos/typed_input.h"
#include "platform/dos/vterm_library.h"
#include "unicode/convert.h"
#include "unicode/typed_text.h"

namespace dos {

namespace {

// xterm's colour numbers 0..7 (black, red, green, yellow, blue, magenta, cyan, white) as the
// palette's (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr std::uint8_t from_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t default_ink = platform::console_colour;

std::uint8_t nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = r - platform::palette[i].r, dg = g - platform::palette[i].g,
              db = b - platform::palette[i].b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

bool devanagari(std::uint32_t c) { return c >= 0x0900 && c <= 0x097F; }

}  // namespace

struct CommandTerminal::State final : platform::Framebuffer::Painter {
  VTerm* vt = nullptr;
  VTermState* vstate = nullptr;
  // The cells libvterm's state layer writes: the primary screen's and the alternate one's.
  TerminalCells primary, alternate_cells;
  TerminalCells* grid = &primary;
  // The pen libvterm writes with, and what a cell written or erased with it holds.
  struct Pen {
    VTermColor fg{}, bg{};
    bool bold = false, reverse = false;
    int underline = 0;
  } pen;
  TerminalCell pen_cell;
  bool screen_reverse = false;  // the whole screen in reverse video
  platform::Screen& screen = platform::screen();
  platform::GraphicsCells& cells = platform::screen().cells;
  int rows = 0, columns = 0;
  bool started = false;       // callbacks mark and move pixels only once the terminal is set up
  bool touched = false;       // the command printed or moved the cursor
  bool alternate = false;     // a full-screen program has the screen
  std::vector<std::uint8_t> kept_picture;  // the picture under the alternate screen
  platform::TextShadow kept_shadow;        // and its text
  std::string reply;
  bool printing = false;   // libvterm is reading output: what it sends is an answer
  bool answering = true;   // and the command reads its answers
  VTermPos cursor = {0, 0};
  bool cursor_visible = true;  // as the program asks
  bool cursor_wanted = false;  // as the caller asks
  bool cursor_drawn = false;
  std::uint64_t scrolls = 0;
  int fresh_rows = -1;    // the first row a whole-screen scroll just brought in, blank
  bool extended = false;  // a 0 came: the next key is a scan code
  bool mouse = false;     // the command asked for mouse reports
  bool kept = false;      // the scrollback keeps what scrolls off
  OutputGuard output_guard;
  RepeatGuard repeat_guard;
  std::string guarded;  // what the output guard let through of a write

  // Bytes into libvterm: only what it parses safely, and past the REPs that would hang it.
  void input(const char* bytes, std::size_t length) {
    const bool after_text = output_guard.ends_in_text();
    guarded.clear();
    output_guard.filter(bytes, length, guarded);
    std::size_t from = 0;
    if (after_text && !guarded.empty() && static_cast<unsigned char>(guarded[0]) >= 0x80) {
      std::string again = rejoin_character();
      if (!again.empty()) {
        // In the same write as the text it runs into (libvterm joins marks to a character
        // only within one), up to the first control: the rest is written as it came.
        while (from < guarded.size() && static_cast<unsigned char>(guarded[from]) >= 0x20 && guarded[from] != 0x7f) ++from;
        again.append(guarded, 0, from);
        pass(again.data(), again.size());
      }
    }
    pass(guarded.data() + from, guarded.size() - from);
  }
  // Past the REPs that would hang libvterm.
  void pass(const char* data, std::size_t size) {
    for (std::size_t from = 0; from < size;) {
      const std::size_t at = repeat_guard.next(data, size, from);
      feed(data + from, at - from);
      if (at == size) break;
      feed(&RepeatGuard::cancel, 1);
      from = at + 1;
    }
  }
  // libvterm adds combining marks that come in a later write to the character written last
  // only when its cursor has moved on past it; a character in the last column holds the
  // cursor on itself, and marks that follow it in the next write would be dropped, though
  // in the same write they join it. So the picture would depend on where the output was
  // cut. When the last write ended in such a character, the cursor goes back onto it
  // and it is written again, so that what follows reaches libvterm as it would have in one
  // write. (What follows may be no mark at all: the character then stands as it stood.)
  // Gives what is written first, or nothing.
  std::string rejoin_character() {
    VTermPos at;
    vterm_state_get_cursorpos(vstate, &at);
    if (!(last_glyph.start_row == at.row && last_glyph.start_col == at.col)) return {};
    const TerminalCell* cell = grid->at(at.row, at.col);
    if (!cell) return {};
    const TerminalCell c = *cell;
    if (c.chars[0] == 0 || c.chars[0] == TerminalCell::wide_tail) return {};
    std::string again = "\033[" + std::to_string(at.col + 1) + "G";
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && c.chars[k]; ++k) {
      char utf8[4];
      again.append(utf8, ztext::utf8_encode(static_cast<char32_t>(c.chars[k]), utf8));
    }
    return again;
  }
  VTermRect last_glyph = {-1, -1, -1, -1};  // the cells libvterm changed last

  void feed(const char* data, std::size_t size) { vterm_input_write(vt, data, size); }

  struct Look {
    std::uint8_t ink, paper;
    bool underline;
    bool operator==(const Look&) const = default;
  };

  std::uint8_t colour(VTermColor c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
      return foreground ? default_ink : 0;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) {
      const std::uint8_t i = c.indexed.idx;
      return static_cast<std::uint8_t>(from_ansi[i & 7] | (i & 8));
    }
    vterm_state_convert_color_to_rgb(vstate, &c);
    return nearest(c.rgb.red, c.rgb.green, c.rgb.blue);
  }
  // What a cell written with the pen now holds.
  void pen_changed() {
    pen_cell.ink = colour(pen.fg, true);
    pen_cell.paper = colour(pen.bg, false);
    if (pen.bold && pen_cell.ink < 8) pen_cell.ink = static_cast<std::uint8_t>(pen_cell.ink | 8);
    pen_cell.underline = pen.underline != 0;
    pen_cell.reverse = pen.reverse;
  }

  Look look(const TerminalCell& cell) const {
    Look l{cell.ink, cell.paper, cell.underline};
    if (cell.reverse != screen_reverse) std::swap(l.ink, l.paper);
    return l;
  }

  // --- Damage, drawn a row at a time ---------------------------------------------------
  // Drawing each cell as libvterm wrote it drew a line's cells one by one, and a run of
  // Devanagari again for each of its letters. What changed is only marked here, a bit a
  // column, and drawn a row at a time when something looks (see paint()); a row that
  // scrolls off first is drawn only if the scrollback keeps it and somebody looks back at
  // it before it drops out. Only the marked cells are drawn, since the picture that was there
  // before the command (the shell's glyphs) lies under cells libvterm holds blank.
  using Columns = std::bitset<128>;
  static_assert(platform::text_columns <= 128);
  std::vector<Columns> damaged;          // a row each
  std::vector<Columns> moved_from;       // the marks as they were before a move

  static Columns span(int from, int to) {
    from = std::max(0, from);
    to = std::min(to, 128);
    if (from >= to) return {};
    return (~Columns{} >> static_cast<std::size_t>(128 - (to - from))) << static_cast<std::size_t>(from);
  }
  void mark(int row, int from, int to) {
    if (row < 0 || row >= rows) return;
    Columns& d = damaged[static_cast<std::size_t>(row)];
    if (to == from + 1 && from >= 0 && from < columns) d.set(static_cast<std::size_t>(from));  // most of it
    else d |= span(from, std::min(to, columns));
  }
  void forget_damage() { std::fill(damaged.begin(), damaged.end(), Columns{}); }
  // The cells of `src` moved to `dest`, with the pixels: what was still to be drawn there
  // moves along. Rows that a scroll brings in are blank, and the scroll blanked them.
  void move_damage(VTermRect dest, VTermRect src) {
    if (dest.start_col == 0 && src.start_col == 0 && dest.end_col == columns && src.end_col == columns) {
      // Whole rows, as every scroll moves them: in the order that reads each before it is
      // written over.
      const int shift = src.start_row - dest.start_row;
      auto at = [&](int row) -> Columns& { return damaged[static_cast<std::size_t>(row)]; };
      if (shift > 0)
        for (int row = std::max(0, dest.start_row); row < dest.end_row && row + shift < rows; ++row) at(row) = at(row + shift);
      else
        for (int row = std::min(rows, dest.end_row) - 1; row >= dest.start_row && row + shift >= 0; --row) at(row) = at(row + shift);
      return;
    }
    moved_from.assign(damaged.begin(), damaged.end());
    const std::vector<Columns>& before = moved_from;
    const int width = std::min(src.end_col - src.start_col, dest.end_col - dest.start_col);
    const Columns moved = span(0, width), into = span(dest.start_col, dest.start_col + width);
    for (int row = dest.start_row; row < dest.end_row; ++row) {
      const int from = row - dest.start_row + src.start_row;
      if (row < 0 || row >= rows || from < 0 || from >= rows) continue;
      Columns& d = damaged[static_cast<std::size_t>(row)];
      const Columns carried = ((before[static_cast<std::size_t>(from)] >> static_cast<std::size_t>(src.start_col)) & moved)
                              << static_cast<std::size_t>(dest.start_col);
      d = (d & ~into) | carried;
    }
    // What the move leaves behind keeps its marks: libvterm erases it and says so.
  }

  // Draws the damage of `row`, whose cells are `cell`.
  void draw_row(int row, const TerminalCell* cell) { draw_row(row, cell, damaged[static_cast<std::size_t>(row)]); }
  // Draws the cells of `row` marked in `d`, and clears the marks; a row above the screen is
  // one kept above it, -1 the latest that scrolled off.
  void draw_row(int row, const TerminalCell* cell, Columns& d) {
    for (int from = 0; from < columns && d.any();) {
      if (!d.test(static_cast<std::size_t>(from))) {
        ++from;
        continue;
      }
      int to = from + 1;
      while (to < columns && d.test(static_cast<std::size_t>(to))) ++to;
      d &= ~span(from, to);
      draw_span(row, from, to, cell);
      from = to;
    }
    d.reset();
  }

  void draw_damage() {
    for (int row = 0; row < rows; ++row) {
      if (damaged[static_cast<std::size_t>(row)].none()) continue;
      draw_row(row, grid->row(row));
    }
  }

  // Draws the cells [from, to) of a row whose cells are `cell` (columns of them); a run of
  // Devanagari that the span touches or ends beside is drawn whole, since its letters shape
  // together.
  void draw_span(int row, int from, int to, const TerminalCell* cell) {
    auto devanagari_at = [&](int column) {
      return column >= 0 && column < columns && devanagari(cell[column].chars[0]);
    };
    // The runs beside the span too: a cell that changed may have cut one short or joined
    // two, and what a run shows depends on all of its letters, so that the picture is that
    // of the cells as they are, whatever came before.
    while (from > 0 && devanagari_at(from - 1)) --from;
    while (to < columns && devanagari_at(to)) ++to;
    for (int column = from; column < to;) {
      const TerminalCell& c = cell[column];
      const Look l = look(c);
      if (c.chars[0] == TerminalCell::wide_tail) {  // the right half of a wide character
        ++column;
        continue;
      }
      if (devanagari(c.chars[0])) {
        text.clear();
        int end = column;
        for (; end < columns; ++end) {
          const TerminalCell& d = cell[end];
          if (!devanagari(d.chars[0]) || !(look(d) == l)) break;
          for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && d.chars[k]; ++k) text += d.chars[k];
        }
        cells.put_devanagari_cells(column, row, end - column, text, l.ink, l.paper, l.underline);
        column = end;
        continue;
      }
      if ((c.chars[0] == 0 || c.chars[0] == ' ') && !l.underline) {
        // Blank cells (what an erase leaves) are filled a run at a time.
        int end = column + 1;
        for (; end < to; ++end) {
          const TerminalCell& d = cell[end];
          if ((d.chars[0] != 0 && d.chars[0] != ' ') || !(look(d) == l)) break;
        }
        cells.fill(column, row, end - column, l.paper);
        column = end;
        continue;
      }
      // An empty cell (underlined, as an erase in underline leaves it) shows a blank, and
      // copies as one: not as the NUL libvterm holds for it.
      cells.put_cell(column, row, c.chars[0] ? c.chars[0] : U' ', l.ink, l.paper, l.underline);
      const bool wide = column + 1 < columns && cell[column + 1].chars[0] == TerminalCell::wide_tail;
      if (wide) cells.put_cell(column + 1, row, U' ', l.ink, l.paper, l.underline);
      column += wide ? 2 : 1;
    }
  }
  std::u32string text;  // of the run being drawn

  // --- Drawing when something looks ----------------------------------------------------
  // A write only marks what changed; the framebuffer and the text shadow ask for the
  // drawing before they are read (a present, the screenshot, the scrollback, copying), so
  // that output which scrolls on before anybody looks is never drawn. While the terminal
  // itself works on the picture (a write, moving pixels with its cells) it asks for
  // nothing: `Hold` keeps the flags down meanwhile.
  void paint(bool kept_rows) override {
    const bool shown = shown_waiting, above = kept_rows && kept_waiting;
    shown_waiting = false;
    if (kept_rows) kept_waiting = false;
    if (above) draw_waiting_rows();
    if (shown) {
      draw_damage();
      place_cursor();
    }
  }
  struct Hold {
    explicit Hold(State& held) : state(held), shown(held.shown_waiting), above(held.kept_waiting) {
      held.shown_waiting = held.kept_waiting = false;
    }
    ~Hold() {
      if (state.changed) ++state.screen.changes;
      state.changed = false;
      // Whatever the terminal did meanwhile may have left damage and rows to draw.
      state.shown_waiting = state.started || shown;
      state.kept_waiting = above || state.waiting_any;
    }
    State& state;
    bool shown, above;
  };
  void draw_everything() {
    draw_waiting_rows();
    draw_damage();
  }

  // Rows that scroll off the top where the scrollback keeps them: the primary screen's ring
  // of cells is as deep as the scrollback, so a row leaving the top stays in it, and one
  // with cells still to draw keeps its marks here until the kept rows are read. Most of a
  // long output drops out of what is kept before anybody looks back, and is never drawn.
  // The row that was the n-th to scroll off is row n - scrolls of the ring, its marks in
  // slot n modulo the depth kept.
  std::vector<Columns> waiting_damage;
  std::uint64_t waiting_from = 0;  // the rows that scrolled off before this one are drawn
  bool waiting_any = false;
  bool hindi_font_checked = false, late_rows = true;

  // Row `row` is about to scroll off the top, the `scrolls`+row-th to do so.
  void wait_for_look(int row) {
    const int capacity = screen.memory.scrollback.capacity() / cells.cell_height();
    Columns& d = damaged[static_cast<std::size_t>(row)];
    if (capacity <= 0) return;
    if (d.none()) {
      // Nothing to draw: what the slot held of a row long gone is no mark of this one.
      if (!waiting_damage.empty())
        waiting_damage[(scrolls + static_cast<std::uint64_t>(row)) % waiting_damage.size()].reset();
      return;
    }
    // The shell's own glyphs, which draw Devanagari where the font is missing, draw on the
    // screen only: without the font a row is drawn on its way out.
    if (!hindi_font_checked) {
      hindi_font_checked = true;
      late_rows = platform::HindiFont::for_rows(cells.cell_height()) != nullptr;
    }
    if (!late_rows) {
      draw_row(row, grid->row(row));
      return;
    }
    if (primary.kept_above() != capacity) {
      primary.keep_above(capacity);
      waiting_damage.assign(static_cast<std::size_t>(capacity), Columns{});
    }
    waiting_damage[(scrolls + static_cast<std::uint64_t>(row)) % static_cast<std::uint64_t>(capacity)] = d;
    d.reset();
    waiting_any = true;
  }
  void draw_waiting_rows() {
    if (!waiting_any) return;
    waiting_any = false;
    const std::uint64_t capacity = waiting_damage.size();
    const std::uint64_t kept_rows = static_cast<std::uint64_t>(screen.framebuffer.rows_kept() / cells.cell_height());
    const std::uint64_t reach = std::min(capacity, kept_rows);
    const std::uint64_t first = std::max<std::uint64_t>(waiting_from, scrolls > reach ? scrolls - reach : 0);
    for (std::uint64_t n = first; n < scrolls; ++n) {
      Columns& d = waiting_damage[n % capacity];
      const int row = static_cast<int>(static_cast<std::int64_t>(n) - static_cast<std::int64_t>(scrolls));
      if (d.any()) draw_row(row, primary.row(row), d);
    }
    waiting_from = scrolls;
  }

  void hide_cursor() {
    if (!cursor_drawn) return;
    cells.toggle_cursor(cursor.col, cursor.row);
    cursor_drawn = false;
  }
  void place_cursor() {
    const bool shown = cursor_wanted && cursor_visible && cursor.row < rows && cursor.col < columns;
    if (shown == cursor_drawn) return;
    cells.toggle_cursor(cursor.col, cursor.row);
    cursor_drawn = shown;
  }

  void keep_picture() {
    const platform::Framebuffer& fb = screen.framebuffer;
    kept_picture = fb.linear();
    kept_shadow = screen.memory.shadow;
  }
  void restore_picture() {
    platform::Framebuffer& fb = screen.framebuffer;
    if (kept_picture.size() != static_cast<std::size_t>(fb.width()) * fb.height()) return;
    for (int y = 0; y < fb.height(); ++y)
      std::memcpy(fb.row(y), &kept_picture[static_cast<std::size_t>(y) * fb.width()], fb.width());
    kept_picture.clear();
    // The text that can be selected is that of the picture given back (nothing scrolled
    // meanwhile: the alternate screen never feeds the scrollback).
    screen.memory.shadow = kept_shadow;
    kept_shadow = {};
  }

  // --- libvterm's callbacks -----------------------------------------------------------
  static State& of(void* user) { return *static_cast<State*>(user); }

  // libvterm changed the cells of `rect`: they are drawn when something looks.
  void damage(VTermRect rect) {
    last_glyph = rect;
    if (!started) return;
    touched = true;
    fresh_rows = -1;
    for (int row = rect.start_row; row < rect.end_row; ++row) mark(row, rect.start_col, rect.end_col);
    changed = true;
  }
  bool changed = false;  // since the write began: the screen counts one change a write

  static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    State& s = of(user);
    TerminalCell* cell = s.grid->at(pos.row, pos.col);
    if (!cell) return 0;
    // Field by field: a copy of a whole cell built on the stack with a byte changed costs a
    // stall on every character. One without characters keeps its colours, as libvterm's own
    // screen has it.
    int i = 0;
    for (; i < VTERM_MAX_CHARS_PER_CELL && info->chars[i]; ++i) cell->chars[i] = info->chars[i];
    if (i < VTERM_MAX_CHARS_PER_CELL) cell->chars[i] = 0;
    if (i > 0) {
      cell->ink = s.pen_cell.ink;
      cell->paper = s.pen_cell.paper;
      cell->underline = s.pen_cell.underline;
      cell->reverse = s.pen_cell.reverse;
    }
    cell->protect = info->protected_cell;
    for (int column = 1; column < info->width; ++column)
      if (TerminalCell* tail = s.grid->at(pos.row, pos.col + column)) tail->chars[0] = TerminalCell::wide_tail;
    if (info->width == 1 && s.started) {
      // Most of it: one cell.
      s.last_glyph = {pos.row, pos.row + 1, pos.col, pos.col + 1};
      s.touched = s.changed = true;
      s.fresh_rows = -1;
      s.damaged[static_cast<std::size_t>(pos.row)][static_cast<std::size_t>(pos.col)] = true;
      return 1;
    }
    s.damage({pos.row, pos.row + 1, pos.col, pos.col + info->width});
    return 1;
  }

  static int erase(VTermRect rect, int selective, void* user) {
    State& s = of(user);
    s.grid->erase(rect, selective != 0, s.pen_cell);
    const int fresh = s.fresh_rows;
    if (s.started && fresh >= 0 && rect.start_row == fresh && rect.end_row == s.rows &&
        rect.start_col == 0 && rect.end_col == s.columns) {
      // The rows a whole-screen scroll brought in, erased: the scroll blanked them already,
      // unless the erase has a colour of its own.
      const TerminalCell& c = *s.grid->at(fresh, 0);
      const Look l = s.look(c);
      if (c.chars[0] == 0 && l.paper == 0 && !l.underline) {
        s.fresh_rows = -1;
        s.last_glyph = rect;
        return 1;
      }
    }
    s.damage(rect);
    return 1;
  }

  static int moverect(VTermRect dest, VTermRect src, void* user) {
    State& s = of(user);
    const int shift = src.start_row - dest.start_row;
    const bool whole_rows = dest.start_col == 0 && src.start_col == 0 && dest.end_col == s.columns &&
                            src.end_col == s.columns;
    const bool whole_screen_up = whole_rows && dest.start_row == 0 && src.end_row == s.rows && shift > 0;
    if (!s.started) {
      if (whole_screen_up) s.grid->rotate_up(shift);
      else s.grid->move(dest, src);
      return 1;
    }
    s.touched = true;
    s.fresh_rows = -1;
    if (whole_screen_up && !s.alternate) {
      // As the teletype's line feed on the last row: the whole picture moves, cheaply. A
      // row leaving the top with cells to draw waits where the scrollback keeps it.
      if (s.kept)
        for (int row = 0; row < shift && row < s.rows; ++row) s.wait_for_look(row);
      s.grid->rotate_up(shift);
      for (int i = 0; i < shift; ++i) s.cells.scroll_up();
      s.scrolls += static_cast<std::uint64_t>(shift);
      s.fresh_rows = s.rows - shift;
    } else {
      if (whole_screen_up) s.grid->rotate_up(shift);
      else s.grid->move(dest, src);
      s.cells.move(dest.start_col, dest.start_row, src.start_col, src.start_row,
                   src.end_col - src.start_col, src.end_row - src.start_row);
    }
    s.move_damage(dest, src);
    if (whole_screen_up && !s.alternate)
      for (int row = s.fresh_rows; row < s.rows; ++row) s.damaged[static_cast<std::size_t>(row)].reset();
    ++s.screen.changes;
    return 1;
  }

  static int setpenattr(VTermAttr attr, VTermValue* value, void* user) {
    State& s = of(user);
    switch (attr) {
      case VTERM_ATTR_BOLD: s.pen.bold = value->boolean != 0; break;
      case VTERM_ATTR_UNDERLINE: s.pen.underline = value->number; break;
      case VTERM_ATTR_REVERSE: s.pen.reverse = value->boolean != 0; break;
      case VTERM_ATTR_FOREGROUND: s.pen.fg = value->color; break;
      case VTERM_ATTR_BACKGROUND: s.pen.bg = value->color; break;
      default: return 1;  // italic, blink, strike and fonts do not show here
    }
    s.pen_changed();
    return 1;
  }

  // A line made double width keeps only its left half.
  static int setlineinfo(int row, const VTermLineInfo* now, const VTermLineInfo* before, void* user) {
    State& s = of(user);
    if (now->doublewidth == before->doublewidth && now->doubleheight == before->doubleheight) return 1;
    s.damage({row, row + 1, 0, now->doublewidth ? s.columns / 2 : s.columns});
    if (now->doublewidth) s.grid->erase({row, row + 1, s.columns / 2, s.columns}, false, s.pen_cell);
    return 1;
  }

  static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
    State& s = of(user);
    // Kept inside the screen: libvterm can report a column of -1 after a broken character.
    s.cursor = {std::clamp(pos.row, 0, s.rows - 1), std::clamp(pos.col, 0, s.columns - 1)};
    s.cursor_visible = visible != 0;
    if (s.started) s.touched = true;
    return 1;
  }

  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    State& s = of(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s.cursor_visible = value->boolean != 0;
    if (prop == VTERM_PROP_MOUSE) s.mouse = value->number != VTERM_PROP_MOUSE_NONE;
    s.fresh_rows = -1;
    if (prop == VTERM_PROP_REVERSE && (value->boolean != 0) != s.screen_reverse) {
      s.screen_reverse = value->boolean != 0;
      s.damage({0, s.rows, 0, s.columns});
    }
    if (prop == VTERM_PROP_ALTSCREEN && (value->boolean != 0) != s.alternate) {
      const bool to_alternate = value->boolean != 0;
      if (s.started && to_alternate) {
        // What is still to be drawn of the primary screen is drawn before it is put away.
        s.draw_everything();
        s.keep_picture();
      }
      s.alternate = to_alternate;
      s.grid = to_alternate ? &s.alternate_cells : &s.primary;
      if (s.started) {
        if (!to_alternate) s.restore_picture();
        s.forget_damage();
        ++s.screen.changes;
      }
    }
    return 1;
  }

  static int bell(void* user) {
    if (of(user).started) platform::backend().bell();
    return 1;
  }

  static void output(const char* bytes, std::size_t size, void* user) {
    State& s = of(user);
    if (s.printing && !s.answering) return;
    s.reply.append(bytes, size);
  }
};

CommandTerminal::CommandTerminal() : state_(std::make_unique<State>()) {
  if (std::string why; !load_vterm(why)) throw std::runtime_error(why);
  State& s = *state_;
  const platform::Geometry g = platform::geometry(s.screen.adapter);
  s.rows = g.text_rows;
  s.columns = platform::text_columns;
  // One libvterm terminal serves every command, reset for each: a command costs no
  // allocation of its cells (which a sanitizer's quarantine would pile up).
  static VTerm* shared = nullptr;
  if (shared) {
    int rows = 0, columns = 0;
    vterm_get_size(shared, &rows, &columns);
    if (rows != s.rows || columns != s.columns) vterm_set_size(shared, s.rows, s.columns);
  } else {
    shared = vterm_new(s.rows, s.columns);
  }
  s.vt = shared;
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, &State::output, &s);
  s.vstate = vterm_obtain_state(s.vt);
  s.damaged.assign(static_cast<std::size_t>(s.rows), State::Columns{});
  // Rows that scroll off are drawn only where the scrollback keeps them.
  s.kept = s.screen.memory.scrollback.capacity() > 0;
  static const VTermStateCallbacks callbacks = {
      &State::putglyph,    &State::movecursor, nullptr, &State::moverect, &State::erase,
      nullptr,             &State::setpenattr, &State::settermprop, &State::bell, nullptr,
      &State::setlineinfo};
  vterm_state_set_callbacks(s.vstate, &callbacks, &s);
  s.pen.fg.type = VTERM_COLOR_DEFAULT_FG;
  s.pen.bg.type = VTERM_COLOR_DEFAULT_BG;
  s.pen_changed();
  s.primary.reset(s.rows, s.columns, s.pen_cell);
  s.alternate_cells.reset(s.rows, s.columns, s.pen_cell);
  vterm_state_reset(s.vstate, 1);
  // The parser starts afresh too (CAN ends a sequence the last command may have left
  // open), then the command's output starts where the console's cursor stands.
  s.output_guard.reset();
  s.repeat_guard.reset();
  const platform::Teletype& tty = s.screen.graphics_tty;
  const int row = std::clamp(tty.row(), 0, s.rows - 1);
  const int column = std::clamp(tty.column(), 0, s.columns - 1);
  const std::string to =
      "\x18\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  s.input(to.data(), to.size());
  s.started = true;
  s.screen.framebuffer.set_painter(&s);
  s.screen.memory.shadow.set_painter(&s);
}

CommandTerminal::~CommandTerminal() {
  State& s = *state_;
  if (s.started) {
    const State::Hold hold(s);
    s.draw_everything();
  }
  s.screen.framebuffer.set_painter(nullptr);
  s.screen.memory.shadow.set_painter(nullptr);
  // The shared terminal keeps no pointer to this one's state.
  static const VTermStateCallbacks none = {};
  vterm_state_set_callbacks(state_->vstate, &none, nullptr);
  vterm_output_set_callback(state_->vt, nullptr, nullptr);
}

int CommandTerminal::columns() const { return state_->columns; }
int CommandTerminal::rows() const { return state_->rows; }
std::uint64_t CommandTerminal::scrolls() const { return state_->scrolls; }

void CommandTerminal::write(const char* data, std::size_t size) {
  State& s = *state_;
  const State::Hold hold(s);
  s.hide_cursor();
  s.printing = true;
  s.input(data, size);
  s.printing = false;
}

void CommandTerminal::key(int code) {
  State& s = *state_;
  if (s.extended) {
    s.extended = false;
    VTermKey key = VTERM_KEY_NONE;
    switch (code) {
      case 72: key = VTERM_KEY_UP; break;
      case 80: key = VTERM_KEY_DOWN; break;
      case 75: key = VTERM_KEY_LEFT; break;
      case 77: key = VTERM_KEY_RIGHT; break;
      case 71: key = VTERM_KEY_HOME; break;
      case 79: key = VTERM_KEY_END; break;
      case 73: key = VTERM_KEY_PAGEUP; break;
      case 81: key = VTERM_KEY_PAGEDOWN; break;
      case 82: key = VTERM_KEY_INS; break;
      case 83: key = VTERM_KEY_DEL; break;
      case 133: key = static_cast<VTermKey>(VTERM_KEY_FUNCTION(11)); break;
      case 134: key = static_cast<VTermKey>(VTERM_KEY_FUNCTION(12)); break;
      default:
        if (code >= 59 && code <= 68) key = static_cast<VTermKey>(VTERM_KEY_FUNCTION(code - 58));
        break;
    }
    if (key != VTERM_KEY_NONE) vterm_keyboard_key(s.vt, key, VTERM_MOD_NONE);
    return;  // any other extended key has no sequence here and is dropped whole
  }
  switch (code) {
    case 0: s.extended = true; return;
    case 13: vterm_keyboard_key(s.vt, VTERM_KEY_ENTER, VTERM_MOD_NONE); return;
    case 8: vterm_keyboard_key(s.vt, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE); return;
    case 9: vterm_keyboard_key(s.vt, VTERM_KEY_TAB, VTERM_MOD_NONE); return;
    case 27: vterm_keyboard_key(s.vt, VTERM_KEY_ESCAPE, VTERM_MOD_NONE); return;
    default: break;
  }
  // Everything else is the byte itself (Ctrl+letters among them).
  s.reply.push_back(static_cast<char>(code));
}

void CommandTerminal::input(const platform::ProgramInput& in) {
  // libvterm 0.1 reports the mouse whether or not it was asked to.
  const bool mouse = in.kind == platform::ProgramInput::Kind::mouse_button ||
                     in.kind == platform::ProgramInput::Kind::mouse_move;
  if (mouse && !state_->mouse) return;
  send_typed_input(state_->vt, in);
}

bool CommandTerminal::wants_mouse() const { return state_->mouse; }

void CommandTerminal::answer_queries(bool answer) { state_->answering = answer; }

std::string CommandTerminal::take_reply() {
  std::string out;
  out.swap(state_->reply);
  return out;
}

void CommandTerminal::show_cursor(bool shown) {
  State& s = *state_;
  const State::Hold hold(s);
  s.cursor_wanted = shown;
  if (!shown) s.hide_cursor();
}

int CommandTerminal::finish() {
  State& s = *state_;
  {
    const State::Hold hold(s);
    s.hide_cursor();
    s.cursor_wanted = false;
    if (s.alternate) {
      // A program that ended (or was stopped) on the alternate screen gives the picture back.
      static const char leave[] = "\033[?1049l";
      s.input(leave, sizeof leave - 1);
    }
    s.draw_everything();
    s.started = false;
  }
  s.shown_waiting = s.kept_waiting = false;
  platform::Teletype& tty = s.screen.graphics_tty;
  tty.set_cursor(std::min(s.cursor.col, s.columns - 1), s.cursor.row);
  if (!s.touched) return nothing;
  int lowest = s.cursor.col == 0 ? s.cursor.row - 1 : s.cursor.row;
  for (int row = s.rows - 1; row > lowest; --row) {
    bool text = false;
    for (int column = 0; column < s.columns && !text; ++column) {
      const std::uint32_t c = s.grid->row(row)[column].chars[0];
      text = c != 0 && c != ' ';
    }
    if (text) {
      lowest = row;
      break;
    }
  }
  return lowest;
}

}  // namespace dos

namespace dos {

std::vector<int> keys_from_terminal(const std::string& bytes) {
  // Only text, Enter and Backspace come back; every other key (Escape, Tab, Ctrl and Alt
  // with a letter, a key's sequence, a mouse report, a paste's marks) is left out, since
  // at the prompt it would end or change the shell.
  std::vector<int> keys;
  std::string text;  // characters, turned into their keys a run at a time
  const auto end_text = [&] {
    for (const char k : platform::keys_from_text(text).keys) keys.push_back(static_cast<unsigned char>(k));
    text.clear();
  };
  const auto continuation = [&](std::size_t i) {
    return i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B) {
      end_text();
      if (i + 1 >= bytes.size()) break;
      const char next = bytes[i + 1];
      if (next == '[') {
        // ESC [ parameters final; an old-style mouse report (ESC [ M) has three raw bytes more.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (end == i + 2 && end < bytes.size() && bytes[end] == 'M') end += 3;
        i = end;
      } else if (next == 'O') {
        i += 2;  // ESC O and one byte
      } else if (next == 0x1B) {
        // Escape typed before a key's sequence: the sequence is read on its own.
      } else {
        // Alt with a key: ESC and that key's character, whole.
        ++i;
        while (continuation(i + 1)) ++i;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      end_text();
      keys.push_back(13);
    } else if (c == 0x7F || c == 0x08) {
      end_text();
      keys.push_back(8);
    } else if (c < 0x20) {
      end_text();
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  end_text();
  return keys;
}

}  // namespace dos
