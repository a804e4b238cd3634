#include "glyph/globals.h"

float size = 1.5f;
float clr = 2.0f;
dos::File* fp = nullptr;
dos::File* fp1 = nullptr;
lang lng = {};

void reset_globals() {
  size = 1.5f;
  clr = 2.0f;
  fp = nullptr;
  fp1 = nullptr;
  lng = {};
}
