// Tab at the prompt: the last word completed to names of the drive and the built-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "shell/complete.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

struct Case {
  const char* line;
  std::string text;                  // what the last word becomes
  std::vector<std::string> matches;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.line; }

class Completing : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    root = new std::string(testing_support::temp_dir("complete"));
    namespace fs = std::filesystem;
    for (const char* d : {"sub", "subway", "Docs"}) fs::create_directory(*root + "/" + d);
    for (const char* f : {"readme.txt", "Report.doc", "sub/inner.txt", ".hidden", "मेरा",
                          "with space", "FEHRIST.txt"})
      testing_support::write_file(*root + "/" + f, "");
    // The programs on PATH: what may run, and what may not (a plain file, a directory).
    bin = new std::string(testing_support::temp_dir("complete-bin"));
    for (const char* p : {"zzprog", "Zyx1", "Zyx2", "zqdata"}) {
      testing_support::write_file(*bin + "/" + p, "#!/bin/sh\n");
      fs::permissions(*bin + "/" + p, std::string(p) == "zqdata" ? fs::perms::owner_read
                                                                : fs::perms::owner_all);
    }
    fs::create_directory(*bin + "/zzdir");
  }
  void SetUp() override {
    platform::reset_drives({{'C', *root}}, *root);
    const char* path = std::getenv("PATH");
    kept_path = path ? path : "";
    ::setenv("PATH", ("relative:" + *bin + "::/no/such/dir").c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", kept_path.c_str(), 1); }
  static std::string* root;
  static std::string* bin;
  std::string kept_path;
};
std::string* Completing::bin = nullptr;
std::string* Completing::root = nullptr;

TEST_P(Completing, TheLastWord) {
  const Case& c = GetParam();
  const shell::Completion got = shell::complete(c.line);
  const std::string line = c.line;
  EXPECT_EQ(got.word, line.rfind(' ') == std::string::npos ? 0 : line.rfind(' ') + 1);
  EXPECT_EQ(got.text, c.text);
  EXPECT_EQ(got.matches, c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Completing,
    ::testing::Values(
        // One match: the whole name and a space; ignoring case, spelt as on the disk.
        Case{"ZHAP rea", "readme.txt ", {"readme.txt"}},
        Case{"ZHAP REA", "readme.txt ", {"readme.txt"}},
        // Several: their common part, then nothing more until a second Tab lists them.
        Case{"ZHAP su", "sub", {"sub\\", "subway\\"}},
        Case{"ZHAP re", "re", {"Report.doc", "readme.txt"}},
        // A directory ends in its backslash; a path is completed in its own directory.
        Case{"BDLFEH subw", "subway\\", {"subway\\"}},
        Case{"BDLFEH do", "Docs\\", {"Docs\\"}},
        Case{"ZHAP sub\\in", "sub\\inner.txt ", {"inner.txt"}},
        Case{"ZHAP sub/in", "sub/inner.txt ", {"inner.txt"}},
        Case{"ZHAP C:\\sub\\", "C:\\sub\\inner.txt ", {"inner.txt"}},
        Case{"ZHAP C:rea", "C:readme.txt ", {"readme.txt"}},
        // None: the word stays.
        Case{"ZHAP xyz", "xyz", {}}, Case{"ZHAP nowhere\\a", "nowhere\\a", {}},
        // A Devanagari name by the keys that draw it.
        Case{"ZHAP Me", "MeRa ", {"MeRa"}},
        // Dot names only for a dot; a name no word can hold never.
        Case{"ZHAP .h", ".hidden ", {".hidden"}}, Case{"ZHAP wi", "wi", {}},
        // The first word: the built-in commands too, in their own case (sAF is SAF).
        Case{"fe", "FEH", {"FEH", "FEHRIST.txt"}}, Case{"LIK", "LIKHO ", {"LIKHO"}},
        Case{"sa", "SAF ", {"SAF"}}, Case{"  rng", "RNGBDL ", {"RNGBDL"}},
        Case{"ZHAP lik", "lik", {}},
        // The first word: programs on PATH once something is typed, spelt as on disk; a
        // file that may not run and a directory never.
        Case{"zzp", "zzprog ", {"zzprog"}}, Case{"ZZP", "zzprog ", {"zzprog"}},
        Case{"zy", "Zyx", {"Zyx1", "Zyx2"}}, Case{"zq", "zq", {}}, Case{"zzd", "zzd", {}},
        Case{"echo zzp", "zzp", {}}));

// In the loop: Tab completes what is typed, a second one lists, none rings.
class TabKey : public testing_support::ShellTest {};

// A link is a directory only when the drive's own lookup finds one through it: a link out
// of the drive completes as a plain name whether its target is there or not, so completion
// tells nothing of what lies outside. A name that would not be read back as itself (a
// backslash in it, or a colon that makes its start a drive) is not offered.
TEST(CompletingNames, LinksAreTakenAsTheDriveTakesThemAndUntypableNamesLeftOut) {
  namespace fs = std::filesystem;
  const std::string base = testing_support::temp_dir("complete-links");
  const std::string drive = base + "/drive";
  fs::create_directories(drive + "/inside");
  fs::create_directories(base + "/outside");
  fs::create_directory_symlink("inside", drive + "/inlink");
  fs::create_directory_symlink(base + "/outside", drive + "/outdir");
  fs::create_directory_symlink(base + "/missing", drive + "/outnone");
  fs::create_directory_symlink("../outside", drive + "/outrel");
  for (const char* f : {"back\\slash", "x:y", "xylophone"})
    testing_support::write_file(drive + "/" + f, "");
  platform::reset_drives({{'C', drive}}, drive);
  const struct {
    const char* line;
    std::string text;
    std::vector<std::string> matches;
  } cases[] = {
      {"BDLFEH inl", "inlink\\", {"inlink\\"}},
      {"BDLFEH outd", "outdir ", {"outdir"}},
      {"BDLFEH outn", "outnone ", {"outnone"}},
      {"BDLFEH outr", "outrel ", {"outrel"}},
      {"ZHAP bac", "bac", {}},
      {"ZHAP x", "xylophone ", {"xylophone"}},
      {"ZHAP inside\\..\\x", "inside\\..\\x", {"x:y", "xylophone"}},
  };
  for (const auto& c : cases) {
    const shell::Completion got = shell::complete(c.line);
    EXPECT_EQ(got.text, c.text) << c.line;
    EXPECT_EQ(got.matches, c.matches) << c.line;
  }
}

TEST_F(TabKey, CompletesInTheLineListsOnTheSecondAndRingsOnNone) {
  const auto type = [&](const std::string& keys) {
    start(keys);
    testing_support::write_file(root + "/notes.txt", "");
    testing_support::write_file(root + "/north.txt", "");
    promptloop(&x, &y);
  };
  type("echo notes\t\r");
  EXPECT_EQ(commands.back(), "  echo  notes.txt  ");

  // "no" gains nothing from two names: the first Tab rings, the second lists them on the
  // line below, and the prompt comes again below the list with the line as it was.
  type("echo no\t\tr\r");
  EXPECT_EQ(testing_support::bells(), 1);
  EXPECT_EQ(commands.back(), "  echo  nor  ");
  EXPECT_EQ(y, 44 + 44);

  // The word before the cursor, wherever it stands: what follows it stays.
  type("echo note tail" + std::string("\0K\0K\0K\0K\0K", 10) + "\t\r");
  EXPECT_EQ(commands.back(), "  echo  notes.txt  tail  ");

  type("echo zz\t\r");
  EXPECT_EQ(commands.back(), "  echo  zz  ");  // no tab is stored
  EXPECT_EQ(testing_support::bells(), 1);
}

}  // namespace
