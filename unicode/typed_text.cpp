#include "unicode/typed_text.h"

#include "unicode/convert.h"

namespace platform {

namespace {

// One ASCII character as typed: itself, Enter for a line end, nothing for another control.
void type_ascii(std::string_view text, std::size_t& i, TypedKeys& out) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c == '\r' || c == '\n') {
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out.keys.push_back(13);
  } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
    ++out.dropped;
  } else {
    out.keys.push_back(static_cast<char>(c));
  }
  ++i;
}

}  // namespace

TypedKeys keys_from_text(std::string_view utf8) {
  const ztext::Converter& converter = ztext::builtin_converter();
  TypedKeys out;
  // ASCII is typed as it is (the converter would take a Latin letter for a letter with no
  // key); each run of anything else goes through the conversion as one piece, so that a
  // syllable's signs stay with their letter.
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      type_ascii(utf8, i, out);
      continue;
    }
    std::size_t end = i;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
    out.unknown += converter.append_keys(utf8.substr(i, end - i), out.keys);
    i = end;
  }
  return out;
}

}  // namespace platform
