#include "platform/backend/typing.h"

namespace platform {

namespace {

TypingPoint point;
PreeditDrawer drawer = nullptr;

}  // namespace

void set_typing_point(int x, int y, int line_height) { point = {true, x, y, line_height}; }
void clear_typing_point() { point = {}; }
const TypingPoint& typing_point() { return point; }

void set_preedit_drawer(PreeditDrawer d) { drawer = d; }
PreeditDrawer preedit_drawer() { return drawer; }

}  // namespace platform
