// The one UTF-8 decoder: what it takes as a character, and what it gives back as bytes that
// are none, for every stream that reads through it.
#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A character as its code point, a byte that is none as -1 - byte.
std::vector<long> decode(const std::string& bytes) {
  using Step = unicode::Utf8Decoder::Step;
  unicode::Utf8Decoder d;
  std::vector<long> out;
  const auto give_back = [&] {
    for (int i = 0; i < d.held_size(); ++i) out.push_back(-1 - d.held()[i]);
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    switch (d.put(b)) {
      case Step::partial: ++i; break;
      case Step::character: out.push_back(static_cast<long>(d.code())); ++i; break;
      case Step::stray: out.push_back(-1 - b); ++i; break;
      case Step::broken: give_back(); break;  // the same byte again
    }
  }
  if (d.pending()) give_back();
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<long> expected;
};

TEST(Utf8Decoder, TakesOnlyWellFormedCharacters) {
  const Case cases[] = {
      {"ASCII", "A\n", {'A', '\n'}},
      {"two, three and four bytes", "\xC3\xA9\xE0\xA4\x95\xF0\x9F\x98\x80", {0xE9, 0x915, 0x1F600}},
      {"overlong two", "\xC0\xAF", {-1 - 0xC0, -1 - 0xAF}},
      {"overlong three", "\xE0\x80\xAF", {-1 - 0xE0, -1 - 0x80, -1 - 0xAF}},
      {"surrogate", "\xED\xA0\x80", {-1 - 0xED, -1 - 0xA0, -1 - 0x80}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {-1 - 0xF4, -1 - 0x90, -1 - 0x80, -1 - 0x80}},
      {"broken by ASCII, which still counts", "\xE0\xA4" "A", {-1 - 0xE0, -1 - 0xA4, 'A'}},
      {"broken by a new lead", "\xE0\xE0\xA4\x95", {-1 - 0xE0, 0x915}},
      {"unfinished at the end", "\xE0\xA4", {-1 - 0xE0, -1 - 0xA4}},
      {"stray continuation", "\x80" "a", {-1 - 0x80, 'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.expected) << c.what;
}

}  // namespace
