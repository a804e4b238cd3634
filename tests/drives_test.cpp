// The drive layer on temporary drive roots: chdir/getcwd rules, the start drive, look-ups
// that ignore case, and paths that try to leave a drive.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/textfile.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

std::string real(const fs::path& p) {
  char buffer[PATH_MAX];
  return ::realpath(p.c_str(), buffer) ? buffer : "";
}

std::string process_cwd() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

std::string dos_cwd() {
  char buffer[150];
  return dos::getcwd(buffer, sizeof buffer) ? buffer : "(null)";
}

// tmp/c is drive C:, tmp/d is drive D:, tmp/outside belongs to no drive.
//   c/docs/notes/   c/readme.txt   c/Dup/ and c/dup/ (only "dup" exact is unambiguous)
//   c/Mixed/        c/link -> docs (inside)   c/out -> ../outside (leaves the drive)
//   c/secret -> ../outside/secret.txt   c/dangling -> ../outside/new.txt (missing)
//   c/मेरा/ (drawn by the keys MeRa)   c/ज़रा/ twice: with U+095B and with U+091C U+093C
//   (both drawn by ZRa)   c/कम/ and c/KM/ (the keys KM name both)   c/मेरा.txt
//   d/x/
class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarvik_drives_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    tmp = real(pattern);
    old_cwd = process_cwd();
    fs::create_directories(tmp / "c/docs/notes");
    fs::create_directories(tmp / "c/Dup");
    fs::create_directories(tmp / "c/dup");
    fs::create_directories(tmp / "c/Mixed");
    fs::create_directories(tmp / "d/x");
    fs::create_directories(tmp / "c/मेरा");
    fs::create_directories(tmp / "c/\u095B\u0930\u093E");
    fs::create_directories(tmp / "c/\u091C\u093C\u0930\u093E");
    fs::create_directories(tmp / "c/कम");
    fs::create_directories(tmp / "c/KM");
    std::ofstream(tmp / "c/मेरा.txt") << "मेरा\n";
    fs::create_directories(tmp / "outside");
    std::ofstream(tmp / "c/readme.txt") << "hello\r\nworld\r\n";
    std::ofstream(tmp / "outside/secret.txt") << "secret\n";
    fs::create_directory_symlink("docs", tmp / "c/link");
    fs::create_directory_symlink("../outside", tmp / "c/out");
    fs::create_symlink("../outside/secret.txt", tmp / "c/secret");
    fs::create_symlink("../outside/new.txt", tmp / "c/dangling");
    platform::reset_drives({{'C', tmp / "c"}, {'D', tmp / "d"}}, tmp / "c");
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
    fs::remove_all(tmp);
  }
  fs::path tmp;
  std::string old_cwd;
};

struct ChdirCase {
  const char* before;      // a chdir done first (nullptr: start at C:\)
  const char* path;        // the chdir under test
  int result;
  const char* cwd;         // getcwd afterwards
  const char* host;        // the process's working directory afterwards, below tmp
};

const ChdirCase chdir_cases[] = {
    {nullptr, "\\", 0, "C:\\", "c"},
    {nullptr, "..", -1, "C:\\", "c"},
    {nullptr, "docs", 0, "C:\\docs", "c/docs"},
    {nullptr, "docs\\notes", 0, "C:\\docs\\notes", "c/docs/notes"},
    {nullptr, "docs/notes/", 0, "C:\\docs\\notes", "c/docs/notes"},
    {"docs", "notes", 0, "C:\\docs\\notes", "c/docs/notes"},
    {"docs\\notes", "..", 0, "C:\\docs", "c/docs"},
    {"docs\\notes", "..\\..", 0, "C:\\", "c"},
    {"docs\\notes", "..\\..\\..", -1, "C:\\docs\\notes", "c/docs/notes"},
    {"docs\\notes", "\\", 0, "C:\\", "c"},
    {"docs\\notes", "c:\\", 0, "C:\\", "c"},
    {"docs", "\\docs\\notes", 0, "C:\\docs\\notes", "c/docs/notes"},
    {"docs", ".\\notes\\.", 0, "C:\\docs\\notes", "c/docs/notes"},
    {"docs", "C:notes", 0, "C:\\docs\\notes", "c/docs/notes"},
    {"docs", "d:\\x", 0, "C:\\docs", "c/docs"},  // another drive: the current one stays
    {"docs", "q:\\", -1, "C:\\docs", "c/docs"},  // unmapped drive
    {"docs", "missing", -1, "C:\\docs", "c/docs"},
    {"docs", "\\readme.txt", -1, "C:\\docs", "c/docs"},  // a file is no directory
    {"docs", "\\readme.txt\\..", -1, "C:\\docs", "c/docs"},
    {"docs", "", -1, "C:\\docs", "c/docs"},
    {nullptr, "DOCS\\NOTES", 0, "C:\\docs\\notes", "c/docs/notes"},  // host case shown
    {nullptr, "mixed", 0, "C:\\Mixed", "c/Mixed"},
    {nullptr, "dup", 0, "C:\\dup", "c/dup"},  // the exact case wins over "Dup"
    {nullptr, "DUP", -1, "C:\\", "c"},        // two matches ignoring case, none exact
    {nullptr, "link\\notes", 0, "C:\\link\\notes", "c/docs/notes"},  // the path as taken
    {"link", "..", 0, "C:\\", "c"},                                   // back the way it came
    {nullptr, "out", -1, "C:\\", "c"},  // a link leaving the drive
    {nullptr, "docs\\..\\..", -1, "C:\\", "c"},
    // Keys find the one folder whose UTF-8 Devanagari name they draw, unless a name is theirs.
    {nullptr, "MeRa", 0, "C:\\मेरा", "c/मेरा"},
    {nullptr, "ZRa", -1, "C:\\", "c"},  // two names drawn by the same keys
    {nullptr, "KM", 0, "C:\\KM", "c/KM"},  // the entry named KM itself wins over कम
};

TEST_F(Drives, ChdirAndGetcwdFollowDosRules) {
  for (const ChdirCase& c : chdir_cases) {
    SCOPED_TRACE(std::string("before: ") + (c.before ? c.before : "-") + ", chdir: " + c.path);
    platform::reset_drives({{'C', tmp / "c"}, {'D', tmp / "d"}}, tmp / "c");
    if (c.before) {
      ASSERT_EQ(dos::chdir(c.before), 0);
    }
    EXPECT_EQ(dos::chdir(c.path), c.result);
    EXPECT_EQ(dos_cwd(), c.cwd);
    EXPECT_EQ(process_cwd(), (tmp / c.host).string());
  }
}

TEST_F(Drives, KeysOpenTheFileWhoseDevanagariNameTheyDraw) {
  dos::File* f = dos::fopen("MeRa.txt", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fgetc(f), 0xE0);
  dos::fclose(f);
  // A new file keeps the name as typed.
  f = dos::fopen("NaM.txt", "w");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  EXPECT_TRUE(fs::exists(tmp / "c/NaM.txt"));
}

TEST_F(Drives, TheMarkOfACharacterWithoutAKeyFindsNothing) {
  // Each of these shows as '?' where a character has no key; typed, the '?' is only itself.
  std::ofstream(tmp / "c/اردو.txt") << "urdu";
  std::ofstream(tmp / "c/é") << "e";
  std::ofstream(tmp / "c/मेराé.txt") << "mixed";
  fs::create_directories(tmp / "c/日本語");
  for (const char* name : {"?", "MeRa?.txt"}) {
    EXPECT_EQ(dos::fopen(name, "r"), nullptr) << name;
  }
  dos::File* f = dos::fopen("????.txt", "w");  // LIKHO's open: a new file, not the Urdu one
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  std::string urdu;
  std::getline(std::ifstream(tmp / "c/اردو.txt"), urdu);
  EXPECT_EQ(urdu, "urdu");
  EXPECT_TRUE(fs::exists(tmp / "c/????.txt"));
  EXPECT_EQ(dos::chdir("???"), -1);
}

TEST_F(Drives, OtherDriveKeepsItsOwnDirectory) {
  ASSERT_EQ(dos::chdir("D:\\X"), 0);
  EXPECT_EQ(platform::host_path("d:", false), (tmp / "d/x").string());
  EXPECT_EQ(platform::host_path("d:..\\x\\..", false), (tmp / "d").string());
  EXPECT_EQ(dos_cwd(), "C:\\");
  EXPECT_EQ(dos::chdir("d:.."), 0);
  EXPECT_EQ(dos::chdir("d:.."), -1);  // D:'s root
  EXPECT_EQ(platform::host_path("d:", false), (tmp / "d").string());
}

TEST_F(Drives, GetcwdRefusesWhatDoesNotFit) {
  ASSERT_EQ(dos::chdir("docs\\notes"), 0);  // "C:\docs\notes" is 13 characters
  char buffer[14];
  EXPECT_EQ(dos::getcwd(buffer, 14), buffer);
  EXPECT_STREQ(buffer, "C:\\docs\\notes");
  EXPECT_EQ(dos::getcwd(buffer, 13), nullptr);
}

TEST_F(Drives, StartDriveIsTheDeepestRootHoldingTheStartDirectory) {
  // Outside C: the start is on Z:, with the rest of the path as its directory.
  platform::reset_drives({{'C', tmp / "c"}, {'Z', "/"}}, tmp / "outside");
  std::string expected = "Z:" + tmp.string() + "\\outside";
  for (char& ch : expected)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(dos_cwd(), expected);
  // Step 11 of the start: C:'s root becomes current on C: only.
  EXPECT_EQ(dos::chdir("c:\\"), 0);
  EXPECT_EQ(dos_cwd(), expected);
  EXPECT_EQ(process_cwd(), (tmp / "outside").string());

  platform::reset_drives({{'C', tmp / "c"}, {'D', tmp / "c/docs"}, {'Z', "/"}}, tmp / "c/docs/notes");
  EXPECT_EQ(dos_cwd(), "D:\\notes");

  // Outside every drive: the lowest mapped drive at its root.
  platform::reset_drives({{'D', tmp / "d"}, {'C', tmp / "c"}}, tmp / "outside");
  EXPECT_EQ(dos_cwd(), "C:\\");
  EXPECT_EQ(process_cwd(), (tmp / "c").string());
}

// A start directory named with an escape sequence is named in a message without it: the
// terminal reading standard error is not told to do anything.
TEST_F(Drives, AStartDirectoryIsNamedWithoutItsControlCharacters) {
  const fs::path odd = tmp / "outside/red\x1b[31m\x07";
  fs::create_directories(odd);
  testing::internal::CaptureStderr();
  platform::reset_drives({{'C', tmp / "c"}}, odd);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zarvik: the start directory " + (tmp / "outside").string() +
                      "/red\\x1b[31m\\x07 is on no drive; starting at C:\\\n");
}

TEST_F(Drives, MapComesFromTheEnvironment) {
  ASSERT_EQ(::chdir((tmp / "d/x").c_str()), 0);
  ::setenv("ZARVIK_DRIVE_C", (tmp / "c").c_str(), 1);
  ::setenv("ZARVIK_DRIVE_D", (tmp / "d").c_str(), 1);
  ::setenv("ZARVIK_DRIVE_Z", "", 1);  // set but empty: not mapped
  ::setenv("ZARVIK_DRIVE_E", (tmp / "c/readme.txt").c_str(), 1);  // not a directory
  testing::internal::CaptureStderr();
  platform::init_drives();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "zarvik: ZARVIK_DRIVE_E=" + (tmp / "c/readme.txt").string() +
                        " is not a directory; drive not mapped\n");
  EXPECT_EQ(dos_cwd(), "D:\\x");
  EXPECT_EQ(dos::chdir("z:\\"), -1);
  EXPECT_EQ(dos::chdir("e:\\"), -1);
  EXPECT_EQ(platform::host_path("C:\\README.TXT", false), (tmp / "c/readme.txt").string());
  ::unsetenv("ZARVIK_DRIVE_C");
  ::unsetenv("ZARVIK_DRIVE_D");
  ::unsetenv("ZARVIK_DRIVE_Z");
  ::unsetenv("ZARVIK_DRIVE_E");
}

std::string read_all(const char* dos_name) {
  dos::File* f = dos::fopen(dos_name, "r");
  if (!f) return "(no file)";
  std::string s;
  for (int c; (c = dos::fgetc(f)) >= 0;) s += static_cast<char>(c);
  dos::fclose(f);
  return s;
}

TEST_F(Drives, FopenTakesDosPaths) {
  EXPECT_EQ(read_all("README.TXT"), "hello\nworld\n");
  ASSERT_EQ(dos::chdir("docs\\notes"), 0);
  EXPECT_EQ(read_all("..\\..\\Readme.Txt"), "hello\nworld\n");
  EXPECT_EQ(read_all("c:/readme.txt"), "hello\nworld\n");

  // A new file keeps the case typed; its directory is found ignoring case.
  dos::File* f = dos::fopen("\\DOCS\\New.TXT", "w+");
  ASSERT_NE(f, nullptr);
  dos::fputs("line\n", f);
  dos::fclose(f);
  EXPECT_TRUE(fs::exists(tmp / "c/docs/New.TXT"));
  EXPECT_EQ(read_all("\\docs\\new.txt"), "line\n");

  // Writing an existing file under another case overwrites that file, as DOS does.
  f = dos::fopen("\\docs\\NEW.txt", "w");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  EXPECT_EQ(fs::file_size(tmp / "c/docs/New.TXT"), 0u);
  EXPECT_FALSE(fs::exists(tmp / "c/docs/NEW.txt"));

  EXPECT_EQ(dos::fopen("\\nodir\\x.txt", "w"), nullptr);  // the directory must exist
  EXPECT_EQ(dos::fopen("q:\\x.txt", "w"), nullptr);
}

TEST_F(Drives, NoPathLeavesItsDrive) {
  EXPECT_EQ(read_all("secret"), "(no file)");        // a link to a file outside
  EXPECT_EQ(read_all("out\\secret.txt"), "(no file)");
  EXPECT_EQ(read_all("..\\outside\\secret.txt"), "(no file)");
  EXPECT_EQ(dos::fopen("dangling", "w"), nullptr);   // would create outside the drive
  EXPECT_FALSE(fs::exists(tmp / "outside/new.txt"));
  EXPECT_EQ(dos::fopen("\\..\\outside\\new.txt", "w"), nullptr);
  EXPECT_FALSE(fs::exists(tmp / "outside/new.txt"));
  EXPECT_EQ(platform::host_path("link\\..\\readme.txt", false), (tmp / "c/readme.txt").string());
}

}  // namespace

namespace {

// `levels` directories of 20 characters, each in the one before, below the host directory
// `top`, made and removed through handles: no path reaches the bottom of such a tree.
std::string level_name(int i) { return "level" + std::string(13, '_') + std::to_string(100 + i); }

void make_chain(const std::string& top, int levels) {
  int fd = ::open(top.c_str(), O_PATH | O_DIRECTORY);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    ::mkdirat(fd, level_name(i).c_str(), 0755);
    const int next = ::openat(fd, level_name(i).c_str(), O_PATH | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  if (fd >= 0) ::close(fd);
}

void remove_chain(const std::string& top, int levels) {
  std::vector<int> fds = {::open(top.c_str(), O_PATH | O_DIRECTORY)};
  for (int i = 0; i + 1 < levels; ++i)
    fds.push_back(::openat(fds.back(), level_name(i).c_str(), O_PATH | O_DIRECTORY));
  for (int i = levels - 1; i >= 0; --i) {
    ::unlinkat(fds[static_cast<std::size_t>(i)], level_name(i).c_str(), AT_REMOVEDIR);
    ::close(fds[static_cast<std::size_t>(i)]);
  }
}

TEST_F(Drives, ATreeDeeperThanPathMaxIsEnteredAndLeft) {
  constexpr int levels = 220;  // 220 names of 20 characters: 4620 bytes of path
  make_chain(tmp / "c/docs", levels);
  std::string dos_path = "C:\\docs", path_from_root = "\\docs";
  ASSERT_EQ(dos::chdir("docs"), 0);
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(dos::chdir(level_name(i).c_str()), 0) << i;
    dos_path += "\\" + level_name(i);
    path_from_root += "\\" + level_name(i);
  }
  EXPECT_EQ(dos::current_directory(), dos_path);
  EXPECT_GT(dos_path.size(), std::size_t{PATH_MAX});
  // A file at the bottom is written and read through the handle of the current directory.
  dos::File* f = dos::fopen("deep.txt", "w");
  ASSERT_NE(f, nullptr);
  dos::fputs("bottom\n", f);
  dos::fclose(f);
  EXPECT_EQ(read_all("deep.txt"), "bottom\n");

  // ".." goes up one level, taking the path again from the root.
  struct stat here, expected;
  ASSERT_EQ(dos::chdir(".."), 0);
  dos_path.erase(dos_path.rfind('\\'));
  EXPECT_EQ(dos::current_directory(), dos_path);
  ASSERT_EQ(::stat(".", &here), 0);
  ASSERT_EQ(dos::chdir("\\"), 0);
  // The whole path from the root at once, and a file named by it.
  ASSERT_EQ(dos::chdir(path_from_root.c_str()), 0);
  EXPECT_EQ(read_all((path_from_root + "\\deep.txt").c_str()), "bottom\n");
  ASSERT_EQ(dos::chdir(".."), 0);
  ASSERT_EQ(::stat(".", &expected), 0);
  EXPECT_EQ(here.st_ino, expected.st_ino);

  // The prompt shows the tail of the path, not a lost directory.
  char urprompt[150];
  makeprompt(urprompt);
  EXPECT_EQ(std::string(urprompt), "C:\\..." + dos_path.substr(dos_path.size() - 20) + "\\>");

  // A run started at the bottom starts there.
  int bottom = ::open((tmp / "c/docs").c_str(), O_PATH | O_DIRECTORY);
  for (int i = 0; i < levels; ++i) {
    const int next = ::openat(bottom, level_name(i).c_str(), O_PATH | O_DIRECTORY);
    ::close(bottom);
    bottom = next;
  }
  ASSERT_EQ(::fchdir(bottom), 0);
  ::setenv("ZARVIK_DRIVE_C", (tmp / "c").c_str(), 1);
  testing::internal::CaptureStderr();
  platform::init_drives();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ::unsetenv("ZARVIK_DRIVE_C");
  EXPECT_EQ(dos::current_directory(), dos_path + "\\" + level_name(levels - 1));
  ASSERT_EQ(dos::chdir("\\"), 0);
  // The file at the bottom goes with the tree.
  EXPECT_EQ(::unlinkat(bottom, "deep.txt", 0), 0);
  ::close(bottom);
  remove_chain(tmp / "c/docs", levels);
}

}  // namespace
