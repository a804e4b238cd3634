#pragma once
// The shell's few globals, shared by the shell, the glyph renderer and the commands.
#include "glyph/lang.h"
#include "platform/dos/textfile.h"

extern float size;       // glyph scale: every offset, advance and pitch is size times a constant
extern float clr;        // current drawing colour as a palette index; 2.0 at start
extern dos::File* fp;    // the glyph file, open from start-up to shutdown
extern dos::File* fp1;   // the file FEH, ZHAP or LIKHO shows or writes, open only meanwhile
extern lang lng;         // the stroke record last read by drawsingle

// Puts every global back to its start-up value (closing nothing); tests call it first.
void reset_globals();
