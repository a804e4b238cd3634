#include "platform/bgi/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bgi/palette.h"

namespace platform {

namespace {

// A fresh file beside the target, made here and nowhere else: O_EXCL never follows a link
// planted under the name, and a name already taken is passed over.
int create_temporary(int dir, const std::string& base, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) +
           ".partial";
    const int fd =
        ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Encodes the picture into `f`; the failure's reason, or null. Nothing here outlives a
// longjmp of libpng but plain values.
const char* encode(std::FILE* f, const Framebuffer& fb, const std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return "libpng could not start";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "libpng failed while writing";
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width()),
               static_cast<png_uint_32>(fb.height()), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

}  // namespace

bool write_screenshot(const std::string& path, const Framebuffer& fb, std::string& why) {
  // Written beside the target and renamed over it, so a reader never sees half a picture;
  // only a missing target or a regular file is replaced. A device, a FIFO, a link or a
  // directory at the path is left as it is.
  const std::size_t slash = path.rfind('/');
  const std::string dir_name = slash == std::string::npos ? "."
                               : slash == 0                ? "/"
                                                           : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) {
    why = "the path names no file";
    return false;
  }
  const int dir = ::open(dir_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstatat(dir, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    why = "it is not a regular file; left as it is";
    ::close(dir);
    return false;
  }
  std::string partial;
  const int fd = create_temporary(dir, base, partial);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    why = std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
      ::unlinkat(dir, partial.c_str(), 0);
    }
    ::close(dir);
    return false;
  }
  const std::vector<std::uint8_t> pixels = fb.linear();
  std::vector<png_bytep> rows(static_cast<size_t>(fb.height()));
  for (int y = 0; y < fb.height(); ++y)
    rows[y] = const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * fb.width()]);
  if (const char* failure = encode(f, fb, rows)) {
    std::fclose(f);
    ::unlinkat(dir, partial.c_str(), 0);
    ::close(dir);
    why = failure;
    return false;
  }
  const bool closed = std::fclose(f) == 0;
  // Looked at again: what came to the path while the picture was written is left alone too.
  // Where nothing is, the rename may not replace what comes meanwhile either.
  bool replaceable = true, renamed = false;
  if (closed) {
    if (::fstatat(dir, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      renamed = ::renameat2(dir, partial.c_str(), dir, base.c_str(), RENAME_NOREPLACE) == 0;
      if (!renamed && errno == EEXIST) replaceable = false;
    } else if (!S_ISREG(st.st_mode)) {
      replaceable = false;
    } else {
      renamed = ::renameat(dir, partial.c_str(), dir, base.c_str()) == 0;
    }
  }
  if (!renamed) {
    why = !replaceable ? "it is not a regular file; left as it is" : std::strerror(errno);
    ::unlinkat(dir, partial.c_str(), 0);
  }
  ::close(dir);
  return renamed;
}

}  // namespace platform
