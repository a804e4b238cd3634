#include "glyph/source.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>

namespace glyph {

namespace {

struct Named {
  const char* name;
  int code;
};
constexpr std::array<Named, 10> names = {{{"nul", 0},   {"bs", 8},     {"tab", 9},
                                          {"lf", 10},   {"cr", 13},    {"eof", 26},
                                          {"esc", 27},  {"space", 32}, {"hash", 35},
                                          {"backslash", 92}}};
constexpr Named del_name = {"del", 127};

// A byte the text-mode reading drops (13) or stops at (26): no record may hold one.
bool unstorable(unsigned v) { return v == 13 || v == 26; }

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool parse_number(std::string_view s, long& v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// Why a coordinate cannot go into a record, or empty when it can.
std::string coordinate_fault(const char* axis, long v) {
  if (v < 30)
    return std::string(axis) + " = " + std::to_string(v) +
           " is below 30, left of or above the origin: it would wrap far off the screen";
  if (v > 65535)
    return std::string(axis) + " = " + std::to_string(v) + " does not fit in 16 bits";
  if (unstorable(static_cast<unsigned>(v) & 0xFF) || unstorable(static_cast<unsigned>(v) >> 8))
    return std::string(axis) + " = " + std::to_string(v) +
           " has a byte 13 or 26, which the text-mode reading drops or stops at";
  return {};
}

}  // namespace

int key_code(std::string_view key) {
  if (key.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (c > 32 && c < 127 && c != '#') return c;
    return -1;
  }
  for (const Named& n : names)
    if (key == n.name) return n.code;
  if (key == del_name.name) return del_name.code;
  if (key.substr(0, 5) == "code-") {
    long v = 0;
    if (parse_number(key.substr(5), v) && v >= 0 && v <= 255) return static_cast<int>(v);
  }
  return -1;
}

std::string key_name(unsigned char code) {
  for (const Named& n : names)
    if (n.code == code) return n.name;
  if (code == del_name.code) return del_name.name;
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "code-" + std::to_string(code);
}

Compiled compile_source(std::string_view text) {
  Compiled out;
  std::map<int, int> defined;  // key code -> line of its header
  int key = -1;                // the glyph being read; -1 before any, or after a bad header
  bool in_glyph = false;
  bool pen_placed = false;
  int line_no = 0;

  const auto refuse = [&](std::string reason) {
    out.errors.push_back({line_no, std::move(reason)});
  };
  const auto record = [&](bool move, long x, long y) {
    const unsigned char r[7] = {static_cast<unsigned char>(key),
                                static_cast<unsigned char>(move ? 'I' : 'L'),
                                static_cast<unsigned char>(x & 0xFF),
                                static_cast<unsigned char>(x >> 8),
                                static_cast<unsigned char>(y & 0xFF),
                                static_cast<unsigned char>(y >> 8),
                                '\n'};
    out.bytes.insert(out.bytes.end(), r, r + 7);
  };

  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_no;
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    std::vector<std::string_view> w = words(line);

    if (w[0] == "glyph") {
      in_glyph = true;
      key = -1;
      pen_placed = false;
      if (w.size() != 3) {
        refuse("a glyph header is \"glyph KEY NAME\"");
        continue;
      }
      bool name_ok = true;
      for (char c : w[2])
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) name_ok = false;
      if (!name_ok) refuse("the name \"" + std::string(w[2]) + "\" is not one word of letters, digits, _ or -");
      const int code = key_code(w[1]);
      if (code < 0) {
        refuse("unknown key name \"" + std::string(w[1]) + "\"");
      } else if (unstorable(static_cast<unsigned>(code))) {
        refuse("key code " + std::to_string(code) +
               " cannot be stored: the text-mode reading drops 13 and stops at 26");
      } else if (code >= '0' && code <= '9') {
        refuse("digits are drawn as text; records of key " + std::string(w[1]) + " are never read");
      } else if (code == 'i' || code == 'o' || code == 'O') {
        refuse("the key " + std::string(w[1]) +
               " draws the glyphs a, I, e or E, never a glyph of its own");
      } else if (const auto seen = defined.find(code); seen != defined.end()) {
        refuse("key " + std::string(w[1]) + " is defined twice (first on line " +
               std::to_string(seen->second) + ")");
      } else {
        defined[code] = line_no;
        key = code;
      }
      if (!name_ok) key = -1;
      continue;
    }

    if (!in_glyph) {
      refuse("a stroke line before the first \"glyph KEY NAME\" header");
      continue;
    }
    const bool continues = w[0] == "-";
    if (continues) w.erase(w.begin());
    if (continues && !pen_placed) {
      refuse("a line before the glyph's first move: \"-\" needs a polyline to go on from");
      continue;
    }
    if (w.empty()) {
      refuse("a \"-\" line without points");
      continue;
    }
    if (!continues && w.size() == 1) {
      refuse("a polyline of one point draws nothing; a dot is \"x,y x,y\"");
      continue;
    }
    bool first = !continues;
    for (std::string_view p : w) {
      const std::size_t comma = p.find(',');
      long x = 0, y = 0;
      if (comma == std::string_view::npos || !parse_number(p.substr(0, comma), x) ||
          !parse_number(p.substr(comma + 1), y)) {
        refuse("\"" + std::string(p) + "\" is not a point x,y of whole numbers");
        first = false;
        continue;
      }
      std::string fault = coordinate_fault("x", x);
      if (fault.empty()) fault = coordinate_fault("y", y);
      if (!fault.empty()) refuse("point " + std::string(p) + ": " + fault);
      else if (key >= 0) record(first, x, y);
      first = false;
    }
    pen_placed = true;
  }
  if (!out.errors.empty()) out.bytes.clear();
  return out;
}

}  // namespace glyph
