#include "unicode/chart.h"

#include <algorithm>
#include <charconv>

extern const unsigned char zarvik_keys_tsv[];
extern const unsigned long zarvik_keys_tsv_size;

namespace ztext {
namespace {

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Whole decimal or hexadecimal number, nothing else; false when out of [0, max].
bool number(std::string_view s, int base, unsigned long max, unsigned long& value) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  return ec == std::errc() && end == s.data() + s.size() && value <= max;
}

// Blank-separated fields, empty ones skipped.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::string_view w : split(s, ' '))
    if (!w.empty()) out.push_back(w);
  return out;
}

// An AltGr cell: "-" or nothing for none, else one printable key written as the keys
// column writes it.
bool altgr_key(std::string_view cell, char& key) {
  key = 0;
  if (cell.empty() || cell == "-") return true;
  if (cell == "backslash") key = '\\';
  else if (cell == "hash") key = '#';
  else if (cell.size() == 1 && cell[0] > ' ' && cell[0] < 0x7f) key = cell[0];
  return key != 0;
}

}  // namespace

Chart parse_chart(std::string_view tsv) {
  Chart chart;
  int col_codes = -1, col_unicode = -1, col_name = -1, col_class = -1, col_altgr = -1;
  bool header = false;
  int line_no = 0;
  for (std::string_view line : split(tsv, '\n')) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> cells = split(line, '\t');
    if (!header) {
      header = true;
      for (size_t i = 0; i < cells.size(); ++i) {
        const int c = static_cast<int>(i);
        if (cells[i] == "codes") col_codes = c;
        if (cells[i] == "unicode") col_unicode = c;
        if (cells[i] == "name") col_name = c;
        if (cells[i] == "class") col_class = c;
        if (cells[i] == "altgr") col_altgr = c;
      }
      if (col_codes < 0 || col_unicode < 0 || col_name < 0 || col_class < 0) {
        chart.errors.push_back({line_no, "the header must name the columns codes, unicode, name "
                                         "and class"});
        return chart;
      }
      continue;
    }
    const int needed = std::max({col_codes, col_unicode, col_name, col_class});
    if (static_cast<int>(cells.size()) <= needed) {
      chart.errors.push_back({line_no, "too few columns"});
      continue;
    }
    KeyRow row;
    row.line = line_no;
    row.name = cells[col_name];
    row.cls = cells[col_class];
    bool ok = true;
    for (std::string_view w : words(cells[col_codes])) {
      unsigned long v = 0;
      if (!number(w, 10, 255, v)) ok = false;
      row.codes.push_back(static_cast<unsigned char>(v));
    }
    if (!ok || row.codes.empty()) {
      chart.errors.push_back({line_no, "codes must be key codes from 0 to 255"});
      continue;
    }
    for (std::string_view w : words(cells[col_unicode])) {
      unsigned long v = 0;
      if (w.size() < 6 || w.substr(0, 2) != "U+" || !number(w.substr(2), 16, 0x10FFFF, v) ||
          (v >= 0xD800 && v <= 0xDFFF)) {
        ok = false;
        break;
      }
      row.text.push_back(static_cast<char32_t>(v));
    }
    if (!ok || row.text.empty()) {
      chart.errors.push_back({line_no, "unicode must be code points written U+XXXX"});
      continue;
    }
    if (col_altgr >= 0 && col_altgr < static_cast<int>(cells.size()) &&
        !altgr_key(cells[col_altgr], row.altgr)) {
      chart.errors.push_back({line_no, "altgr must be one printable key, backslash, hash or -"});
      continue;
    }
    if (row.altgr && std::any_of(chart.rows.begin(), chart.rows.end(),
                                 [&](const KeyRow& r) { return r.altgr == row.altgr; })) {
      chart.errors.push_back({line_no, "this AltGr key already has a row"});
      continue;
    }
    const bool repeated = std::any_of(chart.rows.begin(), chart.rows.end(),
                                      [&](const KeyRow& r) { return r.codes == row.codes; });
    if (repeated) {
      chart.errors.push_back({line_no, "these codes already have a row"});
      continue;
    }
    chart.rows.push_back(std::move(row));
  }
  if (!header) chart.errors.push_back({1, "no header line"});
  return chart;
}

const Chart& builtin_chart() {
  static const Chart chart = parse_chart(std::string_view(
      reinterpret_cast<const char*>(zarvik_keys_tsv), zarvik_keys_tsv_size));
  return chart;
}

}  // namespace ztext
