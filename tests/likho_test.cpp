// The text-file writer: the bytes of the file from typed keys, the erase, and failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/bgi/screen.h"
#include "glyph/globals.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_fixture.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

class Likho : public testing_support::ShellTest {
 protected:
  // Writes a file by typing `keys` (an Escape is added unless the keys run out first).
  std::string write(const std::string& keys) {
    start(keys + "\x1b");
    run("LIKHO note.txt");
    return read_file(root + "/note.txt");
  }
};

TEST_F(Likho, TheFileHoldsWhatWasTyped) {
  struct Case {
    const char* what;
    std::string keys;
    std::string file;
  } cases[] = {
      {"Escape first leaves an empty file", "", ""},
      {"Enter on an empty line", "\r", "\r\n"},
      {"text after the last Enter has no line end", "ab\rcd", "ab\r\ncd"},
      {"Escape right after Enter", "ab\r", "ab\r\n"},
      {"57 ordinary keys end the line", std::string(57, 'k'), std::string(57, 'k') + "\r\n"},
      {"56 do not", std::string(56, 'k'), std::string(56, 'k')},
      {"Backspace on an empty line", "\b\bab", "ab"},
      {"Backspace takes the last code", "abc\bd", "abd"},
      {"Backspace after a vowel sign", "ke\b", "k"},
      {"Ctrl+Enter is text that becomes a line break", "a\nb", "a\r\nb"},
      {"an extended key does nothing", std::string("first\0Ksecond\r", 14), "firstsecond\r\n"},
      {"an extended key's scan code is never a key", std::string("a\0\x1b" "b\0\bc\0\rd", 11),
       "abcd"},
      // "e" is a sign that does not advance: only the buffer's 99 codes end such a line.
      {"98 codes", std::string(98, 'e'), std::string(98, 'e')},
      {"99 codes fit on the line", std::string(99, 'e'), std::string(99, 'e')},
      {"a 100th code starts the next line", std::string(100, 'e'),
       std::string(99, 'e') + "\r\ne"},
      {"Backspace after 99 codes erases the 99th", std::string(99, 'e') + "\bk",
       std::string(98, 'e') + "k"},
      {"Enter after 99 codes ends the line", std::string(99, 'e') + "\rk",
       std::string(99, 'e') + "\r\nk"},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.keys), c.file) << c.what;
}

TEST_F(Likho, AnExtendedKeyDrawsNothing) {
  write("ab");
  const std::vector<bgi::Call> plain = calls;
  write(std::string("a\0Kb", 4));
  EXPECT_TRUE(calls == plain);
}

TEST_F(Likho, AnExistingFileIsEmptiedAtOnce) {
  write_file(root + "/note.txt", "old text");
  EXPECT_EQ(write(""), "");
}

TEST_F(Likho, KeysRunningOutSaveEverythingTyped) {
  // At the end of input every key reads as Escape (as after a closed window): the file is
  // saved with what was typed so far.
  start("first\rsec");
  run("LIKHO note.txt");
  EXPECT_EQ(read_file(root + "/note.txt"), "first\r\nsec");
}

// Backspace draws the line again from its keys: the picture and the cursor are those of the
// keys left, whatever advance the erased ones had.
TEST_F(Likho, BackspaceLeavesTheLineOfTheKeysItHolds) {
  const struct {
    const char* what;
    std::string keys, same_as;
  } cases[] = {
      {"a consonant", "kl\b", "k"},
      {"a vowel sign without advance", "kke\b", "kk"},
      {"half advances", "aaaa\b\b\b\bKHaNI", "KHaNI"},
      {"a sign below", "ku\bl", "kl"},
      {"everything", "abc\b\b\b", ""},
      {"at the start of the line", "e\b", ""},
      {"on the second line", "kk\rKHae\b\bI", "kk\rKHI"},
  };
  auto picture = [this](const std::string& keys) {
    start(keys + "\x1b");
    draw_real_glyphs();
    x = 0;
    y = 40;
    run("LIKHO note.txt");
    return std::pair{platform::screen().framebuffer.linear(), x};
  };
  for (const auto& c : cases) {
    const auto [pixels, at] = picture(c.keys);
    const auto [want_pixels, want_at] = picture(c.same_as);
    EXPECT_EQ(at, want_at) << c.what;
    EXPECT_GE(at, 0) << c.what;
    EXPECT_TRUE(pixels == want_pixels) << c.what;
  }
  EXPECT_EQ(bgi::getcolor(), 2);  // the drawing colour is back
}

TEST_F(Likho, ANameThatCannotBeCreatedGivesOnlyTheMessageAndReadsNoKey) {
  start("abc\x1b");
  run("LIKHO nodir\\note.txt");
  EXPECT_EQ(origins().size(), 22u);
  for (int colour : colours()) EXPECT_EQ(colour, 4);
  EXPECT_EQ(dos::getch(), 'a');  // the keys are still waiting
}

TEST_F(Likho, ANameThatStandsForTwoFilesIsRefused) {
  start("abc\x1b");
  write_file(root + "/a.txt", "lower");
  write_file(root + "/A.TXT", "upper");
  run("LIKHO a.Txt");
  EXPECT_EQ(origins().size(), 22u);  // only the failure message
  for (int colour : colours()) EXPECT_EQ(colour, 4);
  EXPECT_EQ(read_file(root + "/a.txt"), "lower");
  EXPECT_EQ(read_file(root + "/A.TXT"), "upper");
  EXPECT_NE(::access((root + "/a.Txt").c_str(), F_OK), 0);  // no third file
}

TEST_F(Likho, ADiskThatIsFullIsReported) {
  platform::reset_drives({{'C', root}, {'Z', "/"}}, root);
  start("text\rmore\x1b");
  platform::reset_drives({{'C', root}, {'Z', "/"}}, root);
  run("LIKHO Z:\\dev\\full");
  // The keys were echoed, then the failure message came at the end.
  ASSERT_GE(origins().size(), 22u);
  const std::vector<int> colour = colours();
  for (size_t i = colour.size() - 22; i < colour.size(); ++i) EXPECT_EQ(colour[i], 4);
}

TEST_F(Likho, LikhoAloneGoesToTheCommandProcessor) {
  run("LIKHO");
  EXPECT_EQ(commands, std::vector<std::string>{"  LIKHO  "});
}

}  // namespace

namespace {

// The whole program, as a user types it: the file's bytes are what was typed.
TEST(LikhoSession, AScriptedRunWritesExactlyTheTypedLines) {
  const std::string root = testing_support::temp_dir("likho-run");
  const testing_support::Run r = testing_support::run_zarvik(
      "xLIKHO Patr.txt\rKMLa kel\b\rDUSRI PNKTI\x1b\x1bx",
      {{"ZARVIK_DRIVE_C", root}, {"COMSPEC", "/bin/sh"}}, root);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(root + "/Patr.txt"), "KMLa ke\r\nDUSRI PNKTI");
}

}  // namespace
