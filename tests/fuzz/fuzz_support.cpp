#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/screen.h"
#include "glyph/globals.h"

namespace fuzz_support {

void quiet_stdout() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, 1);
    ::close(null);
  }
}

int key_file(const std::uint8_t* bytes, std::size_t size) {
  const int fd = ::memfd_create("zarvik-keys", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  return fd;
}

void power_on(platform::Adapter adapter, int key_fd) {
  platform::Settings s;
  s.video = platform::Video::headless;
  s.adapter = adapter;
  platform::set_settings(s);
  platform::reset_screen();
  platform::set_backend(std::make_unique<platform::HeadlessBackend>(key_fd));
  reset_globals();
}

void start_graphics(platform::Adapter adapter, int key_fd) {
  power_on(adapter, key_fd);
  std::int16_t driver = bgi::detect, mode = 0;
  bgi::initgraph(&driver, &mode, "");
}

namespace {
std::vector<std::string>& made_dirs() {
  static std::vector<std::string> dirs;
  return dirs;
}
}  // namespace

std::string temp_dir(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvik-" + name + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) std::abort();
  // libFuzzer leaves through exit() when its time is up; after a crash the directory stays.
  if (made_dirs().empty())
    std::atexit([] {
      std::error_code ec;
      for (const std::string& dir : made_dirs()) std::filesystem::remove_all(dir, ec);
    });
  made_dirs().push_back(buffer.data());
  return buffer.data();
}

void empty_dir(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzz_support
