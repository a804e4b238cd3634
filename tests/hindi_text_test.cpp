// Hindi from outside the shell: UTF-8 Devanagari in files is shown as the keys that draw it,
// and everything else exactly as before.
#include <gtest/gtest.h>

#include <string>

#include "platform/bgi.h"
#include "platform/utf8_keys.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

using testing_support::ShellTest;
using testing_support::write_file;

// The stream as ZHAP reads it, a byte at a time.
std::string streamed(const std::string& bytes) {
  platform::Utf8Keys decoder;
  std::string out;
  for (const char b : bytes) decoder.put(static_cast<unsigned char>(b), out);
  decoder.finish(out);
  return out;
}

TEST(Utf8Keys, DevanagariBecomesKeysAndEverythingElseStaysAsItIs) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"ASCII", "FEH *.txt\n", "FEH *.txt\n"},
      {"Devanagari", "मेरा नाम कमल है।\n", "MeRa NaM KML HE\x8b\n"},
      {"the candra o", "कॉलेज", "K\x8dLeJ"},
      {"no key: a question mark", "क Ω", "K ?"},
      {"typed in keys", "K\x82 Ma", "K\x82 Ma"},  // 128..141 can never begin UTF-8
      {"keys, then UTF-8: bytes for good", "\x82 क", "\x82 \xe0\xa4\x95"},
      {"Latin-1: bytes", "caf\xe9 क", "caf\xe9 \xe0\xa4\x95"},
      {"a bad byte after UTF-8 shows as itself", "क\xff ख", "K\xff k"},
      {"a sequence cut short", "क\xe0\xa4 ख", "K\xe0\xa4 k"},
      {"an overlong form", "क\xe0\x80\x80", "K\xe0\x80\x80"},
      {"cut at the end", "क\xe0", "K\xe0"},
  };
  for (const Case& c : cases) EXPECT_EQ(streamed(c.in), c.out) << c.what;
  EXPECT_EQ(platform::display_keys("मेरा"), "MeRa");
}

class HindiFiles : public ShellTest {
 protected:
  // The drawing calls of ZHAP of `name` holding `content`.
  std::vector<bgi::Call> zhap(const std::string& name, const std::string& content) {
    write_file(root + "/" + name, content);
    calls.clear();
    x = 0;
    y = 0;
    run("ZHAP " + name);
    return calls;
  }
};

TEST_F(HindiFiles, ZhapOfUtf8LooksExactlyLikeZhapOfItsKeys) {
  const std::string text = "मेरा नाम कमल है।\r\nमैं घर जा रहा हूँ\r\n";
  const std::vector<bgi::Call> from_utf8 = zhap("kahani.txt", text);
  const std::vector<bgi::Call> from_keys = zhap("kahani.txt", "MeRa NaM KML HE\x8b\r\nMEm gR Ja RHa HUn\r\n");
  EXPECT_FALSE(from_utf8.empty());
  EXPECT_TRUE(from_utf8 == from_keys);
}

}  // namespace
