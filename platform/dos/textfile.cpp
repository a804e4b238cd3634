#include "platform/dos/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdio>

#include "platform/dos/drives.h"
#include "platform/backend/stop.h"

namespace dos {

namespace {

constexpr off_t whole_file_limit = 4 << 20;  // bigger files are read in blocks
constexpr std::size_t block = 64 << 10;
constexpr std::size_t write_buffer = 512;
// The coarse clock costs a few nanoseconds where the precise one costs tens, and every glyph
// drawn rewinds the glyph file: a tick of a few milliseconds is all the re-check needs.
std::int64_t now_ns() { return coarse_now_ns(); }

std::int64_t mtime_of(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Appends the translated form of raw bytes; false once a byte 26 ended the data.
bool translate(const unsigned char* raw, std::size_t n, std::vector<unsigned char>& out) {
  if (n == 0) return true;
  // Most blocks hold neither byte: a few vector compares find where the copying stops.
  const unsigned char* const end = raw + n;
  const unsigned char* stop = static_cast<const unsigned char*>(std::memchr(raw, 26, n));
  const unsigned char* const last = stop ? stop : end;
  for (const unsigned char* p = raw; p < last;) {
    const auto* cr = static_cast<const unsigned char*>(std::memchr(p, 13, static_cast<std::size_t>(last - p)));
    const unsigned char* const upto = cr ? cr : last;
    out.insert(out.end(), p, upto);
    p = cr ? cr + 1 : last;
  }
  return stop == nullptr;
}

void remember_identity(File* f, const struct stat& st) {
  f->device = st.st_dev;
  f->inode = st.st_ino;
  f->size = st.st_size;
  f->mtime_ns = mtime_of(st);
  f->checked_ns = now_ns();
}

// Reads the rest of `fd` into the stream's data (whole-file mode). A file that holds more
// than its size said (a /proc file says 0) turns into a stream read in blocks once it passes
// the limit: what was read so far is the first block. A stop ends the reading like the end
// of the file.
void load_whole(File* f) {
  f->derived.reset();
  f->data.clear();
  f->load_failed = false;
  unsigned char raw[block];
  for (off_t total = 0;;) {
    if (total > whole_file_limit) {
      f->whole = false;
      f->source_done = false;
      return;
    }
    if (platform::stop_requested()) return;
    const ssize_t n = ::read(f->fd, raw, sizeof raw);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f->load_failed = true;
      return;
    }
    if (n == 0 || !translate(raw, static_cast<std::size_t>(n), f->data)) return;
    total += n;
  }
}

// Block mode: replaces the consumed data by the next translated block. False at the end.
bool refill(File* f) {
  if (f->whole || f->memory || f->source_done || f->fd < 0) return false;
  f->derived.reset();
  f->data.clear();
  f->pos = 0;
  unsigned char raw[block];
  while (f->data.empty() && !f->source_done) {
    if (platform::stop_requested()) {
      f->source_done = true;
      break;
    }
    const ssize_t n = ::read(f->fd, raw, sizeof raw);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f->load_failed = true;
      f->source_done = true;
      break;
    }
    if (n == 0 || !translate(raw, static_cast<std::size_t>(n), f->data)) f->source_done = true;
  }
  return !f->data.empty();
}

void reach_end(File* f) {
  f->eof = true;
  if (f->load_failed) f->error = true;
}

bool flush_out(File* f) {
  std::size_t done = 0;
  while (done < f->out.size()) {
    const ssize_t n = ::write(f->fd, f->out.data() + done, f->out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f->error = true;
      f->out.erase(0, done);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  f->out.clear();
  return true;
}

// What a name is, looked at without opening it for reading: a device is never opened.
bool look_at(const platform::Location& where, struct stat& st) {
  const int probe = where.open(O_PATH);
  if (probe < 0) return false;
  const bool ok = ::fstat(probe, &st) == 0;
  ::close(probe);
  return ok;
}

int not_regular(const struct stat& st) {
  errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
  return -1;
}

// The very file that `probe` (an O_PATH descriptor of a regular file) was opened on, opened
// again with `flags` through /proc, so no swap of the name since can slip something else in.
// Without /proc the name is opened again and must still be that file.
int reopen(const platform::Location& where, int probe, int flags, struct stat& st) {
  const dev_t device = st.st_dev;
  const ino_t inode = st.st_ino;
  char path[48];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", probe);
  int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = where.open(flags);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device || st.st_ino != inode) {
    ::close(fd);
    errno = ENODEV;
    return -1;
  }
  return fd;
}

// The regular file a name stands for, opened with `flags` without blocking; -1 with errno
// ENOENT when there is none, EISDIR or ENODEV when it is something else. It is looked at
// first without being opened, so a device or FIFO is never opened at all.
int open_regular(const platform::Location& where, int flags, struct stat& st) {
  const int probe = where.open(O_PATH);
  if (probe < 0) return -1;
  int fd = -1;
  if (::fstat(probe, &st) == 0)
    fd = S_ISREG(st.st_mode) ? reopen(where, probe, flags, st) : not_regular(st);
  const int error = errno;
  ::close(probe);
  errno = error;
  return fd;
}

int open_for_reading(const platform::Location& where, struct stat& st) {
  return open_regular(where, O_RDONLY | O_NONBLOCK | O_NOCTTY, st);
}

// Empties a regular file or makes a new one (O_EXCL: never through a dangling link). The
// file is emptied only through a descriptor known to be of a regular file.
int open_for_writing(const platform::Location& where, struct stat& st) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open_regular(where, O_RDWR | O_NONBLOCK | O_NOCTTY, st);
    if (fd < 0 && errno == ENOENT) {
      fd = where.open(O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile, or a dangling link
    } else if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    if (fd < 0 || ::fstat(fd, &st) == 0) return fd;
    ::close(fd);
    return -1;
  }
  errno = ENOENT;
  return -1;
}

}  // namespace

void refresh_whole(File* f) {
  const std::int64_t now = now_ns();
  if (now - f->checked_ns < recheck_ns) return;
  f->checked_ns = now;
  // Gone, or no regular file any more (a FIFO swapped in): the open stream keeps its bytes.
  struct stat st;
  if (!look_at(f->where, st) || !S_ISREG(st.st_mode)) return;
  if (st.st_dev == f->device && st.st_ino == f->inode && st.st_size == f->size &&
      mtime_of(st) == f->mtime_ns)
    return;
  struct stat now_st;
  const int fd = open_for_reading(f->where, now_st);
  if (fd < 0) return;
  ::close(f->fd);
  f->fd = fd;
  remember_identity(f, now_st);
  if (now_st.st_size > whole_file_limit) {
    f->whole = false;
    f->source_done = false;
    f->data.clear();
  } else {
    load_whole(f);
  }
}

File* fopen(const char* name, const char* mode) {
  const std::string m = mode;
  const bool write = m == "w" || m == "w+" || m == "wt" || m == "w+t";
  const bool read = m == "r" || m == "rt";
  if (!read && !write) {
    errno = EINVAL;
    return nullptr;
  }
  std::optional<platform::Location> where = platform::locate(name, write);
  if (!where) {
    if (errno != EXDEV && errno != ELOOP && errno != ENOSYS) errno = ENOENT;
    return nullptr;
  }
  struct stat st;
  const int fd = write ? open_for_writing(*where, st) : open_for_reading(*where, st);
  if (fd < 0) return nullptr;
  File* f = new File;
  f->fd = fd;
  f->where = std::move(*where);
  f->writable = write;
  remember_identity(f, st);
  if (write) {
    f->whole = true;  // nothing to read back
  } else if (st.st_size <= whole_file_limit) {
    f->whole = true;
    load_whole(f);
  }
  return f;
}

File* fopen_memory(const unsigned char* bytes, std::size_t size) {
  File* f = new File;
  f->memory = true;
  f->whole = true;
  f->data.reserve(size);
  translate(bytes, size, f->data);
  return f;
}

int fclose(File* f) {
  if (!f) return EOF;
  bool ok = true;
  if (f->writable) ok = flush_out(f) && !f->error;
  if (f->fd >= 0 && ::close(f->fd) != 0) ok = false;
  delete f;
  return ok ? 0 : EOF;
}

int fseek_more(File* f, long offset, int whence) {
  if (offset != 0 || whence != SEEK_SET) return -1;
  if (f->writable) {
    flush_out(f);
    f->eof = false;
    return 0;
  }
  f->eof = false;
  f->error = false;
  f->pos = 0;
  if (f->memory) return 0;
  if (f->whole) {
    refresh_whole(f);
    return 0;
  }
  if (::lseek(f->fd, 0, SEEK_SET) < 0) return -1;
  f->data.clear();
  f->source_done = false;
  f->load_failed = false;
  return 0;
}

int fflush(File* f) {
  if (!f->writable) return 0;
  return flush_out(f) ? 0 : EOF;
}

int fputc(int c, File* f) {
  if (!f->writable) {
    f->error = true;
    return EOF;
  }
  const unsigned char b = static_cast<unsigned char>(c);
  if (b == '\n') f->out += '\r';
  f->out += static_cast<char>(b);
  if (f->out.size() >= write_buffer && !flush_out(f)) return EOF;
  return b;
}

int fputs(const char* s, File* f) {
  for (; *s; ++s)
    if (fputc(static_cast<unsigned char>(*s), f) == EOF) return EOF;
  return 0;
}

std::size_t fread_more(void* buffer, std::size_t size, std::size_t count, File* f) {
  const std::size_t want = size * count;
  if (want == 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  std::size_t got = 0;
  while (got < want) {
    if (f->pos >= f->data.size() && !refill(f)) break;
    const std::size_t n = std::min(want - got, f->data.size() - f->pos);
    std::memcpy(out + got, f->data.data() + f->pos, n);
    f->pos += n;
    got += n;
  }
  if (got < want) reach_end(f);
  return got / size;
}

int fgetc_more(File* f) {
  if (f->pos >= f->data.size() && !refill(f)) {
    reach_end(f);
    return -1;
  }
  return f->data[f->pos++];
}

}  // namespace dos
