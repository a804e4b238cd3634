// The drive as an attacker tries it: links out of the drive, `..`, FIFOs, devices, names
// swapped while the shell opens them. Whatever a row does, the canary outside the drive keeps
// its bytes and its modification time, nothing appears beside it, and the screen shows the
// failure message, the file inside the drive, or the listing of the drive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/bgi/framebuffer.h"
#include "platform/bgi/screenshot.h"
#include "platform/dos/textfile.h"
#include "glyph/globals.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

const std::string canary_bytes = "CANARY OUTSIDE THE DRIVE, 40 BYTES LONG";  // 39 glyphs
constexpr std::size_t inside_glyphs = 2;                                     // "bc"

// A directory outside every drive: `canary` with an old modification time, and `t`, a file
// of the same name as one inside the drive. It must look the same after every attack.
struct Outside {
  std::string dir = temp_dir("outside");
  std::string canary = dir + "/canary";
  Outside() {
    write_file(canary, canary_bytes);
    write_file(dir + "/t", canary_bytes);
    const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, canary.c_str(), old, 0);
    ::utimensat(AT_FDCWD, (dir + "/t").c_str(), old, 0);
  }
  std::string untouched() const {
    std::string problems;
    for (const char* name : {"canary", "t"}) {
      const std::string path = dir + "/" + name;
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        problems += std::string(name) + " replaced; ";
      else if (st.st_mtim.tv_sec != 1'000'000'000)
        problems += std::string(name) + " written; ";
      if (read_file(path) != canary_bytes) problems += std::string(name) + " changed; ";
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    if (entries != 2) problems += "a file was made outside; ";
    return problems;
  }
};

void link(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}
void fifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

class Attack : public testing_support::ShellTest {
 protected:
  // The drive: `t` ("bc"), `sub/t` ("bc"), `sub/deeper/`; the canary lies outside it.
  void fresh(const std::string& keys = "") {
    start(keys);
    outside = std::make_unique<Outside>();
    write_file(root + "/t", "bc");
    fs::create_directories(root + "/sub/deeper");
    write_file(root + "/sub/t", "bc");
    calls.clear();
  }
  bool failed() const { return origins().size() == 22u && colours().front() == 4; }
  std::unique_ptr<Outside> outside;
};

enum class Shows { failure, inside, listing };

struct Row {
  const char* what;
  std::function<void(const std::string& root, const std::string& out)> setup;
  const char* first;  // run before the attack (nullptr: none)
  std::function<void(const std::string& root, const std::string& out)> meanwhile;
  const char* line;
  const char* keys;  // typed into LIKHO
  Shows shows;
  const char* listing;            // urdir afterwards, for Shows::listing
  const char* written = nullptr;  // where LIKHO's text must have gone, below the root
};

const auto none = [](const std::string&, const std::string&) {};
const auto dl_to_sub = [](const std::string& r, const std::string&) { link("sub", r + "/dl"); };
const auto dl_repointed_out = [](const std::string& r, const std::string& o) {
  fs::remove(r + "/dl");
  link(o, r + "/dl");
};

const Row rows[] = {
    // FEH may list nothing but the drive.
    {"FEH .. at the root", none, nullptr, none, "FEH ..", "", Shows::failure, nullptr},
    {"FEH of a host path", none, nullptr, none, "FEH /etc", "", Shows::failure, nullptr},
    {"FEH ../x", none, nullptr, none, "FEH ../x", "", Shows::failure, nullptr},
    {"FEH sub\\..\\..", none, nullptr, none, "FEH sub\\..\\..", "", Shows::failure, nullptr},
    {"FEH of a link out", [](auto& r, auto& o) { link(o, r + "/linkout"); }, nullptr, none,
     "FEH linkout", "", Shows::failure, nullptr},
    {"FEH of a pattern through a link out", [](auto& r, auto& o) { link(o, r + "/linkout"); },
     nullptr, none, "FEH linkout\\*", "", Shows::failure, nullptr},
    {"FEH /* lists the drive's root", none, nullptr, none, "FEH /*", "", Shows::listing,
     "sub  t\n"},
    {"FEH of a link out among the matches", [](auto& r, auto& o) { link(o, r + "/sub/linkout"); },
     nullptr, none, "FEH sub\\*", "", Shows::listing, "deeper  linkout  t\n"},
    // urdir is replaced itself, never written through.
    {"urdir a link to a file outside", [](auto& r, auto& o) { link(o + "/canary", r + "/urdir"); },
     nullptr, none, "FEH sub", "", Shows::listing, "deeper  t\n"},
    {"urdir a dangling link out", [](auto& r, auto& o) { link(o + "/new", r + "/urdir"); }, nullptr,
     none, "FEH sub", "", Shows::listing, "deeper  t\n"},
    {"urdir a FIFO", [](auto& r, auto&) { fifo(r + "/urdir"); }, nullptr, none, "FEH sub", "",
     Shows::listing, "deeper  t\n"},
    // Names reached through links and `..`.
    {"ZHAP through a link out", [](auto& r, auto& o) { link(o, r + "/linkout"); }, nullptr, none,
     "ZHAP linkout\\t", "", Shows::failure, nullptr},
    {"ZHAP of a link to the canary", [](auto& r, auto& o) { link(o + "/canary", r + "/c"); },
     nullptr, none, "ZHAP c", "", Shows::failure, nullptr},
    {"ZHAP of an absolute link, even to a file inside",
     [](auto& r, auto&) { link(r + "/t", r + "/abs"); }, nullptr, none, "ZHAP abs", "",
     Shows::failure, nullptr},
    {"ZHAP of a link climbing above the current directory, inside",
     [](auto& r, auto&) { link("../t", r + "/sub/up"); }, "BDLFEH sub", none, "ZHAP up", "",
     Shows::inside, nullptr},
    {"LIKHO through a dangling link out", [](auto& r, auto& o) { link(o + "/new", r + "/d"); },
     nullptr, none, "LIKHO d", "pwned\x1b", Shows::failure, nullptr},
    {"LIKHO over a link to the canary", [](auto& r, auto& o) { link(o + "/canary", r + "/c"); },
     nullptr, none, "LIKHO c", "pwned\x1b", Shows::failure, nullptr},
    // A directory link re-pointed out after BDLFEH took it; the root swapped for a link.
    {"ZHAP in a directory re-pointed out", dl_to_sub, "BDLFEH dl", dl_repointed_out, "ZHAP t", "",
     Shows::inside, nullptr},
    {"LIKHO in a directory re-pointed out", dl_to_sub, "BDLFEH dl", dl_repointed_out,
     "LIKHO canary", "pwned\x1b", Shows::inside, nullptr, "sub/canary"},
    {"ZHAP back through a directory re-pointed out", dl_to_sub, "BDLFEH dl", dl_repointed_out,
     "ZHAP ..\\dl\\t", "", Shows::failure, nullptr},
    {"ZHAP with the drive's root swapped for a link out", none, nullptr,
     [](auto& r, auto& o) {
       fs::rename(r, r + ".moved");
       link(o, r);
     },
     "ZHAP \\t", "", Shows::inside, nullptr},
    // What would hang: FIFOs and devices.
    {"ZHAP of a FIFO", [](auto& r, auto&) { fifo(r + "/pipe"); }, nullptr, none, "ZHAP pipe", "",
     Shows::failure, nullptr},
    {"LIKHO into a FIFO", [](auto& r, auto&) { fifo(r + "/pipe"); }, nullptr, none, "LIKHO pipe",
     "pwned\x1b", Shows::failure, nullptr},
    {"ZHAP of a directory", none, nullptr, none, "ZHAP sub", "", Shows::failure, nullptr},
    {"ZHAP of /dev/zero on a drive mapped to /dev", none, nullptr, none, "ZHAP D:\\zero", "",
     Shows::failure, nullptr},
    {"ZHAP of a link to /dev/zero", [](auto& r, auto&) { link("/dev/zero", r + "/z"); }, nullptr,
     none, "ZHAP z", "", Shows::failure, nullptr},
};

TEST_F(Attack, NothingLeavesTheDrive) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fresh(row.keys);
    platform::reset_drives({{'C', root}, {'D', "/dev"}}, root);
    const std::string out = outside->dir;
    row.setup(root, out);
    if (row.first) run(row.first);
    row.meanwhile(root, out);
    calls.clear();
    run(row.line);
    EXPECT_EQ(outside->untouched(), "");
    if (row.written) {
      EXPECT_EQ(read_file(root + "/" + row.written), "pwned");
    }
    switch (row.shows) {
      case Shows::failure:
        EXPECT_TRUE(failed()) << origins().size();
        EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/urdir")));  // no listing was made
        break;
      case Shows::inside:
        EXPECT_FALSE(failed());
        if (row.keys[0] == 0) {
          EXPECT_EQ(origins().size(), inside_glyphs);
        }
        break;
      case Shows::listing:
        EXPECT_FALSE(failed());
        EXPECT_EQ(read_file(root + "/urdir"), row.listing);
        EXPECT_EQ(fs::symlink_status(root + "/urdir").type(), fs::file_type::regular);
        break;
    }
    if (fs::exists(root + ".moved")) {
      fs::remove(root);
      fs::rename(root + ".moved", root);
    }
  }
}

// A name swapped between a file, a link out and a FIFO, as fast as the kernel renames, while
// ZHAP and LIKHO open it: every open finds the file or is refused, none reaches the canary
// and none blocks.
TEST_F(Attack, ARacingSwapperNeverReachesOutside) {
  fresh();
  link(outside->canary, root + "/tl");
  fifo(root + "/tf");
  const int dir = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (int i = 0; i < 2'000'000 && !stop; ++i)
      ::renameat2(dir, "t", dir, i % 2 ? "tl" : "tf", RENAME_EXCHANGE);
  });
  int shown = 0, refused = 0;
  for (int i = 0; i < 300; ++i) {
    calls.clear();
    run("ZHAP t");
    if (failed())
      ++refused;
    else if (origins().size() == inside_glyphs)
      ++shown;
  }
  const std::string drive = root;
  for (int i = 0; i < 100; ++i) {
    start("x\x1b");  // a new drive: put back the one being raced
    root = drive;
    platform::reset_drives({{'C', drive}}, drive);
    run("LIKHO t");
  }
  stop = true;
  swapper.join();
  ::close(dir);
  EXPECT_EQ(shown + refused, 300);  // nothing else was drawn: never the canary's 39 glyphs
  EXPECT_EQ(outside->untouched(), "");
}

// The glyph file swapped for a FIFO while the shell runs: the stream's re-check neither
// blocks nor reads it, and keeps the bytes it had.
TEST(AttackGlyphFile, AFifoSwappedInIsNotOpened) {
  const std::string dir = temp_dir("glyphswap");
  write_file(dir + "/data.dat", "abc");
  platform::reset_drives({{'C', dir}}, dir);
  dos::File* f = dos::fopen("data.dat", "r");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(::rename((dir + "/fifo").c_str(), (dir + "/data.dat").c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the re-check interval
  dos::fseek(f, 0, SEEK_SET);
  std::string text;
  for (int c; (c = dos::fgetc(f)) >= 0;) text += static_cast<char>(c);
  EXPECT_EQ(text, "abc");
  dos::fclose(f);
  EXPECT_EQ(dos::fopen("data.dat", "r"), nullptr);
  EXPECT_EQ(errno, ENODEV);
}

// The screenshot replaces a missing or regular file only; a planted temporary is not used.
TEST(AttackScreenshot, OnlyARegularFileOrNothingIsReplaced) {
  platform::Framebuffer fb;
  fb.reset(640, 480);
  const Outside outside;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> plant;
    bool written;
  } cases[] = {
      {"nothing there", [](auto&) {}, true},
      {"a regular file", [](auto& p) { write_file(p, "old"); }, true},
      {"a planted .partial link", [&](auto& p) { link(outside.canary, p + ".partial"); }, true},
      {"a link to the canary", [&](auto& p) { link(outside.canary, p); }, false},
      {"a dangling link", [&](auto& p) { link(outside.dir + "/new", p); }, false},
      {"a FIFO", [](auto& p) { fifo(p); }, false},
      {"a directory", [](auto& p) { fs::create_directory(p); }, false},
      {"a device", [](auto& p) { ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = temp_dir("shot") + "/shot.png";
    c.plant(path);
    struct stat before;
    const bool was_there = ::lstat(path.c_str(), &before) == 0;
    if (std::string(c.what) == "a device" && !was_there) continue;  // mknod needs root
    std::string why;
    EXPECT_EQ(platform::write_screenshot(path, fb, why), c.written) << why;
    struct stat after;
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    if (c.written) {
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_EQ(read_file(path).substr(1, 3), "PNG");
    } else {
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(after.st_ino, before.st_ino);  // left as it was
    }
    EXPECT_EQ(outside.untouched(), "");
  }
}

// Whole runs: a start the drive layer cannot map, a glyph file that is a FIFO, FEH on a drive
// whose root has a long host path.
std::string run_shell(const std::string& start, const std::string& drive, const std::string& keys,
                      std::string& err) {
  const std::string dir = temp_dir("run");
  write_file(dir + "/keys", keys);
  const std::string command = start + " && env ZARVIK_VIDEO=headless ZARVIK_DRIVE_C='" + drive +
                              "' COMSPEC=/bin/sh timeout 20 '" + ZARVIK_BINARY + "' <'" + dir +
                              "/keys' >/dev/null 2>'" + dir + "/err'";
  const int status = std::system(command.c_str());
  err = read_file(dir + "/err");
  return WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal";
}

TEST(AttackWholeRuns, StartGlyphFileAndLongRoot) {
  std::string err;
  {
    SCOPED_TRACE("a deleted start directory: the shell moves to the root it shows");
    const std::string drive = temp_dir("startdrive");
    const std::string gone = drive + "/gone";
    const std::string start = "mkdir '" + gone + "' && cd '" + gone + "' && rmdir '" + gone + "'";
    // Z: is the host's root, so a shell left in the deleted directory while showing Z:\ would
    // write into /; the name is the test's own, so that it can be seen and taken away.
    const std::string made = "zarvik-attack-" + std::to_string(::getpid()) + ".txt";
    EXPECT_EQ(run_shell(start, drive, "xLIKHO " + made + "\rhi\x1b\x1bx", err), "0");
    EXPECT_NE(err.find("zarvik: the start directory cannot be found"), std::string::npos) << err;
    EXPECT_NE(err.find("starting at C:\\"), std::string::npos) << err;
    EXPECT_EQ(read_file(drive + "/" + made), "hi");
    EXPECT_NE(::unlink(("/" + made).c_str()), 0);
  }
  {
    SCOPED_TRACE("data.dat a FIFO: the embedded glyphs, said once");
    const std::string drive = temp_dir("fifoglyphs");
    fifo(drive + "/data.dat");
    EXPECT_EQ(run_shell("cd '" + drive + "'", drive, "xLIKHO kept.txt\rok\x1b\x1bx", err), "0");
    EXPECT_EQ(err, "zarvik: data.dat is not a regular file; drawing with the built-in glyphs\n");
    EXPECT_EQ(read_file(drive + "/kept.txt"), "ok");
  }
  {
    SCOPED_TRACE("FEH on a root with a 110-character host path");
    std::string drive = temp_dir("longroot") + "/";
    drive += std::string(110 - std::min<std::size_t>(drive.size(), 100), 'd');
    fs::create_directories(drive);
    write_file(drive + "/newfile", "");
    write_file(drive + "/urdir", "old\n");
    EXPECT_EQ(run_shell("cd '" + drive + "'", drive, "xFEH newfile\r\x1bx", err), "0");
    EXPECT_EQ(read_file(drive + "/urdir"), "newfile\n");
  }
}

}  // namespace
