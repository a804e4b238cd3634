#include "platform/text_keys.h"

namespace platform {

namespace {

void ascii_keys(std::string_view utf8, std::deque<int>& out) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\r' || c == '\n') {
      out.push_back(13);
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else if (c == '\t' || (c >= 0x20 && c < 0x7f)) {
      out.push_back(c);
    }
  }
}

TextToKeys& conversion() {
  static TextToKeys f;
  return f;
}

}  // namespace

void text_to_keys(std::string_view utf8, std::deque<int>& out) {
  if (conversion()) conversion()(utf8, out);
  else ascii_keys(utf8, out);
}

void set_text_to_keys(TextToKeys f) { conversion() = std::move(f); }

}  // namespace platform
