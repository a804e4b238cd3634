/*
 * Gives drawing tests a headless screen with scripted keys and counted bells, along with helpers
 * for pixels, files and picture comparison. start_graphics installs settings, screen, backend and
 * globals before entering graphics mode; drawing and pixel reads belong between it and
 * stop_graphics. Temporary directories hang under one root per process, made on first use.
 */
#include "tests/support/graphics_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/screen.h"
#include "glyph/globals.h"
#include "glyph/glyph.h"
#include "shell/shell.h"

namespace testing_support {

namespace {

// Keys for the headless backend come from a pipe filled with the test's key string.
int key_pipe(const std::string& keys) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  if (!keys.empty()) {
    // Everything is written before anyone reads, so the keys must fit in the pipe's buffer or this
    // call would block for good.
    const ssize_t n = ::write(fds[1], keys.data(), keys.size());
    (void)n;
  }
  ::close(fds[1]);
  // With the write end closed, the reader meets end of file after the last key instead of waiting
  // for more.
  return fds[0];
}

// Kept outside the backend, since set_backend takes ownership of the object and the tests hold no
// pointer to it.
int& bell_count() {
  static int n = 0;
  return n;
}

// The headless backend, counting the bells it is asked to ring.
class BellCounter final : public platform::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void bell() override { ++bell_count(); }
};

}  // namespace

int bells() { return bell_count(); }

void start_graphics(platform::Adapter adapter, const std::string& keys, bool seen_at_end_only) {
  platform::Settings s;
  s.video = platform::Video::headless;
  s.adapter = adapter;
  platform::set_settings(s);
  platform::reset_screen();
  platform::set_backend(std::make_unique<BellCounter>(key_pipe(keys), seen_at_end_only));
  // The count outlives each backend, so bells of an earlier run must be cleared here.
  bell_count() = 0;
  reset_globals();
  std::int16_t driver = bgi::detect, mode = 0;
  bgi::initgraph(&driver, &mode, "");
}

void stop_graphics() { bgi::closegraph(); }

std::vector<std::pair<int, int>> lit_pixels() {
  std::vector<std::pair<int, int>> out;
  const platform::Framebuffer& fb = platform::screen().framebuffer;
  for (int y = 0; y < fb.height(); ++y)
    for (int x = 0; x < fb.width(); ++x)
      if (fb.get(x, y) != 0) out.emplace_back(x, y);
  return out;
}

namespace {

// Every temp_dir of a test process lies in one directory of its own, removed when the
// process ends: by that process only, not by a child forked for a death test, whose exit
// would take the files from under its parent.
struct TempRoot {
  // Stays empty when the directory could not be made, and then nothing is removed.
  std::string path;
  pid_t owner = 0;
  ~TempRoot() {
    if (!path.empty() && ::getpid() == owner) {
      // The overload with an error code reports a failed removal without throwing, which in a
      // destructor would end the process.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
};

const std::string& temp_root() {
  // The lambda's result is built directly in the static, so no temporary's destructor deletes the
  // new directory.
  static TempRoot root = [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zarvik-test-XXXXXX";
    // mkdtemp overwrites the X's in place and needs a writable, null-terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return TempRoot{made ? std::string(made) : std::string(), ::getpid()};
  }();
  return root.path;
}

}  // namespace

std::string temp_dir(const std::string& name) {
  // An empty result means that either the root or the directory itself could not be made.
  // Otherwise "stop" becomes stop- plus six unique characters, so a name can be used repeatedly.
  if (temp_root().empty()) return std::string();
  std::string tmpl = temp_root() + "/" + name + "-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const char* made = ::mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

void write_file(const std::string& path, const std::string& bytes) {
  // The stream closes on return, so a read_file that follows sees the bytes.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A missing file reads as an empty string, just like an empty one, so callers can poll for a file
// not yet written.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void rewrite_glyph_file(const std::string& path, const std::string& bytes) {
  // This pause separates the new file time from an earlier write; the second lets the re-check
  // fall due.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  write_file(path, bytes);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void show_line(std::int16_t& x, std::int16_t& y, const std::string& keys) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(keys.data());
  for (std::size_t i = 0; i < keys.size();) {
    // drawline returns how many bytes it took. If it takes 80 of 100, byte 80 is drawn on the next
    // line and drawline resumes at 81. That single drawchar also keeps the loop moving when
    // drawline takes nothing.
    i += drawline(&x, y, bytes + i, nullptr, keys.size() - i, 640);
    if (i < keys.size()) {
      nextline(&x, &y);
      drawchar(&x, &y, bytes[i++]);
    }
  }
  nextline(&x, &y);
}

::testing::AssertionResult same_pictures(const Pictures& want, const Pictures& got) {
  // Equal counts are required first, so that indexing got below stays in range.
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " pictures, not " << want.size();
  for (std::size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i])
      return ::testing::AssertionFailure() << "picture " << i << " of " << want.size() << " differs";
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
