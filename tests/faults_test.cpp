// Whole runs under faults: each ends in its defined result, never a crash, a hang or lost text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "tests/support/graphics_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::read_file;
using testing_support::run_zarvik;
using testing_support::write_file;

// Maps drive C: to `root` and names /bin/sh as COMSPEC, so the commands typed in these tests are
// in POSIX shell syntax (`$PWD`, `$$`, `kill`) and the files they write can be read back below
// `root`.
testing_support::Run run_in(const std::string& root, const std::string& keys) {
  return run_zarvik(keys, {{"ZARVIK_DRIVE_C", root}, {"COMSPEC", "/bin/sh"}}, root);
}

TEST(Faults, ADamagedGlyphFileIsNamedAndTheRunGoesOn) {
  // The seed is fixed and the standard defines mt19937's output, so the noise is the same bytes on
  // every run and a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(10000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const struct {
    const char* what;
    std::string bytes;
    const char* named;  // what standard error says of it
  } cases[] = {
      {"empty", "", "holds no stroke records"},
      {"a partial record", std::string("kI\x40\0\x40", 5), "5 bytes after the last whole record"},
      {"random bytes", noise, "records have no move or line opcode"},
  };
  for (const auto& c : cases) {
    const std::string root = testing_support::temp_dir("glyphs");
    write_file(root + "/data.dat", c.bytes);
    // The run has to get past the bad glyph file, take a command line, and still save what is
    // typed in LIKHO. The comparison below is exact: kept.txt holds the four letters and no line
    // end.
    const testing_support::Run r = run_in(root, "xabc\rLIKHO kept.txt\rtext\x1b\x1bx");
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(read_file(root + "/kept.txt"), "text") << c.what;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.what << "\n" << r.err;
  }
}

// A data.dat that is no glyph file (a user's own, in the directory the desktop starts the
// shell in) is passed over: the built-in glyphs draw the prompt, the typed text and FEH
// exactly as with no data.dat at all, and the file is named once on standard error and in
// one line of the start screen.
TEST(Faults, ADataDatThatIsNoGlyphFileIsPassedOver) {
  // The prompt, FEH's listing of the folder (data.dat, urdir) and typed Hindi, in a picture.
  const auto picture_of = [](const std::string& data_dat, testing_support::Run& r) {
    const std::string root = testing_support::temp_dir("glyphfile");
    write_file(root + "/data.dat", data_dat);
    write_file(root + "/urdir", "");
    const std::string shot = root + "/shot.png";
    r = run_zarvik("xFEH\rKMLa\x1b", {{"ZARVIK_DRIVE_C", root}, {"COMSPEC", "/bin/sh"},
                                       {"ZARVIK_SCREENSHOT", shot}}, root);
    EXPECT_EQ(r.status, 0) << r.err;
    return std::make_pair(root, read_file(shot));
  };
  // The shipped glyph file on disk draws what the built-in glyphs draw.
  testing_support::Run real;
  const std::string built_in = picture_of(read_file(ZARVIK_SOURCE_DIR "/data/data.dat"), real).second;
  ASSERT_FALSE(built_in.empty());
  EXPECT_EQ(real.err, "");
  EXPECT_EQ(real.out.find("no glyph file"), std::string::npos);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a user's numbers", "12 7 2025\n3.5 4.25 1e3\n-1 0 1\n"},
      {"a first record that is no record, strokes after it",
       std::string("kx\x28\0\x28\0\n", 7) + std::string("kI\x28\0\x28\0\n", 7)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    testing_support::Run r;
    const auto [root, picture] = picture_of(c.bytes, r);
    EXPECT_EQ(picture, built_in) << c.what << ": the built-in glyphs drew everything";
    const std::string path = root + "/data.dat";
    EXPECT_EQ(r.err.rfind("zarvik: " + path + " is no glyph file", 0), 0u) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line\n" << r.err;
    EXPECT_NE(r.err.find("; passed over, drawing with the built-in glyphs"), std::string::npos) << r.err;
    // One line of the start screen says so too.
    const std::string line = path.size() <= 36 ? path : "data.dat in the start directory";
    EXPECT_NE(r.out.find(line + " is no glyph file: the built-in glyphs draw"), std::string::npos)
        << c.what << "\n" << r.out;
  }
  // A glyph file with faults is still a glyph file: used, and its faults named.
  testing_support::Run damaged;
  picture_of(std::string("kI\x28\0\x28\0\n", 7) + "kI", damaged);
  EXPECT_EQ(damaged.err.find("no glyph file"), std::string::npos) << damaged.err;
  EXPECT_NE(damaged.err.find("2 bytes after the last whole record"), std::string::npos) << damaged.err;
}

TEST(Faults, ACurrentDirectoryThatDisappearsLeavesAWayBack) {
  const std::string root = testing_support::temp_dir("vanish");
  // The shell removes the very directory the run stands in, FEH is then run there, and `BDLFEH ..`
  // has to climb out of it. The last echo uses a relative name, so back.txt turns up in `root`
  // only if the climb really ended there.
  const testing_support::Run r = run_in(root,
                                        "x"
                                        "mkdir gone\r"
                                        "BDLFEH gone\r"
                                        "rmdir \"$PWD\"\r"
                                        "FEH\r"
                                        "BDLFEH ..\r"
                                        "echo back > back.txt\r"
                                        "\x1bx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(root + "/back.txt"), "back\n");
}

TEST(Faults, AKilledCommandProcessorIsJustAFinishedCommand) {
  const std::string root = testing_support::temp_dir("killed");
  // `$$` is the shell's own process number and SIGKILL cannot be caught, so the command processor
  // itself dies. after.txt shows that the next command line still gets a working one.
  const testing_support::Run r =
      run_in(root, "xkill -9 $$\recho after > after.txt\r\x1bx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(root + "/after.txt"), "after\n");
}

TEST(Faults, AHugeFileIsShownInBlocks) {
  const std::string root = testing_support::temp_dir("huge");
  // Carriage returns are dropped on reading: megabytes of them cost no drawing.
  write_file(root + "/huge.txt", std::string(6 << 20, '\r') + "END\n");
  // done.txt comes from the command after ZHAP, so it exists only if showing the 6291456 carriage
  // returns and the one line of text came to an end.
  const testing_support::Run r = run_in(root, "xZHAP huge.txt\recho done > done.txt\r\x1bx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(root + "/done.txt"), "done\n");
}

// With ZARVIK_VIDEO unset and neither a window nor a terminal, the run ends at once in one
// line that names the settings that would run, instead of waiting at a start screen that
// nobody sees.
TEST(Faults, NoWindowAndNoTerminalEndAtOnceWithOneLine) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    const char* reason;
  } cases[] = {
      {"no display", {{"DISPLAY", ""}}, "(DISPLAY is not set)"},
      {"a display that is not there", {{"DISPLAY", ":31999"}}, "(SDL: "},
      {"a wrong setting is as none", {{"DISPLAY", ""}, {"ZARVIK_VIDEO", "window"}},
       "(DISPLAY is not set)"},
  };
  for (Case& c : cases) {
    // emplace adds a key only where it is absent: the third case keeps its "window", and the
    // others get an empty value in place of anything inherited.
    c.env.emplace("ZARVIK_VIDEO", "");
    c.env.emplace("WAYLAND_DISPLAY", "");
    c.env.emplace("SDL_VIDEODRIVER", "");
    const testing_support::Run r = run_zarvik("xx", c.env);
    EXPECT_EQ(r.status, 255) << c.what;
    EXPECT_EQ(r.out, "") << c.what;  // not even the banner
    std::string line = r.err;
    if (c.env["ZARVIK_VIDEO"] == "window") {  // the wrong value is said first
      ASSERT_EQ(line.rfind("zarvik: ZARVIK_VIDEO=window is not sdl", 0), 0u) << line;
      // Drops the first line with its newline, so that the checks below see the same single line
      // in all three cases.
      line.erase(0, line.find('\n') + 1);
    }
    EXPECT_EQ(line.rfind(std::string("zarvik: no window can open ") + c.reason, 0), 0u)
        << c.what << ": " << line;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << c.what << ": " << line;
    EXPECT_NE(line.find("standard input and output are not a terminal; ZARVIK_VIDEO=terminal "
                        "draws in one, ZARVIK_VIDEO=headless runs without either"),
              std::string::npos)
        << c.what << ": " << line;
  }
}

TEST(Faults, NoDisplayStopsWithTheGraphicsErrorAndSaysWhy) {
  const testing_support::Run r =
      run_zarvik("xx", {{"ZARVIK_VIDEO", "sdl"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("ZARVIK_VIDEO=headless"), std::string::npos) << r.err;
  // Before the banner, in one line: standard error and output in one file show the order.
  const std::string dir = testing_support::temp_dir("nodisplay");
  const std::string run = "echo xx | env -u DISPLAY -u WAYLAND_DISPLAY ZARVIK_VIDEO=sdl '" ZARVIK_BINARY
                          "' >'" + dir + "/both' 2>&1";
  // system() gives a wait status with the exit code in its second byte: 65280 >> 8 is 255. The
  // shell reports the last command of a pipeline, here the program and not echo.
  ASSERT_EQ(std::system(run.c_str()) >> 8, 255);
  const std::string both = read_file(dir + "/both");
  EXPECT_EQ(both.rfind("zarvik: no window can open (DISPLAY is not set", 0), 0u) << both;
  const std::size_t line_end = both.find('\n');
  EXPECT_NE(both.substr(0, line_end).find("; ZARVIK_VIDEO=headless runs without one"), std::string::npos) << both;
  // The search starts at the end of the first line, so a banner printed before the message would
  // not be found.
  EXPECT_NE(both.find("ZARVIK 1.0", line_end), std::string::npos) << both;
}

}  // namespace
