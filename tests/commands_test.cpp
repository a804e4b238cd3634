// The command interpreter: word splitting, dispatch, the pass-through line, the failure
// report, and the built-in commands that need no keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/drives.h"
#include "platform/dos/system.h"
#include "glyph/globals.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

using testing_support::read_file;
using testing_support::ShellTest;
using testing_support::write_file;

std::vector<std::string> words_of(const std::string& line) {
  cmd::WordTable w;
  cmd::split(line.c_str(), w);
  std::vector<std::string> out;
  for (unsigned i = 0; i <= w.np; ++i) out.emplace_back(reinterpret_cast<const char*>(w.para[i]));
  return out;
}

TEST(Split, WordsAreSeparatedBySpacesOnly) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"FEH", {"FEH"}},
      {"   FEH   ", {"FEH"}},
      {"copy   a  b", {"copy", "a", "b"}},
      {"FEH  X", {"FEH", "X"}},
      {"", {""}},
      {"     ", {""}},
      {"a\tb", {"a\tb"}},
      {"FE\bH x", {"FE\bH", "x"}},
      {"a b ", {"a", "b"}},
      {" x", {"x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(words_of(c.line), c.words) << "[" << c.line << "]";
}

TEST(Split, EveryLineThatFitsTheBufferFitsTheTable) {
  std::string many;
  for (int i = 0; i < 99; ++i) many += "w ";
  many += "w";  // 199 characters, 100 words
  EXPECT_EQ(words_of(many).size(), 100u);
  const std::string one_long(199, 'q');
  EXPECT_EQ(words_of(one_long), std::vector<std::string>{one_long});
}

class Dispatch : public ShellTest {};

TEST_F(Dispatch, LinesThatAreNotBuiltInsGoToTheProcessorRebuilt) {
  struct Case {
    const char* line;
    const char* handed_on;
  } cases[] = {
      {"copy   a  b", "  copy  a  b  "},
      {"", "    "},
      {"    ", "    "},
      {"saf", "  saf  "},
      {"Saf x", "  Saf  x  "},
      {"BDLFEH", "  BDLFEH  "},
      {"LIKHO", "  LIKHO  "},
      {"feh", "  feh  "},
      {"FEH\b", "  FEH\b  "},
  };
  for (const Case& c : cases) {
    commands.clear();
    run(c.line);
    ASSERT_EQ(commands.size(), 1u) << c.line;
    EXPECT_EQ(commands[0], c.handed_on) << c.line;
    EXPECT_TRUE(calls.empty()) << c.line;  // no failure message
  }
}

TEST_F(Dispatch, FiveLongWordsMakeA107CharacterLine) {
  const std::string w(19, 'w');
  run(w + " " + w + " " + w + " " + w + " " + w);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].size(), 107u);
}

TEST_F(Dispatch, ALineWhoseRebuiltFormWouldNotFitIsRefusedBeforeAnythingRuns) {
  std::string line;
  // 1,366 characters, rebuilt 2 + 683 * 3 = 2,051: more than the line buffer's 2,048.
  for (int i = 0; i < 683; ++i) line += "w ";
  run(line);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(origins().size(), 22u);  // 19 characters, three of them drawn as two glyphs
}

TEST_F(Dispatch, BuiltInsRunThemselves) {
  run("   SAF   ");
  EXPECT_TRUE(commands.empty());
  y = 100;
  run("sAF and more");
  EXPECT_EQ(y, 0);
  run("FEH");
  EXPECT_TRUE(commands.empty());     // the listing needs no command processor
  EXPECT_STREQ(txt, "dir > urdir");  // the line buffer keeps the listing command
}

TEST_F(Dispatch, TheFailureMessageFollowsTheColour) {
  system_result = -1;
  struct Case {
    float colour;
    int message, after;
  } cases[] = {{2.0f, 4, 2}, {4.0f, 15, 4}, {5.0f, 4, 5}};
  for (const Case& c : cases) {
    clr = c.colour;
    bgi::setcolor(static_cast<int>(c.colour));
    calls.clear();
    x = 30;
    y = 40;
    run("nosuchcommand");
    ASSERT_EQ(origins().size(), 22u);
    for (int colour : colours()) EXPECT_EQ(colour, c.message);
    EXPECT_EQ(origins().front(), std::make_pair(30, 40));
    EXPECT_EQ(bgi::getcolor(), c.after);
    EXPECT_EQ(x, 30);  // the cursor stays
    EXPECT_EQ(y, 40);
  }
}

TEST_F(Dispatch, RngbdlTakesOneToFifteenAndIgnoresTheRest) {
  struct Case {
    const char* line;
    float colour;
  } cases[] = {
      {"RNGBDL 15", 15}, {"RNGBDL 1", 1},       {"RNGBDL 0", 2},        {"RNGBDL 16", 2},
      {"RNGBDL -4", 2},  {"RNGBDL 257", 2},     {"RNGBDL abc", 2},      {"RNGBDL 7abc", 7},
      {"RNGBDL +3", 3},  {"RNGBDL \t9", 9},     {"RNGBDL", 2},          {"RNGBDL 5 9", 5},
      {"RNGBDL 4294967298", 2},                 {"RNGBDL -4294967295", 2},
  };
  for (const Case& c : cases) {
    clr = 2.0f;
    bgi::setcolor(2);
    run(c.line);
    EXPECT_EQ(clr, c.colour) << c.line;
    EXPECT_EQ(bgi::getcolor(), static_cast<int>(c.colour)) << c.line;
    EXPECT_TRUE(commands.empty()) << c.line;
  }
}

TEST_F(Dispatch, BdlfehChangesTheDirectoryAndAMissingOneChangesNothing) {
  ::mkdir((root + "/docs").c_str(), 0755);
  char before[150], after[150];
  dos::getcwd(before, sizeof before);
  run("BDLFEH nosuch");
  dos::getcwd(after, sizeof after);
  EXPECT_STREQ(before, after);
  EXPECT_TRUE(calls.empty());
  run("BDLFEH DOCS");
  dos::getcwd(after, sizeof after);
  EXPECT_STREQ(after, "C:\\docs");
  run("BDLFEH ..");
  dos::getcwd(after, sizeof after);
  EXPECT_STREQ(after, "C:\\");
}

// What FEH lists for its argument: the listing in urdir, or the failure message with nothing
// run and the old urdir kept. Patterns are matched ignoring case, as DOS does.
TEST_F(Dispatch, FehListsWhatItsArgumentNamesOnTheDrive) {
  ::mkdir((root + "/sub").c_str(), 0755);
  write_file(root + "/sub/inner.txt", "1");
  write_file(root + "/One.TXT", "1");
  write_file(root + "/two.dat", "2");
  // The line `dir PATH > urdir` may have as many characters as the line buffer takes
  // (2,047), whatever the host path: DOS's 123 are not kept. A name longer than the screen
  // line is listed on lines of 58.
  const std::string name(109, 'n');
  ::mkdir((root + "/L").c_str(), 0755);
  write_file(root + "/L/" + name, "");
  // Directories below L whose DOS path makes the line 2,047 and 2,048 characters long.
  auto chain = [&](std::size_t length, char fill) {
    std::string dos = "L", host = root + "/L";
    while (dos.size() < length) {
      const std::size_t part = std::min<std::size_t>(200, length - dos.size() - 1);
      dos += "\\" + std::string(part, fill);
      host += "/" + std::string(part, fill);
      ::mkdir(host.c_str(), 0755);
    }
    write_file(host + "/inside.txt", "");
    return dos;
  };
  const std::string longest = chain(2047 - 12, 'p'), too_long = chain(2048 - 12, 'q');
  const std::string long_listed = std::string(58, 'n') + "\n" + std::string(51, 'n') + "\n";
  struct Case {
    std::string line;
    const char* listing;  // nullptr: the failure message
  } cases[] = {
      {"FEH", "L  One.TXT  sub  two.dat  urdir\n"},
      {"FEH sub", "inner.txt\n"},
      {"FEH SUB\\INNER.TXT", "inner.txt\n"},
      {"FEH *.txt", "One.TXT\n"},
      {"FEH sub/*", "inner.txt\n"},
      {"FEH nosuch extra words", nullptr},
      {"FEH *.nothing", nullptr},
      {"FEH */inner.txt", nullptr},  // a pattern only in the last part
      {"FEH -l", nullptr},
      {"FEH x;rm", nullptr},
      {"FEH ..", nullptr},
      {"FEH L\\" + name, long_listed.c_str()},
      {"FEH " + longest, "inside.txt\n"},
      {"FEH " + too_long, nullptr},
  };
  for (const Case& c : cases) {
    write_file(root + "/urdir", "");
    calls.clear();
    run(c.line);
    EXPECT_TRUE(commands.empty()) << c.line;
    EXPECT_EQ(read_file(root + "/urdir"), c.listing ? c.listing : "") << c.line;
    const bool failed = origins().size() == 22u && colours().front() == 4;
    EXPECT_EQ(failed, c.listing == nullptr) << c.line;
  }
}

// A pattern matching more names than one `dir` can take (their text is larger than what exec
// takes, ARG_MAX) lists them all, in order; a listing that fails keeps the urdir before it.
TEST_F(Dispatch, FehListsAnyNumberOfNamesAndAFailureKeepsUrdir) {
  constexpr int count = 50000;  // 50000 names of 49 characters: 2.5 MB
  ::mkdir((root + "/many").c_str(), 0755);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back("many_" + std::string(38, 'n') + std::to_string(100000 + i));
    write_file(root + "/many/" + names.back(), "");
  }
  ASSERT_EQ(dos::chdir("many"), 0);
  write_file(root + "/many/urdir", "the listing before\n");
  run("FEH MANY*");
  ASSERT_FALSE(colours().empty());
  EXPECT_EQ(colours().front(), 2) << "the failure message, not the listing";
  const std::string listing = read_file(root + "/many/urdir");
  std::size_t at = 0;
  for (const std::string& name : names) {
    at = listing.find(name, at);
    ASSERT_NE(at, std::string::npos) << name << " is not listed after the name before it";
  }

  // `dir` cannot be run: the failure message, and urdir as it was (or still missing).
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", "/nonexistent", 1);
  for (const bool existed : {true, false}) {
    if (existed) write_file(root + "/many/urdir", "the listing before\n");
    else ::unlink((root + "/many/urdir").c_str());
    calls.clear();
    run("FEH");
    EXPECT_EQ(origins().size(), 22u);
    EXPECT_EQ(colours().front(), 4);
    EXPECT_EQ(read_file(root + "/many/urdir"), existed ? "the listing before\n" : "");
    EXPECT_EQ(::access((root + "/many/urdir").c_str(), F_OK) == 0, existed);
  }
  ::setenv("PATH", path.c_str(), 1);
  // Nothing of the attempts is left beside it.
  int others = 0;
  for (const auto& e : std::filesystem::directory_iterator(root + "/many"))
    if (e.path().filename().string().rfind("many_", 0) != 0) ++others;
  EXPECT_EQ(others, 0);
}

// Real Hindi file names (words of Debian's Hindi dictionary): their signs take no column,
// so a line of them holds more characters than columns.
const char* const hindi_names[] = {
    "प्रकिया.txt", "निरुपमा.doc", "जितवाया.dat", "ग़रीबी", "प्रतिष्ठानों.txt", "ल्यूकोसाइट.png",
    "स्केल.txt", "त्रुटियों.doc", "रिवायत.dat", "तालमेल", "प्रतिद्वंद्वियों.txt", "लोकदल.png",
    "अड्डो.txt", "टेंपटेशन.doc", "साहसिक.dat", "अपनाया", "बायें.txt", "ख़ूँख़ार.png",
    "खदेड़ा.txt", "होलीधोरा.doc", "नर्तकी.dat", "ग़ैरसरकारी", "डाकखानों.txt", "साँची.png",
    "स्खलन.txt", "शैवालों.doc", "वायग्रा.dat", "इरादों", "कामरान.txt", "विकेटों.png",
    "अशिक्षा.txt", "बल्ले.doc", "तोएबिन.dat", "जयानंदा", "उपचार.txt", "पहुँचाकर.png",
    "भोजपुरी.txt", "कितनी.doc", "रुद्रप्रयाग.dat", "सीतापाड़ा", "अपनेसैन्य.txt", "कार्ल.png",
    "कटिबद्ध.txt", "क्रिकेटः.doc", "सौदागर.dat", "गुसाईं", "इंफ़ोसिस.txt", "ढ़ूँढ़ने.png",
    "नमकीन.txt", "जाऊँगा.doc", "शेरगिल.dat", "अमृतसर", "शक्ति.txt", "लौटें.png",
    "ग्रस्त.txt", "बहुधर्मी.doc", "इन्सानी.dat", "दुश्मन", "फँसें.txt", "क्लाइव.png",
    "करुँगा.txt", "सिलिगुड़ी.doc", "ऑर्डर.dat", "फ़ुटबॉल", "अफ़वाहों.txt", "सिकुड़ना.png",
    "साइमन.txt", "महीनों.doc", "प्रीडेटर.dat", "जिज्ञासाओं", "अफ़सरों.txt", "एन्कोड.png",
    "कैथरीन.txt", "उसपेन्स्की.doc", "बोस्टन.dat", "फ़र्क़", "बताता.txt", "युनिसेफ़.png",
    "तूफ़ान.txt", "रनतीसी.doc"};

// FEH of folders of 5 to 80 real Hindi names: the listing is `dir`'s own, line for line
// (its lines are laid out by display width and all fit), so no name is cut in two.
TEST_F(Dispatch, FehListsHindiNamesWholeAsDirLaysThemOut) {
  for (const std::size_t count : {5u, 7u, 12u, 30u, 80u}) {
    const std::string folder = "hindi" + std::to_string(count);
    ASSERT_EQ(::mkdir((root + "/" + folder).c_str(), 0755), 0);
    for (std::size_t i = 0; i < count; ++i) write_file(root + "/" + folder + "/" + hindi_names[i], "");
    ASSERT_EQ(dos::chdir(folder.c_str()), 0);
    run("FEH");
    ASSERT_EQ(dos::chdir(".."), 0);
    const std::string listing = read_file(root + "/" + folder + "/urdir");
    const std::string command = "cd '" + root + "/" + folder + "' && LC_ALL=C.UTF-8 dir -w 58 -T 0";
    std::string by_dir;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) by_dir.append(buffer, n);
      ::pclose(p);
    }
    ASSERT_FALSE(by_dir.empty()) << command;
    EXPECT_EQ(listing, by_dir) << count << " names";
    for (std::size_t i = 0; i < count; ++i)
      EXPECT_NE(listing.find(hindi_names[i]), std::string::npos) << hindi_names[i] << " is cut";
  }
}

// The real command processor: the listing lands in the current directory, and nothing in
// FEH's argument can start a second command.
TEST_F(Dispatch, FehRunsTheListingInTheCurrentDirectory) {
  dos::set_system_hook(nullptr);
  write_file(root + "/one.txt", "1");
  write_file(root + "/two.dat", "2");
  run("FEH *.txt");
  const std::string listing = read_file(root + "/urdir");
  EXPECT_NE(listing.find("one.txt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("two.dat"), std::string::npos) << listing;
  EXPECT_FALSE(origins().empty());  // the listing was drawn
  run("FEH x;touch\tpwned");
  EXPECT_TRUE(read_file(root + "/pwned").empty());
  EXPECT_NE(::access((root + "/pwned").c_str(), F_OK), 0);
}

TEST_F(Dispatch, ZhapShowsAFileWithALineAdvanceAtEachLineFeed) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<int, int>> origins;
  } cases[] = {
      {"empty file", "", {}},
      {"A CR LF B", "A\r\nB", {{0, 0}, {0, 22}}},
      {"no final newline", "bc\nbc", {{0, 0}, {11, 0}, {0, 22}, {11, 22}}},
      {"final newline draws nothing", "a\n", {{0, 0}}},
      {"byte 26 ends the text", std::string("a\x1a" "b", 3), {{0, 0}}},
  };
  for (const Case& c : cases) {
    write_file(root + "/f.txt", c.bytes);
    calls.clear();
    x = 0;
    y = 0;
    run("ZHAP f.txt");
    EXPECT_EQ(origins(), c.origins) << c.what;
    EXPECT_EQ(fp1, nullptr) << c.what;  // closed again
  }
}

// A line wider than the screen goes on at the start of the next one: 58 full advances or 128
// half ones to a line, at any length (x never wraps round), and a sign stays on its letter.
TEST_F(Dispatch, ZhapFoldsALongLineAtTheRightEdge) {
  const auto columns = [this](const std::string& text) {
    write_file(root + "/long.txt", text);
    calls.clear();
    x = 0;
    y = 0;
    run("ZHAP long.txt");
    std::vector<int> xs;
    for (const auto& [ox, oy] : origins()) xs.push_back(ox);
    return xs;
  };
  const std::vector<int> letters = columns(std::string(7000, 'b'));
  ASSERT_EQ(letters.size(), 7000u);
  for (std::size_t i = 0; i < letters.size(); ++i) ASSERT_EQ(letters[i], i % 58 * 11) << i;
  const std::vector<int> halves = columns(std::string(300, 'a'));
  ASSERT_EQ(halves.size(), 300u);
  for (std::size_t i = 0; i < halves.size(); ++i) ASSERT_EQ(halves[i], i % 128 * 5) << i;
  std::string signed_letters;
  for (int i = 0; i < 100; ++i) signed_letters += "ke";
  const std::vector<int> with_signs = columns(signed_letters);
  ASSERT_EQ(with_signs.size(), 200u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(with_signs[2 * i], i % 58 * 11) << i;
}

TEST_F(Dispatch, ZhapOfEveryByteValueDrawsEachOnce) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  write_file(root + "/all.bin", bytes);
  run("ZHAP all.bin");
  // CR is dropped, byte 26 ends the data: codes 0..25 less CR and LF (a line advance), less
  // the digits (which are not in the range) leave 24 stroke glyphs.
  EXPECT_EQ(origins().size(), 24u);
}

TEST_F(Dispatch, ZhapOfAMissingFileOrNoFileDrawsOnlyTheFailureMessage) {
  for (const char* line : {"ZHAP nosuch.txt", "ZHAP"}) {
    calls.clear();
    run(line);
    EXPECT_EQ(origins().size(), 22u) << line;
    for (int colour : colours()) EXPECT_EQ(colour, 4) << line;
  }
  ::mkdir((root + "/adir").c_str(), 0755);
  calls.clear();
  run("ZHAP adir");
  EXPECT_EQ(origins().size(), 22u);
}

}  // namespace
