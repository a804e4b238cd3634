// Word splitting and dispatch: any submitted line through execommand, with the command
// processor replaced by a recording stand-in and the file system a scratch drive C:.
//
// Input: one byte choosing the adapter and the colour current before the line (bits 1..4;
// 0 keeps 2), one byte with the line's length (0..255), the line itself (what the prompt loop
// hands over, in its line buffer), then the rest, which is both the keys
// that LIKHO reads and what the listing command "writes" into urdir.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "commands/commands.h"
#include "glyph/glyph.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/drives.h"
#include "platform/dos/system.h"
#include "platform/dos/textfile.h"
#include "glyph/globals.h"
#include "tests/fuzz/fuzz_support.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

std::string drive;
std::string listing;  // what the stand-in listing command writes to urdir

void write_host_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Stands in for the command processor: the line must be a terminated text that fits the
// line buffer; "dir ... > urdir" writes the listing; the result is the real one's.
int stand_in(const char* line) {
  const std::size_t length = std::strlen(line);
  if (length >= cmd::line_room) std::abort();
  if (std::strncmp(line, "dir", 3) == 0) {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) std::abort();
    write_host_file(std::string(cwd) + "/urdir", listing);
  }
  return 0;  // the real one runs every line that fits the line buffer
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet_stdout();
  drive = fuzz_support::temp_dir("commands-fuzz");
  dos::set_system_hook(stand_in);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t line_length = std::min<std::size_t>(data[1] % cmd::line_room, length - 2);
  const std::uint8_t* line = data + 2;
  const std::uint8_t* rest = line + line_length;
  const std::size_t rest_size = length - 2 - line_length;

  // The same small tree every time: a file to show, a directory to change into.
  fuzz_support::empty_dir(drive);
  ::mkdir((drive + "/Sub").c_str(), 0755);
  write_host_file(drive + "/Sub/note.txt", "one\r\ntwo\r\n");
  platform::reset_drives({{'C', drive}, {'D', drive + "/Sub"}}, drive);
  listing.assign(reinterpret_cast<const char*>(rest), rest_size);

  const int keys = fuzz_support::key_file(rest, rest_size);
  fuzz_support::start_graphics(flags & 1 ? platform::Adapter::ega : platform::Adapter::vga, keys);
  fp = dos::fopen_memory(embedded_glyph_file, embedded_glyph_file_size);
  if (const int colour = (flags >> 1) & 15) clr = static_cast<float>(colour);
  bgi::setcolor(static_cast<int>(clr));

  // Exactly the prompt loop's buffer, so a write past it is caught.
  std::unique_ptr<char[]> txt(new char[cmd::line_room]);
  std::memcpy(txt.get(), line, line_length);
  txt[line_length] = '\0';
  std::int16_t x = 0, y = 22;
  execommand(&x, &y, txt.get());

  // Whatever ran, the drawing colour is the current colour again and no file is left open.
  if (bgi::getcolor() != static_cast<int>(clr) || clr < 1 || clr > 15) std::abort();
  if (fp1 != nullptr) std::abort();

  dos::fclose(fp);
  fp = nullptr;
  bgi::closegraph();
  ::close(keys);
  return 0;
}
