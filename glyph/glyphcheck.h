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

}  // namespace glyph
