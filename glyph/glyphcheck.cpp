#include "glyph/glyphcheck.h"

#include <cstdio>

#include "glyph/lang.h"

namespace glyph {

namespace {

bool stroke(const lang& r) { return r.control == 'I' || r.control == 'l' || r.control == 'L'; }

}  // namespace

bool foreign_glyph_file(dos::File* f) {
  if (!f) return false;
  dos::fseek(f, 0, SEEK_SET);
  // Every glyph file begins with a stroke; a file with none at all begins without one.
  lang r;
  const bool first_is_stroke = dos::fread(&r, sizeof r, 1, f) == 1 && stroke(r);
  // A stream that cannot be read is not judged: check_glyph_file names the error.
  const bool foreign = !first_is_stroke && dos::ferror(f) == 0;
  dos::fseek(f, 0, SEEK_SET);
  return foreign;
}

std::string check_glyph_file(dos::File* f) {
  if (!f) return "no glyph file";
  dos::fseek(f, 0, SEEK_SET);
  long records = 0, inert = 0;
  lang r;
  while (dos::fread(&r, sizeof r, 1, f) == 1) {
    ++records;
    if (!stroke(r)) ++inert;
  }
  const bool read_failed = dos::ferror(f) != 0;
  dos::fseek(f, 0, SEEK_SET);
  // What was read cannot be judged: a read error is named as itself, not as damage.
  if (read_failed)
    return "a read error stopped the check after " + std::to_string(records) +
           " records; glyphs past it may not draw";
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (f->whole && f->data.size() % sizeof r != 0)
    add(std::to_string(f->data.size() % sizeof r) + " bytes after the last whole record are ignored");
  if (records == 0) add("it holds no stroke records, so only digits will show");
  // Inert records are legal (they draw nothing). Only when most records are inert is it
  // worth a word: a byte lost or added shifts every later record off its opcode.
  if (inert * 2 > records)
    add(std::to_string(inert) + " of " + std::to_string(records) +
        " records have no move or line opcode and draw nothing");
  return problems;
}

}  // namespace glyph
