#pragma once
// What the fuzz targets share: a headless graphics screen, keys from memory, a scratch drive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backend/settings.h"

namespace fuzz_support {

// Console output of the library goes to standard output; the fuzzer's own to standard error.
// Sends the first to /dev/null so a run prints only what the fuzzer says.
void quiet_stdout();

// A descriptor that reads back `bytes` and then ends (a memory file: no pipe to fill).
int key_file(const std::uint8_t* bytes, std::size_t size);

// Fresh platform state in text mode, as at power-on, with a headless backend reading its keys
// from `key_fd` (-1: no keys, every key reads as Escape).
void power_on(platform::Adapter adapter, int key_fd);

// Fresh platform state, then graphics mode on `adapter` under a headless backend reading its
// keys from `key_fd` (-1: no keys, every key reads as Escape). Without graphics the drawing
// calls end the process, which the fuzzer would report as a crash.
void start_graphics(platform::Adapter adapter, int key_fd = -1);

// A new empty directory under $TMPDIR (or /tmp), removed when the process exits normally.
std::string temp_dir(const std::string& name);
// Removes everything inside `dir`, keeping `dir` itself.
void empty_dir(const std::string& dir);

}  // namespace fuzz_support
