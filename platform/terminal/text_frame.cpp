#include "platform/terminal/text_frame.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <climits>

#include "platform/backend/typing.h"
#include "platform/bgi/screen.h"
#include "unicode/convert.h"
#include "unicode/utf8.h"

namespace platform::terminal {

namespace {

constexpr int cell_width_px = 8;
constexpr int tallest = 32;  // no item of the shadow is higher
// The glyph grid's headline stands 4 of the 22 pixels of a line below a glyph's top.
constexpr int headline_num = 4, headline_den = 22;

int floor_div(std::int64_t a, int b) {
  return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// The widths terminals give characters are those of the C library in a UTF-8 locale,
// whatever locale the shell runs in; looked up in one made for it.
locale_t utf8_locale() {
  static const locale_t made = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (locale_t l = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
    return static_cast<locale_t>(nullptr);
  }();
  return made;
}

// Without such a locale: Devanagari's marks that take no cell of their own, by their
// general category (Mn), and the joiners.
int fallback_width(char32_t c) {
  if ((c >= 0x0900 && c <= 0x0902) || c == 0x093A || c == 0x093C || (c >= 0x0941 && c <= 0x0948) ||
      c == 0x094D || (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963 ||
      (c >= 0x200B && c <= 0x200D) || (c >= 0x0300 && c <= 0x036F))
    return 0;
  return 1;
}

// The commonest colour under a box of the view, and the commonest other one (the ink; the
// paper's own where there is no other).
struct Colours {
  std::uint8_t ink, paper;
};
Colours colours_under(const std::vector<const std::uint8_t*>& rows, int width, int x0, int y0,
                      int x1, int y1) {
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(width, x1);
  y1 = std::min(static_cast<int>(rows.size()), y1);
  int count[16] = {};
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = rows[static_cast<std::size_t>(y)];
    for (int x = x0; x < x1; ++x) ++count[row[x] & 15];
  }
  int paper = 0;
  for (int c = 1; c < 16; ++c)
    if (count[c] > count[paper]) paper = c;
  int ink = -1;
  for (int c = 0; c < 16; ++c)
    if (c != paper && count[c] > 0 && (ink < 0 || count[c] > count[ink])) ink = c;
  if (ink < 0) ink = paper == 0 ? 7 : paper;
  return {static_cast<std::uint8_t>(ink), static_cast<std::uint8_t>(paper)};
}

// A run of touching glyphs, or one console item, on its way into the cells.
struct Piece {
  int row;
  int x, x_end, y0, y1;  // its box in view pixels
  bool keys;
  std::string text;      // UTF-8
  // A glyph run's items, [first, last) of `items`, for finding a cursor inside it.
  const std::vector<ShadowItem>* items = nullptr;
  std::size_t first = 0, last = 0;
};

// The cells `utf8` takes, as TextFrame::write lays it out.
int cells_of(std::string_view utf8) {
  TextFrame f;
  f.reset(1024, 1);  // more than a row of glyphs can hold
  return f.write(0, 0, utf8, 7, 0);
}

// The column of a cursor at pixel `x` inside a glyph run written from `column`: behind the
// text of the run's keys that stand left of it.
int column_inside(const Piece& p, int column, int x) {
  std::string keys;
  for (std::size_t i = p.first; i < p.last && (*p.items)[i].x < x; ++i) keys += (*p.items)[i].text;
  return column + cells_of(ztext::builtin_converter().to_unicode(keys));
}

void text_screen(const Screen& s, TextFrame& out) {
  out.reset(text_columns, text_rows);
  char32_t code[1];
  for (int row = 0; row < text_rows; ++row)
    for (int column = 0; column < text_columns; ++column) {
      code[0] = s.text.at(column, row);
      if (code[0] != U' ' && code[0] != 0)
        out.write(column, row, ztext::utf8_encode(std::u32string_view(code, 1)), console_colour, 0);
    }
  const int column = s.text_tty.column(), row = s.text_tty.row();
  out.cursor = column >= 0 && column < text_columns && row >= 0 && row < text_rows;
  out.cursor_column = column;
  out.cursor_row = row;
}

void graphics_screen(const Screen& s, TextFrame& out) {
  const Framebuffer& fb = s.framebuffer;
  const int width = fb.width(), height = fb.height();
  const int cell_height = std::max(1, s.cells.cell_height());
  out.reset(width / cell_width_px, height / cell_height);
  if (out.columns <= 0 || out.rows <= 0) return;

  // The pixels shown, for the colours; scrolled back, the shadow's rows from as far up.
  static std::vector<std::uint8_t> scratch;
  static std::vector<const std::uint8_t*> view;
  const ScreenMemory& memory = s.memory;
  view_rows(fb, memory.scrollback, memory.view_back, memory.shadow, Selection{}, scratch, view);
  int back = std::clamp(memory.view_back, 0,
                        memory.scrollback.width() == width ? memory.scrollback.rows() : 0);
  back = std::min(back, fb.rows_kept());
  const std::int64_t top = memory.shadow.offset() - back;

  // A cell nothing is written in shows its paper where the whole cell is one colour (a
  // command's coloured background); strokes of a glyph line reaching into it do not.
  for (int row = 0; row < out.rows && cell_height >= 4; ++row)
    for (int column = 0; column < out.columns; ++column) {
      const int x = column * cell_width_px, y = row * cell_height;
      const std::uint8_t a = view[y + 1][x + 1], b = view[y + 1][x + 6],
                         c = view[y + cell_height - 3][x + 1], d = view[y + cell_height - 3][x + 6];
      if (a != 0 && a == b && a == c && a == d) out.at(column, row).paper = a & 15;
    }

  static std::vector<Piece> pieces;
  pieces.clear();
  std::string keys;
  Piece run{};
  const auto flush = [&] {
    if (keys.empty()) return;
    run.text = ztext::builtin_converter().to_unicode(keys);
    pieces.push_back(std::move(run));
    keys.clear();
  };
  // What a command printed that scrolled off is drawn first only when the view reaches it.
  const TextShadow::Rows& rows = memory.shadow.rows_from(top);
  for (auto r = rows.lower_bound(top - tallest); r != rows.end() && r->first < top + height; ++r) {
    const int y = static_cast<int>(r->first - top);
    for (std::size_t i = 0; i < r->second.size(); ++i) {
      const ShadowItem& it = r->second[i];
      // A typed space, kept for copying, parts runs as the gap it leaves in the picture.
      if (it.keys && it.text == " ") {
        flush();
        continue;
      }
      if (it.keys) {
        if (!keys.empty() && it.x == run.x_end) {
          keys += it.text;
          run.x_end = it.x + it.width;
          run.y1 = std::max(run.y1, y + it.height);
          run.last = i + 1;
          continue;
        }
        flush();
        const int headline = y + it.height * headline_num / headline_den;
        run = {floor_div(headline, cell_height), it.x, it.x + it.width, y, y + it.height, true, {},
               &r->second, i, i + 1};
        keys = it.text;
        continue;
      }
      flush();
      pieces.push_back({floor_div(y + it.height / 2, cell_height), it.x, it.x + it.width, y,
                        y + it.height, false, it.text});
    }
    flush();
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.row != b.row ? a.row < b.row : a.x < b.x;
  });

  // Where the shell types next: right behind the text of a run its pixels touch.
  const TypingPoint& typing = typing_point();
  int cursor_row = INT_MIN, cursor_x = 0;
  if (typing.set) {
    cursor_row = floor_div(static_cast<std::int64_t>(typing.y) + back +
                               typing.line_height * headline_num / headline_den,
                           cell_height);
    cursor_x = typing.x;
    out.cursor = cursor_row >= 0 && cursor_row < out.rows;
    out.cursor_row = cursor_row;
    out.cursor_column = std::clamp(floor_div(cursor_x, cell_width_px), 0, out.columns - 1);
  } else if (s.cells.cursor().shown) {
    const int row = floor_div(static_cast<std::int64_t>(s.cells.cursor().row) * cell_height + back, cell_height);
    out.cursor = row >= 0 && row < out.rows;
    out.cursor_row = row;
    out.cursor_column = std::clamp(s.cells.cursor().column, 0, out.columns - 1);
  }

  int row = INT_MIN, end = 0, x_end = INT_MIN;
  for (const Piece& p : pieces) {
    if (p.row < 0 || p.row >= out.rows) continue;
    if (p.row != row) {
      row = p.row;
      end = 0;
      x_end = INT_MIN;
    }
    // At the column its pixels start in, unless text before it reaches that far: then
    // behind it, a blank between them where their pixels have a gap.
    int column = std::max(0, floor_div(p.x, cell_width_px));
    if (column < end) column = end + (p.x > x_end ? 1 : 0);
    const Colours c = colours_under(view, width, p.x, p.y0, p.x_end, p.y1);
    const int written = out.write(column, row, p.text, c.ink, c.paper);
    // A console item keeps its paper over all its cells, however few its text took.
    if (!p.keys)
      for (int x = written; x < std::min(out.columns, floor_div(p.x_end + cell_width_px - 1, cell_width_px)); ++x)
        out.at(x, row).paper = c.paper;
    end = std::max(end, written);
    x_end = std::max(x_end, p.x_end);
    if (row == cursor_row && p.x < cursor_x) {
      if (p.x_end == cursor_x) out.cursor_column = written;
      else if (p.keys && cursor_x < p.x_end) out.cursor_column = column_inside(p, column, cursor_x);
      else out.cursor_column = std::max(out.cursor_column, written + 1);
      out.cursor_column = std::min(out.cursor_column, out.columns - 1);
    }
  }
}

}  // namespace

int cell_width(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return 1;
  if (const locale_t l = utf8_locale()) {
    const locale_t before = ::uselocale(l);
    const int w = ::wcwidth(static_cast<wchar_t>(c));
    ::uselocale(before);
    if (w >= 0) return w;
    // Unassigned or a control: a cell of its own (it is shown as "?").
    return 1;
  }
  return fallback_width(c);
}

void TextFrame::reset(int c, int r) {
  columns = std::max(0, c);
  rows = std::max(0, r);
  cells.assign(static_cast<std::size_t>(columns) * rows, TextCell{});
  cursor = false;
  cursor_column = cursor_row = 0;
}

int TextFrame::write(int column, int row, std::string_view utf8, std::uint8_t ink,
                     std::uint8_t paper) {
  if (row < 0 || row >= rows) return column;
  unicode::Utf8Decoder decoder;
  int at = column;
  TextCell* last = nullptr;  // the cell the marks go on
  const auto take = [&](int x) -> TextCell& {
    TextCell& cell = this->at(x, row);
    // Half of a wide character written over: its other half goes too.
    if (cell.tail && x > 0) this->at(x - 1, row).text.clear();
    if (x + 1 < columns && this->at(x + 1, row).tail) this->at(x + 1, row) = {{}, ink, paper, false};
    cell = {{}, ink, paper, false};
    return cell;
  };
  for (const char byte : utf8) {
    if (decoder.put(static_cast<unsigned char>(byte)) != unicode::Utf8Decoder::Step::character)
      continue;  // what is no character is shown by nothing
    char32_t c = decoder.code();
    if (c >= 0xFE00 && c <= 0xFE0F) continue;  // the chart's marks of which key it was
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U'?';
    const int w = cell_width(c);
    if (w == 0) {
      if (!last) {
        if (at >= columns || at < 0) continue;
        last = &take(at++);
      }
      last->text += ztext::utf8_encode(std::u32string_view(&c, 1));
      continue;
    }
    if (at < 0 || at + w > columns) break;  // cut at the edge, never wrapped
    last = &take(at);
    last->text = ztext::utf8_encode(std::u32string_view(&c, 1));
    if (w == 2) take(at + 1).tail = true;
    at += w;
  }
  return at;
}

void make_text_frame(const Screen& s, TextFrame& out) {
  if (s.graphics && s.framebuffer.width() >= cell_width_px && s.framebuffer.height() > 0) graphics_screen(s, out);
  else text_screen(s, out);
}

}  // namespace platform::terminal
