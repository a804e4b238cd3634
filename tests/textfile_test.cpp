// Text-mode files: CR dropped on reading, byte 26 ends the data, LF written as CR LF.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/backend/stop.h"
#include "platform/dos/textfile.h"
#include "tests/support/graphics_fixture.h"

namespace {

// Names here are host paths: drive Z: is the host's root, and current.
class TextFile : public ::testing::Test {
 protected:
  // Set afresh before each test, so the host paths built from dir() go to dos::fopen unchanged
  // whatever a test before did to the drives.
  void SetUp() override { platform::reset_drives({{'Z', "/"}}, "/"); }
};

using testing_support::read_file;
using testing_support::write_file;

// The directory is made on the first call and shared by later calls in the process, so each test
// that writes uses file names of its own.
std::string dir() {
  static const std::string d = testing_support::temp_dir("textfile");
  return d;
}

// Reads from the current position and leaves the file at its end, open. The int matters: byte 0xff
// arrives as 255 and stays distinct from the -1 that ends the loop.
std::string read_all(dos::File* f) {
  std::string s;
  for (int c; (c = dos::fgetc(f)) != -1;) s += static_cast<char>(c);
  return s;
}

struct ReadCase {
  const char* what;
  std::string on_disk;
  std::string read;
};

TEST_F(TextFile, Read_TranslatesAsDosTextMode) {
  // 511 letters put the CR in the last byte of the first 512 and the b in the next block. Below,
  // 65535 letters put the CR at the end of the first 65536 bytes, with its LF just beyond.
  const std::string block_end = std::string(511, 'a') + "\rb";
  const std::string big_block_end = std::string(65535, 'a') + "\r\nb";
  // Explicit lengths keep a NUL inside the data. The literals are split after \x1a because a hex
  // escape would otherwise swallow the letters a to d as further digits.
  const ReadCase cases[] = {
      {"CR LF to LF", "A\r\nB", "A\nB"},
      {"CR anywhere", "\rA\rB\r", "AB"},
      {"CR ending a 512-byte block is dropped too", block_end, std::string(511, 'a') + "b"},
      {"CR at a 64 KiB read boundary", big_block_end, std::string(65535, 'a') + "\nb"},
      {"byte 26 ends the data", std::string("ab\x1a" "cd", 5), "ab"},
      {"byte 26 first", std::string("\x1a" "abc", 4), ""},
      {"empty file", "", ""},
      {"NUL and high bytes kept", std::string("\0\xff\n", 3), std::string("\0\xff\n", 3)},
  };
  for (const ReadCase& c : cases) {
    const std::string path = dir() + "/read.txt";
    write_file(path, c.on_disk);
    dos::File* f = dos::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(read_all(f), c.read) << c.what;
    EXPECT_TRUE(dos::feof(f)) << c.what;
    // Reading again at the end must give -1 once more, not the bytes behind a byte 26.
    EXPECT_EQ(dos::fgetc(f), -1) << c.what;
    dos::fclose(f);
  }
}

TEST_F(TextFile, Read_LargeFilesReadInBlocksGiveTheSameBytes) {
  std::string disk, expected;
  for (int i = 0; i < 600000; ++i) {
    disk += "line\r\n";
    expected += "line\n";
  }
  // The 9 counts end, byte 26 and after: 3 + 1 + 5. With 600000 lines of 6 bytes the disk holds
  // 3600009 bytes, of which 3000003 are to be read.
  disk += std::string("end\x1a" "after", 9);
  expected += "end";
  const std::string path = dir() + "/large.txt";
  write_file(path, disk);
  dos::File* f = dos::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // The second pass shows that a seek to the start undoes the end reached at byte 26.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(read_all(f), expected) << "pass " << pass;
    dos::fseek(f, 0, SEEK_SET);
  }
  dos::fclose(f);
}

TEST_F(TextFile, Read_AFileWhoseSizeSaysNothingIsStreamed) {
  // /proc says 0 for a file of a quarter terabyte: it is read in blocks like a big file, and
  // read again from the start after a rewind.
  dos::File* f = dos::fopen("/proc/self/pagemap", "r");
  ASSERT_NE(f, nullptr);
  // The first read, 16 MiB, is twice the capacity allowed below, so keeping all that was read
  // would fail the check. The second needs only 1 MiB to compare with the start of the first.
  std::vector<unsigned char> first(16 << 20), again(1 << 20);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<unsigned char>& buffer = pass == 0 ? first : again;
    ASSERT_EQ(dos::fread(buffer.data(), 1, buffer.size(), f), buffer.size());
    EXPECT_FALSE(f->whole);
    EXPECT_LE(f->data.capacity(), std::size_t{8} << 20) << "the file is held in memory";
    ASSERT_EQ(dos::fseek(f, 0, SEEK_SET), 0);
  }
  EXPECT_TRUE(std::equal(again.begin(), again.end(), first.begin()));
  dos::fclose(f);
}

TEST_F(TextFile, Read_AStopEndsTheReading) {
  // In a child, since a stop cannot be taken back.
  const pid_t child = ::fork();
  // The child reports through its exit code: 2 if the read before the stop fails, 1 if the stop
  // does not end the reading, 0 if it does. _exit keeps it from running the parent's exit handlers
  // or flushing its copied output.
  if (child == 0) {
    dos::File* f = dos::fopen("/proc/self/pagemap", "r");
    std::vector<unsigned char> buffer(8 << 20);
    if (!f || dos::fread(buffer.data(), 1, buffer.size(), f) != buffer.size()) ::_exit(2);
    platform::request_stop();
    const std::size_t got = dos::fread(buffer.data(), 1, buffer.size(), f);
    ::_exit(got < buffer.size() && dos::feof(f) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(TextFile, Read_RecordsAreCutFromTheTranslatedBytes) {
  const std::string path = dir() + "/records.dat";
  // The 11 bytes on disk become 10 once the CR is dropped: one record of 7 and a rest of 3.
  write_file(path, std::string("abc\rdefg" "hij", 11));
  dos::File* f = dos::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char rec[7];
  EXPECT_EQ(dos::fread(rec, 7, 1, f), 1u);
  EXPECT_EQ(std::string(rec, 7), "abcdefg");
  EXPECT_FALSE(dos::feof(f));
  // The result counts whole records, so it is 0 although the three bytes are stored in rec.
  EXPECT_EQ(dos::fread(rec, 7, 1, f), 0u);  // three bytes left: a partial record
  EXPECT_TRUE(dos::feof(f));
  EXPECT_EQ(std::string(rec, 3), "hij");
  ASSERT_EQ(dos::fseek(f, 0, SEEK_SET), 0);
  EXPECT_FALSE(dos::feof(f));
  EXPECT_EQ(dos::fread(rec, 7, 1, f), 1u);
  EXPECT_EQ(std::string(rec, 7), "abcdefg");
  dos::fclose(f);
}

TEST_F(TextFile, Read_ARewindShowsTheFileAsItIsNow) {
  const std::string path = dir() + "/edited.dat";
  write_file(path, "first");
  dos::File* f = dos::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), "first");
  // The pauses set the rewrite apart in time from the reading before and the rewind after. The new
  // text is also longer, 7 bytes against 5, so a kept length would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  write_file(path, "second!");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  dos::fseek(f, 0, SEEK_SET);
  EXPECT_EQ(read_all(f), "second!");
  dos::fclose(f);
}

TEST_F(TextFile, Open_RefusesWhatDosCannotOpen) {
  EXPECT_EQ(dos::fopen((dir() + "/missing.txt").c_str(), "r"), nullptr);
  EXPECT_EQ(dos::fopen(dir().c_str(), "r"), nullptr);
  EXPECT_EQ(dos::fopen((dir() + "/no/such/dir/x.txt").c_str(), "w+"), nullptr);
}

TEST_F(TextFile, Write_LineFeedsBecomeCrLfAndOldContentGoes) {
  const std::string path = dir() + "/write.txt";
  write_file(path, "old content that must disappear");
  dos::File* f = dos::fopen(path.c_str(), "w+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_file(path), "");  // emptied on open
  EXPECT_EQ(dos::fputs("ab\ncd", f), 0);
  EXPECT_EQ(dos::fputc(10, f), 10);
  EXPECT_EQ(dos::fputs(std::string(1000, 'x').c_str(), f), 0);
  // The content is compared only after closing, when nothing written can still be waiting in a
  // buffer.
  EXPECT_EQ(dos::fclose(f), 0);
  EXPECT_EQ(read_file(path), "ab\r\ncd\r\n" + std::string(1000, 'x'));
}

// A file the system will not let grow (as a full disk would not) gets its write error.
TEST_F(TextFile, Write_AFullDiskIsReported) {
  dos::File* f = dos::fopen((dir() + "/full.txt").c_str(), "w+");
  ASSERT_NE(f, nullptr);
  rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit drops to 0; keeping the hard one lets an unprivileged process raise it
  // again.
  const rlimit none = {0, old.rlim_max};
  // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error instead.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  // The result is left unchecked, since the failure need only show at the flush.
  dos::fputs("text", f);
  EXPECT_EQ(dos::fflush(f), EOF);
  EXPECT_TRUE(dos::ferror(f));
  EXPECT_EQ(dos::fclose(f), EOF);
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Restored after the limit, so no write in between can raise the signal with its old action
  // back.
  std::signal(SIGXFSZ, previous);
}

TEST_F(TextFile, Memory_EmbeddedBytesReadThroughTheSameTranslation) {
  // 13 is CR and 26 ends the data, so ab remains. The array has no terminating NUL; its length is
  // passed.
  const unsigned char bytes[] = {'a', 13, 'b', 26, 'c'};
  dos::File* f = dos::fopen_memory(bytes, sizeof bytes);
  EXPECT_EQ(read_all(f), "ab");
  dos::fseek(f, 0, SEEK_SET);
  EXPECT_EQ(read_all(f), "ab");
  dos::fclose(f);
}

}  // namespace
