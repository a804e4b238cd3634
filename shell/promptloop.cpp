#include "platform/console.h"
#include "shell/shell.h"

// Placeholder until the prompt lands: keys are read until Escape.
void promptloop(std::int16_t* /*x*/, std::int16_t* /*y*/) {
  while (dos::getch() != 27) {
  }
}

void nextline(std::int16_t* x, std::int16_t* y) {
  *x = 0;
  *y = static_cast<std::int16_t>(*y + 22);
}
