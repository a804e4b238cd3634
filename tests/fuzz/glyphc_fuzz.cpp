// The glyph source compiler on any text: it either refuses, with reasons on lines of the text
// in order and no bytes, or gives a glyph file the shell reads as written, each glyph one
// run of records that starts with a move, no key twice, none the shell cannot draw.
// The same text with CR LF line ends compiles the same.
//
// Input: the source text itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/source.h"
#include "platform/dos/textfile.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

bool unstorable(unsigned char b) { return b == 13 || b == 26; }

void check(std::string_view text, const glyph::Compiled& out) {
  if (!out.errors.empty()) {
    require(out.bytes.empty());
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    int before = 1;
    for (const glyph::SourceError& e : out.errors) {
      require(e.line >= before && e.line <= lines);
      require(!e.reason.empty());
      before = e.line;
    }
    return;
  }
  const std::vector<unsigned char>& b = out.bytes;
  require(b.size() % 7 == 0);
  std::set<int> finished;
  int current = -1;
  for (std::size_t at = 0; at < b.size(); at += 7) {
    const unsigned char key = b[at], op = b[at + 1];
    require(op == 'I' || op == 'L');
    require(b[at + 6] == '\n');
    for (std::size_t i = 0; i < 7; ++i) require(!unstorable(b[at + i]));
    require(!(key >= '0' && key <= '9') && key != 'i' && key != 'o' && key != 'O');
    const unsigned x = b[at + 2] | b[at + 3] << 8, y = b[at + 4] | b[at + 5] << 8;
    require(x >= 30 && y >= 30);
    if (key != current) {
      require(op == 'I');  // a glyph starts with a move
      if (current >= 0) finished.insert(current);
      require(finished.count(key) == 0);  // and is one run of records
      current = key;
    }
  }
  // The text-mode reader gives the very bytes back: nothing is dropped or cut.
  dos::File* f = dos::fopen_memory(b.data(), b.size());
  require(f != nullptr);
  for (const unsigned char byte : b) require(dos::fgetc(f) == byte);
  require(dos::fgetc(f) == -1);
  dos::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  const std::string_view text(reinterpret_cast<const char*>(data), length);
  const glyph::Compiled out = glyph::compile_source(text);
  check(text, out);

  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const glyph::Compiled again = glyph::compile_source(crlf);
  require(again.bytes == out.bytes);
  require(again.errors.size() == out.errors.size());
  for (std::size_t i = 0; i < out.errors.size(); ++i)
    require(again.errors[i].line == out.errors[i].line);
  return 0;
}
