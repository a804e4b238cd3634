#pragma once
// The readable glyph source (docs/glyph-source.md) compiled into the bytes of a glyph file.
// Used by tools/glyphc and by the tests; it depends on nothing but the standard library, so
// the compiler can be built before the library that embeds its output.
#include <string>
#include <string_view>
#include <vector>

namespace glyph {

struct SourceError {
  int line;            // 1-based line of the source
  std::string reason;  // one sentence, no file name
};

struct Compiled {
  std::vector<unsigned char> bytes;  // the glyph file; valid only when errors is empty
  std::vector<SourceError> errors;   // every refusal, in line order
};

Compiled compile_source(std::string_view text);

// The code of a key as the source writes it ("k", "space", "code-130"); -1 when unknown.
int key_code(std::string_view key);
// How the source writes a code: the character itself when printable, else its name.
std::string key_name(unsigned char code);

}  // namespace glyph
