// Whole sessions, typed from a script, compared pixel for pixel with the pictures kept in
// tests/golden/. After a deliberate change to what the shell draws:
//
//   ZARVIK_REFRESH_GOLDEN=1 build/tests/zarvik_tests --gtest_filter='Golden*'
//
// rewrites them; look at every changed PNG before committing it. A failing comparison
// leaves the new picture in the build directory (golden-candidates/) and says where it
// differs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "tests/support/png_read.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::write_file;

struct Session {
  std::string name;
  const char* adapter;
  std::string keys;
};

const std::string note =
    "NMSTE\r\n"
    "HM KHANa KHa REHe HE\r\n"
    "kib, kIb, keb, kEb, kub, kUb, kob, kOb\r\n"
    "12 + 30 = 42\r\n";

std::string long_file() {
  std::string s;
  for (int i = 1; i <= 30; ++i) s += "PNKTI " + std::to_string(i) + "\n";
  return s;
}

// Every session starts with the help screen and ends with Escape and the last key.
const Session sessions[] = {
    {"commands", "",
     "?x"
     "FEH\r"
     "BDLFEH docs\r"
     "BDLFEH ..\r"
     "ZHAP note.txt\r"
     "RNGBDL 4\r"
     "ZHAP nosuch.txt\r"
     "RNGBDL 14\r"
     "nosuchcommand\r"
     "echo namaste duniya\r"
     "ZHAP long.txt\r"
     "\x1bx"},
    {"writer", "",
     "x"
     "LIKHO new.txt\r"
     "KMLa kI\b\bke\rDUSRI PNKTI\x1b"
     "ZHAP new.txt\r"
     "SAF\r"
     "RNGBDL 11\r"
     "ZHAP new.txt\r"
     "\x1bx"},
};

void make_drive(const std::string& root) {
  ::mkdir((root + "/docs").c_str(), 0755);
  write_file(root + "/note.txt", note);
  write_file(root + "/long.txt", long_file());
}

// A report of where two pictures differ: how many pixels, and the box around them.
std::string difference(const testing_support::IndexedImage& a,
                       const testing_support::IndexedImage& b) {
  if (a.width != b.width || a.height != b.height)
    return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
  int count = 0, x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
      if (a.pixels[i] == b.pixels[i]) continue;
      ++count;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, within x " + std::to_string(x0) + ".." +
         std::to_string(x1) + ", y " + std::to_string(y0) + ".." + std::to_string(y1);
}

class Golden : public ::testing::TestWithParam<Session> {};

TEST_P(Golden, SessionDrawsItsPicture) {
  const Session& s = GetParam();
  const std::string root = testing_support::temp_dir("golden");
  make_drive(root);
  const std::string shot = root + "/../" + s.name + "-shot.png";
  const testing_support::Run r =
      testing_support::run_zarvik(s.keys,
                                  {{"ZARVIK_DRIVE_C", root},
                                   {"ZARVIK_ADAPTER", s.adapter},
                                   {"ZARVIK_SCREENSHOT", shot},
                                   {"COMSPEC", "/bin/sh"},
                                   {"LC_ALL", "C"}},
                                  root);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string golden = std::string(ZARVIK_SOURCE_DIR) + "/tests/golden/" + s.name + ".png";
  const char* refresh = std::getenv("ZARVIK_REFRESH_GOLDEN");
  if (refresh && *refresh) {
    ASSERT_EQ(std::rename(shot.c_str(), golden.c_str()), 0);
    GTEST_SKIP() << "refreshed " << golden << ": look at it before committing";
  }
  testing_support::IndexedImage want, got;
  ASSERT_TRUE(testing_support::read_indexed_png(shot, got)) << shot;
  ASSERT_TRUE(testing_support::read_indexed_png(golden, want))
      << golden << " is missing: make it with ZARVIK_REFRESH_GOLDEN=1";
  const std::string diff = difference(want, got);
  if (!diff.empty()) {
    const std::string keep = std::string(ZARVIK_BUILD_DIR) + "/golden-candidates";
    ::mkdir(keep.c_str(), 0755);
    std::rename(shot.c_str(), (keep + "/" + s.name + ".png").c_str());
  }
  EXPECT_EQ(diff, "") << "the picture of " << s.name << " changed; the new one is in "
                      << ZARVIK_BUILD_DIR << "/golden-candidates/";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Golden, ::testing::ValuesIn([] {
      // Each session once per adapter.
      std::vector<Session> out;
      for (const Session& s : sessions)
        for (const char* adapter : {"vga", "ega"}) out.push_back({s.name + "_" + adapter, adapter, s.keys});
      return out;
    }()),
    [](const ::testing::TestParamInfo<Session>& p) { return p.param.name; });

}  // namespace
