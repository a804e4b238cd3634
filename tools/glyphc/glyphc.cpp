// glyphc: compiles a glyph source into a glyph file.
//
//   glyphc SOURCE OUT
//
// Every refusal is printed as SOURCE:LINE: reason; then nothing is written and the status
// is 1. OUT is replaced in one rename, so a shell reading it never sees half a file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "glyph/source.h"

int main(int argc, char** argv) {
  // Named as it was called: glyphc in the build tree, zarvik-glyphc installed.
  const char* name = argc > 0 && argv[0][0] ? argv[0] : "glyphc";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE OUT\n", name);
    return 2;
  }
  const std::string source = argv[1], target = argv[2];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", name, source.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const glyph::Compiled c = glyph::compile_source(text);
  for (const glyph::SourceError& e : c.errors)
    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), e.line, e.reason.c_str());
  if (!c.errors.empty()) return 1;

  const std::string temp = target + ".new";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  bool ok = out && std::fwrite(c.bytes.data(), 1, c.bytes.size(), out) == c.bytes.size();
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::perror((std::string(name) + ": cannot write " + target).c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
