#pragma once
// Reads a palette-indexed PNG (as the screenshot hook writes them) into its colour indices.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height palette indices
};

// False when the file is missing or not an 8-bit palette PNG.
bool read_indexed_png(const std::string& path, IndexedImage& image);

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3 bytes, R G B
};

// Any PNG, turned into 8-bit RGB; false when it cannot be read.
bool read_rgb_png(const std::string& path, RgbImage& image);

}  // namespace testing_support
