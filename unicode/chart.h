#pragma once
// The key assignment (data/keys.tsv) read into rows: which key codes stand for which code
// points. The converter is built from these rows and nothing else, so it follows the chart.
#include <string>
#include <string_view>
#include <vector>

namespace ztext {

struct KeyRow {
  std::vector<unsigned char> codes;  // one key, or a sequence that reads as one letter (A a)
  std::u32string text;               // the code points it stands for, as the table gives them
  std::string name;                  // the romanised name
  std::string cls;                   // consonant, vowel-sign, independent-vowel, sign, ...
  char altgr = 0;                    // the key that types it with AltGr held, 0 for none
  int line = 0;                      // 1-based line of the table
};

struct ChartError {
  int line;            // 1-based line of the table
  std::string reason;  // one sentence, no file name
};

struct Chart {
  std::vector<KeyRow> rows;        // in the table's order: the first of equal texts is preferred
  std::vector<ChartError> errors;  // every refusal; the rows are not to be used when any
};

// Reads the table: '#' lines are comments, the first other line names the tab-separated
// columns (codes, unicode, name and class are needed; altgr is read when present; others
// are ignored).
Chart parse_chart(std::string_view tsv);

// The table as it was when the tool was built (data/keys.tsv, embedded).
const Chart& builtin_chart();

}  // namespace ztext
