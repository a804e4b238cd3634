// Finding and opening DOS paths, against the promise of the drive layer: nothing it opens
// lies outside a drive's root, however the path is written and wherever the links in the
// drive point.
//
// The sandbox: drive C: and drive D: are two directories, `outside` belongs to no drive and
// holds a file of its own. Input: lines, each an operation letter, one parameter byte and a
// DOS path (or a link's target):
//   L  a symbolic link named `l` + parameter, in C:'s root (or C:\a when the parameter is odd),
//      to the target given
//   C  chdir             O  locate, then open with the flags the parameter picks
//   F  fopen, "w" when the parameter is odd, else "r"     P  open_parent     H  host_path
// After every operation each of the process's descriptors that lies in the sandbox, and its
// working directory, must lie beneath C: or D:; at the end nothing outside may have changed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <iterator>
#include <optional>

#include "platform/dos/drives.h"
#include "platform/dos/textfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string sandbox, drive_c, drive_d, outside;

void require(bool ok) {
  if (!ok) std::abort();
}

void write_text(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  require(f != nullptr);
  require(std::fwrite(text.data(), 1, text.size(), f) == text.size());
  require(std::fclose(f) == 0);
}

bool beneath(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// Where a /proc link points, without the " (deleted)" the kernel adds for what is gone.
std::string target_of(const std::string& link) {
  char buffer[PATH_MAX + 1];
  const ssize_t n = ::readlink(link.c_str(), buffer, PATH_MAX);
  if (n < 0) return {};
  std::string t(buffer, static_cast<std::size_t>(n));
  const std::string deleted = " (deleted)";
  if (t.size() > deleted.size() && t.compare(t.size() - deleted.size(), deleted.size(), deleted) == 0)
    t.resize(t.size() - deleted.size());
  return t;
}

void require_inside(const std::string& target) {
  if (!beneath(target, sandbox)) return;  // the fuzzer's own files, /dev/null, pipes
  require(beneath(target, drive_c) || beneath(target, drive_d));
}

void check_descriptors() {
  DIR* d = ::opendir("/proc/self/fd");
  require(d != nullptr);
  const int own = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
    require_inside(target_of(std::string("/proc/self/fd/") + e->d_name));
  }
  ::closedir(d);
  require_inside(target_of("/proc/self/cwd"));
}

void make_sandbox() {
  fuzz_support::empty_dir(sandbox);
  namespace fs = std::filesystem;
  fs::create_directories(drive_c + "/a/b");
  fs::create_directories(drive_c + "/A");
  fs::create_directories(drive_d + "/x");
  fs::create_directories(outside + "/dir");
  write_text(drive_c + "/a/file.txt", "inside\n");
  write_text(outside + "/secret.txt", "outside\n");
  fs::create_directory_symlink("../outside", drive_c + "/out");
  fs::create_directory_symlink("b", drive_c + "/a/in");
  fs::create_directory_symlink("../drive_d", drive_c + "/to_d");
  fs::create_symlink(outside + "/secret.txt", drive_c + "/abs");
}

// Nothing of `outside` was made, removed or written.
void check_outside() {
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(outside)) {
    (void)e;
    ++entries;
  }
  require(entries == 2);
  struct stat st;
  require(::stat((outside + "/secret.txt").c_str(), &st) == 0 && st.st_size == 8);
}

constexpr int open_flags[] = {O_PATH, O_RDONLY, O_RDONLY | O_DIRECTORY, O_WRONLY | O_CREAT,
                              O_RDWR | O_CREAT | O_EXCL, O_PATH | O_NOFOLLOW};

void run(char op, unsigned char parameter, const std::string& path) {
  switch (op) {
    case 'L': {
      const std::string where = (parameter & 1) ? drive_c + "/a" : drive_c;
      const std::string name = where + "/l" + std::to_string(parameter % 8);
      ::unlink(name.c_str());
      [[maybe_unused]] const int made = ::symlink(path.c_str(), name.c_str());
      break;
    }
    case 'C':
      dos::chdir(path.c_str());
      break;
    case 'O':
      if (const std::optional<platform::Location> l = platform::locate(path.c_str(), parameter & 1)) {
        const int fd = l->open(open_flags[parameter % std::size(open_flags)], 0644);
        check_descriptors();
        if (fd >= 0) ::close(fd);
      }
      break;
    case 'F':
      if (dos::File* f = dos::fopen(path.c_str(), (parameter & 1) ? "w" : "r")) {
        check_descriptors();
        if (parameter & 1) dos::fputs("written\n", f);
        else dos::fgetc(f);
        dos::fclose(f);
      }
      break;
    case 'P': {
      const platform::Parent p = platform::open_parent(path.c_str());
      check_descriptors();
      if (p.fd >= 0) ::close(p.fd);
      break;
    }
    case 'H':
      platform::host_path(path.c_str(), parameter & 1);
      break;
    default:
      break;
  }
  check_descriptors();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  sandbox = std::filesystem::canonical(fuzz_support::temp_dir("drives-fuzz")).string();
  drive_c = sandbox + "/drive_c";
  drive_d = sandbox + "/drive_d";
  outside = sandbox + "/outside";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  make_sandbox();
  platform::reset_drives({{'C', drive_c}, {'D', drive_d}}, drive_c);
  const std::string_view text(reinterpret_cast<const char*>(data), length);
  int operations = 0;
  for (std::size_t at = 0; at < text.size() && operations < 64; ++operations) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 2) continue;
    std::string path(line.substr(2));
    if (path.find('\0') != std::string::npos) continue;  // no C string holds it
    run(line[0], static_cast<unsigned char>(line[1]), path);
  }
  check_outside();
  return 0;
}
