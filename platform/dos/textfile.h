#pragma once
// DOS text-mode files. Reading drops every CR (13) and ends the data at the first byte 26;
// writing turns each LF into CR LF. Names are DOS paths, found and opened beneath their drive
// by the drive layer; only regular files are read or written, opened without blocking, so a
// FIFO or a device never holds the shell up.
//
// A read stream keeps the translated bytes of a small file in memory across rewinds while
// the file on disk is unchanged (same inode, size and modification time, looked at again at
// least every couple of milliseconds), so rescanning it is a loop over memory and an edited
// file still shows at once. Larger files are read in translated blocks, and so is a file that
// holds more than its size says (a /proc file says 0).
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/drives.h"

namespace dos {

// Something computed from a stream's kept bytes alone (the glyph renderer's index of
// records per glyph code), kept with them and dropped whenever the bytes are read again.
struct Derived {
  virtual ~Derived() = default;
};

struct File {
  std::vector<unsigned char> data;  // translated bytes; the next to read is data[pos]
  std::size_t pos = 0;
  bool eof = false;    // set by the first read that found the end of the data
  bool error = false;  // a read or write failed

  // The rest is the stream's own bookkeeping.
  int fd = -1;
  platform::Location where;  // the name, to look at it again beneath its drive
  bool writable = false;
  bool whole = false;        // `data` is the file's complete translated content
  bool source_done = false;  // block reading: the end of the data (end or byte 26) was read
  bool load_failed = false;  // a read error cut the data short
  bool memory = false;       // a stream over bytes held by the program
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t checked_ns = 0;
  std::string out;  // written bytes not yet handed to the system
  std::unique_ptr<Derived> derived;  // built from `data` while `whole`; see kept_whole
};

// The stream's complete translated content is in `data` (a small file, or bytes the program
// carries), so what is derived from it stays true until the next reload.
inline bool kept_whole(const File* f) { return f->whole && !f->writable; }

// "r" reads; "w" and "w+" create or empty. Null on failure (errno says why): EISDIR for a
// directory, which DOS cannot open as a file, ENODEV for anything else that is not a regular
// file (a FIFO, a device, a socket), EXDEV or ELOOP for a link leading off the drive.
File* fopen(const char* name, const char* mode);
// A read-only text stream over bytes the program carries (the embedded glyph file).
File* fopen_memory(const unsigned char* bytes, std::size_t size);
// Flushes and closes; EOF when anything written could not be stored.
int fclose(File* f);
// A read stream whose whole content is kept is looked at again on a rewind when this long
// has passed since the last look; the coarse clock says when.
inline constexpr std::int64_t recheck_ns = 2'000'000;
inline std::int64_t coarse_now_ns() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
// Sees whether a kept file changed on disk, and reads it again (dropping `derived`) if so.
void refresh_whole(File* f);
int fseek_more(File* f, long offset, int whence);

// Only a rewind to the start is supported: fseek(f, 0, SEEK_SET). The rewind of a kept read
// stream (every glyph drawn makes one) is done here, inline.
inline int fseek(File* f, long offset, int whence) {
  if (offset != 0 || whence != SEEK_SET || f->writable || !(f->memory || f->whole))
    return fseek_more(f, offset, whence);
  f->eof = false;
  f->error = false;
  f->pos = 0;
  if (!f->memory && coarse_now_ns() - f->checked_ns >= recheck_ns) refresh_whole(f);
  return 0;
}

// Where a kept read stream stands once a read has passed its last byte: at the end, the
// end-of-file flag set, and the error flag where its loading failed.
inline void stand_at_end(File* f) {
  f->pos = f->data.size();
  f->eof = true;
  if (f->load_failed) f->error = true;
}
int fflush(File* f);
int fputc(int c, File* f);
int fputs(const char* s, File* f);
inline int feof(const File* f) { return f->eof; }
inline int ferror(const File* f) { return f->error; }

std::size_t fread_more(void* buffer, std::size_t size, std::size_t count, File* f);
int fgetc_more(File* f);

// Reads `count` items of `size` bytes; a short read sets the end-of-file flag, and the bytes
// of a partial item are still stored.
inline std::size_t fread(void* buffer, std::size_t size, std::size_t count, File* f) {
  const std::size_t want = size * count;
  if (want != 0 && f->data.size() - f->pos >= want) {
    std::memcpy(buffer, f->data.data() + f->pos, want);
    f->pos += want;
    return count;
  }
  return fread_more(buffer, size, count, f);
}

// The next byte 0..255, or -1 at the end (with the end-of-file flag set).
inline int fgetc(File* f) {
  if (f->pos < f->data.size()) return f->data[f->pos++];
  return fgetc_more(f);
}

}  // namespace dos
