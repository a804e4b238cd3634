// A long random session: 100,000 keys (letters, digits, spaces, Enter, control codes,
// extended keys, bytes above 127, now and then a whole built-in command) through run_shell on
// a headless screen, with a command processor that does nothing (COMSPEC=/bin/true), and
// Escape only once the keys are used up. The run must read every key and end normally, and
// neither the heap nor the open descriptors may grow between key 30,000 and key 100,000
// (by then the bounded tables the shell keeps, caches and the like, have mostly filled).
// Run under the sanitizers, it also shows that nothing overruns.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/drives.h"
#include "platform/bgi/screen.h"
#include "glyph/globals.h"
#include "shell/shell.h"
#include "tests/support/graphics_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (sanitizer/allocator_interface.h, which
// the compiler does not always ship): under ASan malloc's own statistics are not kept.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program has allocated and not freed.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

struct Sample {
  std::size_t heap = 0;
  std::size_t descriptors = 0;
};

// Keys from a seeded generator; Escape for ever once `total` keys have been given.
class RandomKeys final : public platform::Backend {
 public:
  RandomKeys(unsigned seed, long total, long early) : random_(seed), total_(total), early_(early) {}

  bool start_graphics(std::string&) override { return true; }
  void end_graphics() override {}
  void text_output(const char*, std::size_t) override {}
  void tick() override {}
  int poll_key() override { return -1; }

  int wait_key() override {
    if (given_ == early_) early_sample = sample();
    if (given_ >= total_) {
      if (given_ == total_) late_sample = sample();
      ++escapes;
      ++given_;
      return 27;
    }
    ++given_;
    if (pending_.empty()) pending_ = next_keys();
    const int key = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return key;
  }

  long keys_before_first_escape() const { return total_; }
  std::optional<Sample> early_sample, late_sample;
  long escapes = 0;

 private:
  static Sample sample() { return {heap_in_use(), open_descriptors()}; }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // The next key, or a few that belong together (an extended key, a command).
  std::string next_keys() {
    static const char* const commands[] = {"FEH\r",  "SAF\r",         "RNGBDL 9\r", "RNGBDL 2\r",
                                           "BDLFEH sub\r", "BDLFEH ..\r", "ZHAP note.txt\r",
                                           "ZHAP missing\r", "nosuch command\r"};
    static const int scans[] = {59, 60, 68, 133, 134, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 30};
    const int roll = pick(0, 999);
    if (roll < 550) return std::string(1, static_cast<char>(pick(0, 1) ? pick('a', 'z') : pick('A', 'Z')));
    if (roll < 650) return " ";
    if (roll < 720) return "\r";
    if (roll < 770) return std::string(1, static_cast<char>(pick('0', '9')));
    if (roll < 850) {  // control codes other than Escape
      int c = pick(1, 31);
      if (c == 27) c = 8;
      return std::string(1, static_cast<char>(c));
    }
    if (roll < 920) return std::string{'\0', static_cast<char>(scans[pick(0, 15)])};
    if (roll < 980) return std::string(1, static_cast<char>(pick(128, 255)));
    return commands[pick(0, 8)];
  }

  std::mt19937 random_;
  long total_;
  long early_;
  long given_ = 0;
  std::string pending_;
};

}  // namespace

TEST(Soak, HundredThousandRandomKeysEndCleanlyWithMemoryFlat) {
  constexpr long total = 100'000, early = 30'000;
  const std::string root = testing_support::temp_dir("soak");
  std::filesystem::create_directory(root + "/sub");
  testing_support::write_file(root + "/note.txt", "first line\r\nsecond line\r\n");
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  platform::reset_drives({{'C', root}}, root);

  // A history of its own, and full from the start: the one the other tests share changes
  // under them, and a history still filling up grows the heap this test measures. Its
  // entries are longer than the random lines, so each line that pushes one out frees more.
  const char* old_state_env = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> old_state =
      old_state_env ? std::optional<std::string>(old_state_env) : std::nullopt;
  ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
  std::filesystem::create_directories(root + "/state/zarvik");
  std::string full_history;
  for (int i = 0; i < 1000; ++i) full_history += "echo " + std::string(200, 'x') + "\n";
  testing_support::write_file(root + "/state/zarvik/history", full_history);

  const char* old = std::getenv("COMSPEC");
  const std::optional<std::string> old_comspec = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("COMSPEC", "/bin/true", 1);

  platform::Settings s;
  s.video = platform::Video::headless;
  platform::set_settings(s);
  platform::reset_screen();
  reset_globals();
  auto owned = std::make_unique<RandomKeys>(20261222u, total, early);
  RandomKeys& keys = *owned;
  platform::set_backend(std::move(owned));

  EXPECT_EQ(run_shell(), 0);

  // Out of the scratch drive before it goes, so later tests have a working directory.
  std::error_code ec;
  std::filesystem::current_path(old_cwd, ec);
  std::filesystem::remove_all(root, ec);
  if (old_comspec) ::setenv("COMSPEC", old_comspec->c_str(), 1);
  else ::unsetenv("COMSPEC");
  if (old_state) ::setenv("XDG_STATE_HOME", old_state->c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");

  // The loop ended on the first Escape after the random keys, and the run read one more key.
  EXPECT_EQ(keys.escapes, 2);
  EXPECT_FALSE(bgi::graphics_initialised());
  EXPECT_EQ(fp, nullptr);
  ASSERT_TRUE(keys.early_sample && keys.late_sample);
  EXPECT_EQ(keys.late_sample->descriptors, keys.early_sample->descriptors);
  // Allowance for allocator noise only: a leak of even a few bytes per key would be megabytes.
  EXPECT_LT(keys.late_sample->heap, keys.early_sample->heap + 64 * 1024)
      << "heap grew from " << keys.early_sample->heap << " to " << keys.late_sample->heap
      << " bytes between key " << early << " and key " << total;
}
