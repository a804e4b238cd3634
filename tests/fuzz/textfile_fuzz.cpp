// The text-mode file reader, over memory and over a file on disk, against a model of the
// translation: every CR dropped, the data ended at the first byte 26.
//
// Input: one byte n, then n operation bytes (7-byte record read, fgetc, rewind, or a read of
// up to 63 single bytes), then the file's bytes. Every result, every byte read and the
// end-of-file flag must match the model; afterwards the records are read to the end as the
// glyph scan reads them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/textfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string drive;

struct Model {
  std::vector<unsigned char> data;
  std::size_t pos = 0;
  bool eof = false;
};

void require(bool ok) {
  if (!ok) std::abort();
}

void read_items(dos::File* f, Model& m, std::size_t item, std::size_t count) {
  unsigned char got[64];
  std::memset(got, 0xAA, sizeof got);
  const std::size_t want = item * count;
  const std::size_t have = std::min(want, m.data.size() - m.pos);
  const std::size_t n = dos::fread(got, item, count, f);
  require(n == have / item);
  require(have == 0 || std::memcmp(got, m.data.data() + m.pos, have) == 0);
  m.pos += have;
  if (have < want) m.eof = true;
}

void run(dos::File* f, const std::uint8_t* ops, std::size_t n_ops, Model m) {
  for (std::size_t i = 0; i < n_ops; ++i) {
    const std::uint8_t op = ops[i];
    switch (op & 3) {
      case 0:
        read_items(f, m, 7, 1);
        break;
      case 1: {
        const int c = dos::fgetc(f);
        if (m.pos < m.data.size()) {
          require(c == m.data[m.pos++]);
        } else {
          require(c == -1);
          m.eof = true;
        }
        break;
      }
      case 2:
        require(dos::fseek(f, 0, SEEK_SET) == 0);
        m.pos = 0;
        m.eof = false;
        break;
      default:
        read_items(f, m, 1, op >> 2);
        break;
    }
    require(static_cast<bool>(dos::feof(f)) == m.eof);
    require(!dos::ferror(f));
  }
  // The glyph scan: rewind, then whole records until the first short read.
  require(dos::fseek(f, 0, SEEK_SET) == 0);
  unsigned char record[7];
  std::size_t records = 0;
  while (dos::fread(record, 7, 1, f) == 1) ++records;
  require(records == m.data.size() / 7 && dos::feof(f));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  drive = fuzz_support::temp_dir("textfile-fuzz");
  platform::reset_drives({{'C', drive}}, drive);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  if (length < 1) return 0;
  const std::size_t n_ops = std::min<std::size_t>(data[0], length - 1);
  const std::uint8_t* ops = data + 1;
  const std::uint8_t* bytes = ops + n_ops;
  const std::size_t n_bytes = length - 1 - n_ops;

  Model model;
  for (std::size_t i = 0; i < n_bytes && bytes[i] != 26; ++i)
    if (bytes[i] != 13) model.data.push_back(bytes[i]);

  dos::File* memory = dos::fopen_memory(bytes, n_bytes);
  require(memory != nullptr);
  run(memory, ops, n_ops, model);
  require(dos::fclose(memory) == 0);

  const std::string path = drive + "/GLYPH.DAT";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  require(out != nullptr);
  require(std::fwrite(bytes, 1, n_bytes, out) == n_bytes);
  require(std::fclose(out) == 0);
  // Looked up case-insensitively, as the shell names it.
  dos::File* disk = dos::fopen("glyph.dat", "r");
  require(disk != nullptr);
  run(disk, ops, n_ops, model);
  require(dos::fclose(disk) == 0);
  return 0;
}
