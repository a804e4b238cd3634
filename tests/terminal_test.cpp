// The shell run on a pseudo-terminal with ZARVIK_VIDEO=terminal: what it draws in each
// mode, keys typed through the terminal, commands it runs, and the terminal given back as
// it was however the run ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "tests/support/pty_run.h"
#include "tests/support/run_program.h"
#include "tests/support/vterm_screen.h"

namespace {

using testing_support::PtyRun;
using testing_support::read_file;

const char* const alternate_screen_on = "\033[?1049h";
const char* const alternate_screen_off = "\033[?1049l";
const char* const cursor_shown = "\033[?25h";

std::map<std::string, std::string> environment(const std::string& root,
                                               std::map<std::string, std::string> more = {}) {
  more.emplace("TERM", "xterm-256color");
  more.emplace("COLORTERM", "truecolor");
  more.emplace("ZARVIK_DRIVE_C", root);
  more.emplace("COMSPEC", "/bin/sh");
  return more;
}

// Escape alone is told from the start of a sequence by a pause after it.
void escape(PtyRun& run) {
  run.type("\x1b");
  run.read_for(150);
}

// Leaves the prompt and the closing key wait: a normal end.
void end_normally(PtyRun& run) {
  escape(run);
  run.type("x");
}

// Waits for the start screen, then presses its key and lets the graphics screen come.
bool past_the_start(PtyRun& run, const char* marker, int settle_ms = 200) {
  if (!run.read_until(marker)) return false;
  run.type("x");
  run.read_for(settle_ms);
  return true;
}

void open_likho(PtyRun& run) {
  run.type("LIKHO kept.txt\r");
  run.read_for(300);
}

// The terminal is as before: modes, cursor, normal screen.
void expect_given_back(const PtyRun& run) {
  EXPECT_TRUE(testing_support::same_modes(run.modes_before(), run.modes_now()));
  const std::string& out = run.output();
  const std::size_t on = out.rfind(alternate_screen_on), off = out.rfind(alternate_screen_off);
  ASSERT_NE(on, std::string::npos);
  EXPECT_TRUE(off != std::string::npos && off > on);
  EXPECT_NE(out.find(cursor_shown, on), std::string::npos);
  EXPECT_NE(out.find("\033[?2004l", on), std::string::npos);  // bracketed paste off again
}

TEST(TerminalRun, DrawsWhatTheTerminalShows) {
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    const char* marker;  // what the frames hold
  } cases[] = {
      {"sixel forced", {{"ZARVIK_TERMINAL", "sixel"}}, "\033P0;1;0q\"1;1;"},
      {"kitty forced", {{"ZARVIK_TERMINAL", "kitty"}}, "\033_Ga=T,f=24,o=z,"},
      {"symbols forced", {{"ZARVIK_TERMINAL", "symbols"}}, "\033[38;2;"},
      {"text forced", {{"ZARVIK_TERMINAL", "text"}}, "\033[0;38;2;"},
      {"kitty detected", {{"TERM", "xterm-kitty"}}, "\033_Ga=T,f=24,o=z,"},
      {"sixel detected", {{"TERM", "foot"}}, "\033P0;1;0q"},
      // No pictures: the screen's text.
      {"text detected", {{"TERM", "xterm-256color"}}, "\033[0;38;2;"},
      // Without COLORTERM, the colours terminfo gives: xterm's 256, the Linux console's 8.
      {"text in 256 colours", {{"COLORTERM", ""}}, "\033[0;38;5;"},
      {"symbols in 256 colours", {{"COLORTERM", ""}, {"ZARVIK_TERMINAL", "symbols"}}, "\033[38;5;"},
      {"the Linux console", {{"TERM", "linux"}, {"COLORTERM", ""}}, "\033[0;3"},
      {"EGA in sixel", {{"ZARVIK_TERMINAL", "sixel"}, {"ZARVIK_ADAPTER", "ega"}}, "\033P0;1;0q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = testing_support::temp_dir("term");
    PtyRun run(environment(root, c.env), root);
    ASSERT_TRUE(run.read_until(c.marker)) << run.errors();  // the start screen
    const std::size_t text_screen = run.output().size();
    run.type("x");
    ASSERT_TRUE(run.read_until(c.marker, text_screen));  // the graphics screen
    end_normally(run);
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    expect_given_back(run);
  }
}

TEST(TerminalRun, TheTerminalIsGivenBackAfterEverySignal) {
  // A stop signal ends the run through its normal end, so LIKHO saves what it holds; a
  // fault signal (SIGTRAP is GLib's) ends it at once.
  std::vector<int> signals = {SIGTERM, SIGHUP, SIGINT, SIGABRT, SIGTRAP, SIGILL, SIGQUIT};
#if !defined(__SANITIZE_ADDRESS__)
  // Without the sanitizers, whose own report of these would end the run instead.
  signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE});
#endif
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    const std::string root = testing_support::temp_dir("signal");
    PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "sixel"}}), root);
    ASSERT_TRUE(past_the_start(run, "\033P"));
    open_likho(run);
    run.type("words");
    run.read_for(300);
    run.signal(sig);
    EXPECT_EQ(run.wait_exit(), 128 + sig) << run.errors();
    expect_given_back(run);
    if (sig == SIGTERM || sig == SIGHUP || sig == SIGINT) {
      EXPECT_EQ(read_file(root + "/kept.txt"), "words");
    }
  }
}

TEST(TerminalRun, KeysAndPastesReachTheShell) {
  const std::string root = testing_support::temp_dir("keys");
  PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "symbols"}}), root);
  ASSERT_TRUE(past_the_start(run, "\033[38;2;"));
  // A file written in LIKHO from typed keys, a pasted line and Backspace; Escape twice
  // saves it and leaves the editor.
  open_likho(run);
  run.type("ab\x7f" "c");
  run.type("\x1b[200~ pasted\x1b[201~");
  run.read_for(200);
  escape(run);
  escape(run);
  end_normally(run);
  EXPECT_EQ(run.wait_exit(), 0) << run.errors();
  EXPECT_EQ(read_file(root + "/kept.txt"), "ac pasted");
}

TEST(TerminalRun, ASequenceThatIsNoKeyLosesNothing) {
  // Intermediate bytes in a CSI sequence (libtermkey alone crashes on them), typed and
  // inside a paste, while LIKHO holds an unfinished line.
  const std::string root = testing_support::temp_dir("unknown");
  PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "symbols"}}), root);
  ASSERT_TRUE(past_the_start(run, "\033[38;2;"));
  open_likho(run);
  run.type("ab\x1b[1 A\x1b[/P");
  run.type("\x1b[200~c\x1b[1;2$Ad\x1b[201~");
  run.read_for(200);
  escape(run);
  escape(run);
  end_normally(run);
  EXPECT_EQ(run.wait_exit(), 0) << run.errors();
  EXPECT_EQ(read_file(root + "/kept.txt"), "abcd");
}

TEST(TerminalRun, ALetterWithNoKeyIsTheMarkAndTheBell) {
  // In LIKHO: कऌ typed, then a paste of “ऌ” and कॅल्क; each ऌ is the converter's '?', each
  // rings the terminal's bell, the quotation marks are the chart's, the candra e its key.
  const std::string root = testing_support::temp_dir("nokey");
  PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "symbols"}}), root);
  ASSERT_TRUE(past_the_start(run, "\033[38;2;"));
  open_likho(run);
  std::size_t before_bell = run.output().size();
  run.type("\xe0\xa4\x95\xe0\xa4\x8c");
  EXPECT_TRUE(run.read_until("\a", before_bell, 3000)) << "no bell for a typed letter";
  before_bell = run.output().size();
  run.type("\x1b[200~ \xe2\x80\x9c\xe0\xa4\x8c\xe2\x80\x9d "
           "\xe0\xa4\x95\xe0\xa5\x85\xe0\xa4\xb2\xe0\xa5\x8d\xe0\xa4\x95\x1b[201~");
  EXPECT_TRUE(run.read_until("\a", before_bell, 3000)) << "no bell for a pasted letter";
  escape(run);
  escape(run);
  end_normally(run);
  EXPECT_EQ(run.wait_exit(), 0) << run.errors();
  EXPECT_EQ(read_file(root + "/kept.txt"), "K? \"?\" K\x8eLhK");
}

TEST(TerminalRun, ACommandGetsTheKeysAndCtrlCStopsIt) {
  const std::string root = testing_support::temp_dir("command");
  PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "symbols"}}), root);
  ASSERT_TRUE(past_the_start(run, "\033[38;2;"));
  // A BEL in a command's output rings the terminal's own bell.
  const std::size_t before_bell = run.output().size();
  run.type("printf '\\007'\r");
  EXPECT_TRUE(run.read_until("\a", before_bell, 3000));
  // The command reads a line typed into it, then waits until Ctrl+C ends it.
  run.type("read line; echo \"$line\" > got.txt; sleep 30; echo late > late.txt\r");
  run.read_for(500);
  run.type("typed\r");
  run.read_for(500);
  run.type("\x03");
  run.read_for(500);
  run.type("echo after > after.txt\r");
  run.read_for(800);
  end_normally(run);
  EXPECT_EQ(run.wait_exit(), 0) << run.errors();
  EXPECT_EQ(read_file(root + "/got.txt"), "typed\n");
  EXPECT_EQ(read_file(root + "/after.txt"), "after\n");
  EXPECT_EQ(access((root + "/late.txt").c_str(), F_OK), -1);
}

TEST(TerminalRun, CtrlCBreaksOffAFileBeingShown) {
  const std::string root = testing_support::temp_dir("break");
  std::string text;
  while (text.size() < (8u << 20)) text += "HM KHANa KHa REHe HE MERa NaM RaM HE YH KITaB BHUT\n";
  testing_support::write_file(root + "/big.txt", text);
  PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "symbols"}}), root);
  ASSERT_TRUE(past_the_start(run, "\033[38;2;"));
  // Shown whole, the file takes seconds; broken off, the next command runs at once.
  run.type("ZHAP big.txt\r");
  run.read_for(300);
  run.type("\x03");
  run.read_for(100);
  run.type("echo after > after.txt\r");
  bool ran = false;
  for (int i = 0; i < 30 && !ran; ++i) {
    run.read_for(50);
    ran = access((root + "/after.txt").c_str(), F_OK) == 0;
  }
  EXPECT_TRUE(ran) << "the display went on after Ctrl+C";
  end_normally(run);
  EXPECT_EQ(run.wait_exit(), 0) << run.errors();
}

TEST(TerminalRun, ATerminalWithoutAnAlternateScreenIsClearedAtTheEnd) {
  // The Linux console and a VT100 have no screen of their own for the picture (terminfo
  // has no smcup): the picture is cleared away when the run ends; xterm's goes with its
  // alternate screen.
  for (const char* term : {"linux", "vt100", "xterm-256color"}) {
    SCOPED_TRACE(term);
    const std::string root = testing_support::temp_dir("clear");
    PtyRun run(environment(root, {{"TERM", term}, {"COLORTERM", ""}}), root);
    ASSERT_TRUE(past_the_start(run, "\033[2J", 300)) << run.errors();
    end_normally(run);
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    expect_given_back(run);
    const std::string& out = run.output();
    const bool cleared = out.size() >= 7 && out.compare(out.size() - 7, 7, "\033[H\033[2J") == 0;
    EXPECT_EQ(cleared, std::string(term) != "xterm-256color");
  }
}

TEST(TerminalRun, EveryModeInSmallAndHugeTerminals) {
  // xterm's default 80x24, a terminal that gives no pixel size, and huge ones: the picture
  // scaled down or capped, never beyond the terminal, and the run ends normally.
  const testing_support::PtySize sizes[] = {
      {80, 24, 484, 316}, {80, 24, 0, 0}, {100, 30, 0, 0}, {1, 1, 0, 0},
      {10000, 10000, 0, 0}, {200, 60, 65535, 65535}};
  for (const char* mode : {"text", "sixel", "kitty", "symbols"})
    for (const testing_support::PtySize& size : sizes) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(size.columns) + "x" +
                   std::to_string(size.rows) + " " + std::to_string(size.pixel_width) + "x" +
                   std::to_string(size.pixel_height));
      const std::string root = testing_support::temp_dir("size");
      PtyRun run(environment(root, {{"ZARVIK_TERMINAL", mode}}), root, size);
      ASSERT_TRUE(past_the_start(run, "\033[2J", 300)) << run.errors();
      run.type("abc");
      run.read_for(300);
      end_normally(run);
      EXPECT_EQ(run.wait_exit(), 0) << run.errors();
      expect_given_back(run);
    }
}

// Text mode on the terminal's own screen, played into libvterm: the typed keys as Devanagari,
// a command's output as it printed it, the cursor behind what was typed, the scrollback
// paged back and forth, in any size.
TEST(TerminalRun, TextModeShowsTheScreensTextInTheTerminalsCells) {
  const testing_support::PtySize sizes[] = {{80, 24, 0, 0}, {100, 30, 0, 0}, {1, 1, 0, 0},
                                            {10000, 10000, 0, 0}};
  for (const testing_support::PtySize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const std::string root = testing_support::temp_dir("text");
    PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "text"}}), root, size);
    ASSERT_TRUE(past_the_start(run, "\033[2J", 300)) << run.errors();
    run.type("KML");
    run.read_for(400);
    const int columns = std::min<int>(size.columns, 200), rows = std::min<int>(size.rows, 60);
    testing_support::TerminalScreen term(columns, rows);
    term.feed(run.output());
    if (size.columns >= 80) {
      EXPECT_NE(term.text().find("\u091A:\\\\>\u0915\u092E\u0932"), std::string::npos) << term.text();
      EXPECT_EQ(term.cursor_column(), 8);  // behind च:\\>कमल
    }
    run.type("\recho 12345\r");
    run.read_for(600);
    testing_support::TerminalScreen after(columns, rows);
    after.feed(run.output());
    if (size.columns >= 80) {
      EXPECT_NE(after.text().find("\n12345\n"), std::string::npos) << after.text();
      // Forty lines scroll the first ones off; Shift+PgUp shows them again, any key
      // brings the live screen back.
      run.type("seq 101 140\r");
      run.read_for(800);
      testing_support::TerminalScreen live(columns, rows);
      live.feed(run.output());
      EXPECT_NE(live.text().find("\n140\n"), std::string::npos) << live.text();
      EXPECT_EQ(live.text().find("\n101\n"), std::string::npos) << live.text();
      run.type("\033[5;2~");
      run.read_for(400);
      testing_support::TerminalScreen back(columns, rows);
      back.feed(run.output());
      EXPECT_NE(back.text().find("\n101\n"), std::string::npos) << back.text();
    }
    end_normally(run);
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    expect_given_back(run);
    EXPECT_NE(run.output().find("\033[?7h"), std::string::npos);  // wrapping as it was
  }
}

TEST(TerminalRun, ANewSizeRedrawsTheWholePicture) {
  const std::string root = testing_support::temp_dir("resize");
  PtyRun run(environment(root, {{"ZARVIK_TERMINAL", "sixel"}}), root, {100, 40, 1000, 800});
  ASSERT_TRUE(run.read_until("\"1;1;640;480"));  // 64x24 cells of 10x20
  run.type("x");
  run.read_for(300);
  const std::size_t before = run.output().size();
  run.resize({200, 61, 2000, 1220});
  EXPECT_TRUE(run.read_until("\"1;1;1280;960", before));  // scale 2, the screen cleared first
  EXPECT_NE(run.output().find("\033[2J", before), std::string::npos);
  end_normally(run);
  EXPECT_EQ(run.wait_exit(), 0);
}

// Over SSH without X forwarding, or with a DISPLAY left from elsewhere, and ZARVIK_VIDEO
// unset: the terminal, without a word.
TEST(TerminalRun, WithoutAWindowItIsTheChoiceOfAnUnsetZarvikVideo) {
  for (const char* display : {"", ":31999"}) {
    SCOPED_TRACE(std::string("DISPLAY=") + display);
    const std::string root = testing_support::temp_dir("auto");
    PtyRun run(environment(root, {{"ZARVIK_VIDEO", ""}, {"DISPLAY", display},
                                  {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""},
                                  {"ZARVIK_TERMINAL", "sixel"}}),
               root);
    ASSERT_TRUE(run.read_until("\033P0;1;0q\"1;1;")) << run.errors();  // the start screen
    const std::size_t text_screen = run.output().size();
    run.type("x");
    ASSERT_TRUE(run.read_until("\033P0;1;0q", text_screen));  // the graphics screen
    end_normally(run);
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    expect_given_back(run);
    EXPECT_EQ(run.errors(), "");
  }
}

TEST(TerminalRun, WithoutATerminalGraphicsDoNotStart) {
  const testing_support::Run r = testing_support::run_zarvik("xx", {{"ZARVIK_VIDEO", "terminal"}});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n"),
            std::string::npos);
  // Said before the banner, in one line, as the window says it; then the graphics error.
  EXPECT_EQ(r.err.rfind("zarvik: no terminal to draw in (standard input is not a terminal); "
                        "ZARVIK_VIDEO=headless runs without one\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("graphics could not start: no terminal"), std::string::npos) << r.err;
}

}  // namespace
