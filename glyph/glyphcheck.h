#pragma once
// A look at the glyph file when the shell opens it, so a damaged one is named on standard
// error instead of silently drawing nothing or noise. Drawing is not changed by it.
#include <string>

#include "platform/dos/textfile.h"

namespace glyph {

// What is wrong with the glyph stream, or "" when it reads as whole stroke records of which
// at most half are inert. A read error is reported as one. Rewinds the stream before
// returning.
std::string check_glyph_file(dos::File* f);

// Whether the stream is no glyph file at all, but some other file that happens to be called
// data.dat (a user's numbers in the directory the shell starts in): no record of it has a
// move or line opcode, or its first record has none, as every glyph file's first stroke
// does. Such a file is passed over for the built-in glyphs; a glyph file with faults is
// used, and check_glyph_file names them. Rewinds the stream before returning.
bool foreign_glyph_file(dos::File* f);

}  // namespace glyph
