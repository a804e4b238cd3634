#include "glyph/glyphcheck.h"

#include <cstdio>

#include "glyph/lang.h"

namespace glyph {

std::string check_glyph_file(dos::File* f) {
  if (!f) return "no glyph file";
  dos::fseek(f, 0, SEEK_SET);
  long records = 0, inert = 0;
  lang r;
  while (dos::fread(&r, sizeof r, 1, f) == 1) {
    ++records;
    if (r.control != 'I' && r.control != 'l' && r.control != 'L') ++inert;
  }
  dos::fseek(f, 0, SEEK_SET);
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (f->whole && f->data.size() % sizeof r != 0)
    add(std::to_string(f->data.size() % sizeof r) + " bytes after the last whole record are ignored");
  if (records == 0) add("it holds no stroke records, so only digits will show");
  // A byte lost or added shifts every later record: most then carry no known opcode.
  if (inert > 0)
    add(std::to_string(inert) + " of " + std::to_string(records) +
        " records have no move or line opcode (a damaged or foreign file?)");
  return problems;
}

}  // namespace glyph
