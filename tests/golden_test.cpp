// Whole sessions, typed from tests/golden/sessions.txt, compared pixel for pixel with the
// pictures kept in tests/golden/. After a deliberate change to what the shell draws:
//
//   ZARVIK_REFRESH_GOLDEN=1 build/tests/zarvik_tests --gtest_filter='*Golden*'
//
// rewrites them; look at every changed PNG before committing it. A failing comparison
// leaves the new picture in the build directory (golden-candidates/) and says where it
// differs. tests/scripts/window_golden.sh types the same sessions into a real window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "tests/support/png_read.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::write_file;

// The sessions and their drive, kept in tests/golden/sessions.txt: the window test under
// Xvfb types the same file, so the two cannot drift apart.
struct Session {
  std::string name;     // the picture's name: session_adapter
  const char* adapter;
  std::string keys;     // every step's keys, one after the other
  int runs = 0;         // steps marked as starting a command on the command processor
};

struct SessionFile {
  std::vector<std::string> dirs;
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes, in order
  std::vector<Session> sessions;
  std::string error;  // the first line that could not be read, empty when all were
};

// \r \n \b \\ and \xHH; anything else after a backslash is an error.
bool unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 'b': out += '\b'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        if (i + 2 >= text.size()) return false;
        const std::string hex = text.substr(i + 1, 2);
        if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

SessionFile read_sessions(const std::string& path) {
  SessionFile f;
  std::ifstream in(path);
  if (!in) {
    f.error = path + " cannot be read";
    return f;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::string bytes;
    bool ok = !rest.empty();
    if (word == "dir") {
      f.dirs.push_back(rest);
    } else if (word == "file") {
      const size_t gap = rest.find(' ');
      ok = ok && gap != std::string::npos && unescape(rest.substr(gap + 1), bytes);
      if (ok) f.files.emplace_back(rest.substr(0, gap), bytes);
    } else if (word == "session") {
      f.sessions.push_back({rest, "", "", 0});
    } else if (word == "keys" || word == "run") {
      ok = ok && !f.sessions.empty() && unescape(rest, bytes);
      if (ok) {
        f.sessions.back().keys += bytes;
        if (word == "run") ++f.sessions.back().runs;
      }
    } else {
      ok = false;
    }
    if (!ok && f.error.empty()) f.error = path + ":" + std::to_string(number) + ": " + line;
  }
  return f;
}

const SessionFile& session_file() {
  static const SessionFile f =
      read_sessions(std::string(ZARVIK_SOURCE_DIR) + "/tests/golden/sessions.txt");
  return f;
}

void make_drive(const std::string& root) {
  for (const std::string& d : session_file().dirs) ::mkdir((root + "/" + d).c_str(), 0755);
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : session_file().files) files[path] += bytes;
  for (const auto& [path, bytes] : files) write_file(root + "/" + path, bytes);
}

TEST(GoldenSessions, FileReadsWhole) {
  EXPECT_EQ(session_file().error, "");
  EXPECT_FALSE(session_file().sessions.empty());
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
  // The command processor is /bin/sh behind a line in a log, which counts the commands
  // the session started: the steps marked `run` must be exactly those that start one.
  const std::string comspec = root + ".comspec", log = comspec + ".log";
  write_file(comspec, "#!/bin/sh\necho >>\"$0.log\"\nexec /bin/sh \"$@\"\n");
  ASSERT_EQ(::chmod(comspec.c_str(), 0755), 0);
  const testing_support::Run r =
      testing_support::run_zarvik(s.keys,
                                  {{"ZARVIK_DRIVE_C", root},
                                   {"ZARVIK_ADAPTER", s.adapter},
                                   {"ZARVIK_SCREENSHOT", shot},
                                   {"COMSPEC", comspec},
                                   {"LC_ALL", "C"}},
                                  root);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string started = testing_support::read_file(log);
  EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), s.runs)
      << "the session started that many commands; mark each step that starts one `run`";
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
      for (const Session& s : session_file().sessions)
        for (const char* adapter : {"vga", "ega"})
          out.push_back({s.name + "_" + adapter, adapter, s.keys, s.runs});
      return out;
    }()),
    [](const ::testing::TestParamInfo<Session>& p) { return p.param.name; });

}  // namespace
