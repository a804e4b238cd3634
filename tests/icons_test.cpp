// The icons: the scalable one is the glyph of Z as the glyph file has it, the PNG sizes are
// pictures on a transparent ground, and the window's icon is the one built into the program.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_icon.h"
#include "tests/support/graphics_fixture.h"

namespace {

using testing_support::read_file;

const std::string glyphsheet = ZARVIK_BUILD_DIR "/tools/glyphsheet/glyphsheet";
const std::string icons = ZARVIK_SOURCE_DIR "/data/icons";

int run(const std::string& command) {
  const int raw = std::system((command + " 2>/dev/null").c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool read_rgba(const std::string& path, platform::sdl::IconPixels& icon) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  icon.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) != 0;
}

TEST(Icons, TheScalableIconIsTheGlyphOfZInTheGlyphFile) {
  const std::string svg = testing_support::temp_dir("icon") + "/zarvik.svg";
  ASSERT_EQ(run("'" + glyphsheet + "' --svg Z '" ZARVIK_SOURCE_DIR "/data/data.dat' '" + svg + "'"), 0);
  EXPECT_EQ(read_file(svg), read_file(icons + "/zarvik.svg"))
      << "data/icons/ is older than the glyph of Z: run scripts/make-icons.sh";
}

TEST(Icons, GlyphsheetSvgRefusesWhatItCannotDraw) {
  const std::string dir = testing_support::temp_dir("svg");
  const std::string data = ZARVIK_SOURCE_DIR "/data/data.dat";
  const struct {
    const char* what;
    std::string args;
    int status;
  } cases[] = {
      {"a key the source has no name for", "--svg nokey '" + data + "' '" + dir + "/a.svg'", 2},
      {"a key without strokes", "--svg space '" + data + "' '" + dir + "/b.svg'", 1},
      {"a glyph file that is not there", "--svg Z '" + dir + "/none.dat' '" + dir + "/c.svg'", 1},
      {"an output that cannot be written", "--svg Z '" + data + "' '" + dir + "/no/d.svg'", 1},
      {"a missing argument", "--svg Z '" + data + "'", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run("'" + glyphsheet + "' " + c.args), c.status) << c.what;
  }
  EXPECT_NE(run("ls '" + dir + "'/*.svg >/dev/null"), 0) << "a refused run left a file";
}

TEST(Icons, EveryPngIsItsSizeOnATransparentGround) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    platform::sdl::IconPixels icon;
    ASSERT_TRUE(read_rgba(icons + "/zarvik-" + std::to_string(size) + ".png", icon));
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    auto alpha = [&](int x, int y) { return icon.rgba[(y * size + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0) + alpha(size - 1, 0) + alpha(0, size - 1) + alpha(size - 1, size - 1), 0);
    int transparent = 0, yellow = 0;
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
      const std::uint8_t* p = &icon.rgba[i];
      transparent += p[3] == 0;
      yellow += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x55 && p[3] == 0xFF;
    }
    // The glyph's strokes in the shell's yellow, and most of the square left clear.
    EXPECT_GT(yellow, size * size / 10);
    EXPECT_GT(transparent, size * size / 3);
  }
}

// At 16 and 24 pixels the icon is drawn for its size: glyphsheet --png makes the committed
// files again, and every pixel is the glyph's yellow, its dark edge or clear, none a blur.
TEST(Icons, TheSmallIconsAreDrawnOnThePixelGrid) {
  const std::string dir = testing_support::temp_dir("small-icon");
  for (int size : {16, 24}) {
    SCOPED_TRACE(size);
    const std::string name = "/zarvik-" + std::to_string(size) + ".png";
    ASSERT_EQ(run("'" + glyphsheet + "' --png " + std::to_string(size) + " Z '" ZARVIK_SOURCE_DIR
                  "/data/data.dat' '" + dir + name + "'"), 0);
    EXPECT_EQ(read_file(dir + name), read_file(icons + name))
        << "data/icons/ is older than the glyph of Z: run scripts/make-icons.sh";
    platform::sdl::IconPixels icon;
    ASSERT_TRUE(read_rgba(icons + name, icon));
    int yellow = 0, odd = 0;
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
      const std::uint8_t* p = &icon.rgba[i];
      const bool is_yellow = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x55 && p[3] == 0xFF;
      const bool is_edge = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 217;
      yellow += is_yellow;
      odd += !is_yellow && !is_edge && p[3] != 0;
    }
    EXPECT_EQ(odd, 0) << "pixels between yellow, edge and clear";
    EXPECT_GT(yellow, size * size / 6);
  }
  EXPECT_NE(run("'" + glyphsheet + "' --png 4 Z '" ZARVIK_SOURCE_DIR "/data/data.dat' '" + dir + "/x.png'"), 0);
  EXPECT_NE(run("'" + glyphsheet + "' --png 16 space '" ZARVIK_SOURCE_DIR "/data/data.dat' '" + dir + "/x.png'"), 0);
}

TEST(Icons, TheWindowIconIsTheBuiltIn64PixelPng) {
  platform::sdl::IconPixels built_in, file;
  ASSERT_TRUE(platform::sdl::window_icon(built_in));
  ASSERT_TRUE(read_rgba(icons + "/zarvik-64.png", file));
  EXPECT_EQ(built_in.width, 64);
  EXPECT_EQ(built_in.height, 64);
  EXPECT_TRUE(built_in.rgba == file.rgba);
}

}  // namespace
