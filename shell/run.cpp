#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "glyph/console_hindi.h"
#include "glyph/glyphcheck.h"
#include "glyph/preedit.h"
#include "glyph/record_index.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/dos/textfile.h"
#include "glyph/globals.h"
#include "shell/history.h"
#include "shell/shell.h"
#include "shell/version.h"

extern const unsigned char embedded_glyph_file[];
extern const unsigned long embedded_glyph_file_size;

namespace {

void print_help() {
  dos::printf("\n\n\nGENERAL COMMANDS\n");
  dos::printf("~~~~~~~~~~~~~~~~\n\n\n");
  dos::printf("FEH      - FEHrist, the current directory\n");
  dos::printf("RNGBDL   - Rang Badal, changes the display color(1-15)\n");
  dos::printf("BDLFEH   - Badal Fehrist (change directory) .. for back, \\ for root or any name\n");
  dos::printf("SAF      - Clear screen, equelent to cls\n");
  dos::printf("ZHAP     - Chhap, equelent to TYPE a file\n");
  dos::printf("LIKHO    - To create a new character file\n");
  dos::printf("<COMMAND>- as it is , if executable\n");
  dos::printf("\n\n\n\n--------Press any key to continue ------\n");
}

const char* unusable(int error) {
  switch (error) {
    case EISDIR:
    case ENODEV: return "is not a regular file";
    case EXDEV:
    case ELOOP: return "is a link leading off the drive";
    default: return std::strerror(error);
  }
}

}  // namespace

int run_shell() {
  std::int16_t dr = bgi::detect;
  std::int16_t md = 0;
  int i;
  std::int16_t x, y;

  dos::clrscr();
  dos::printf("%s Zarvikon\n", shell::version);
  dos::printf("Copyright (C) 2026 the ZARVIK developers. Free to use, share and change.\n");
  dos::printf("\n\n\n\n--------Press any key to continue or '?' to display General commands------\n");
  i = dos::getch();
  if (i == '?') {
    print_help();
    dos::getch();
  }

  bgi::initgraph(&dr, &md, "");
  fp = dos::fopen("data.dat", "r");
  // Unlike the PC, a start from a directory without the glyph file still draws every glyph;
  // a data.dat that cannot be used (a FIFO, a device, a link off the drive) is named.
  if (!fp) {
    if (errno != ENOENT)
      std::fprintf(stderr, "zarvik: data.dat %s; drawing with the built-in glyphs\n",
                   unusable(errno));
    fp = dos::fopen_memory(embedded_glyph_file, embedded_glyph_file_size);
  }
  glyph::set_built_in_glyphs(embedded_glyph_file, embedded_glyph_file_size);
  glyph::bound_glyph_file();
  // The run goes on with whatever the file draws; a damaged one is named, off the screen.
  if (const std::string problem = glyph::check_glyph_file(fp); !problem.empty())
    std::fprintf(stderr, "zarvik: data.dat: %s\n", problem.c_str());
  glyph::show_devanagari_output();  // a command's Hindi output is drawn with these glyphs
  glyph::show_preedit();            // and so is an input method's pending syllable
  x = 0;
  y = 0;
  bgi::cleardevice();
  bgi::setcolor(2);
  dos::chdir("c:\\");

  shell::set_history_file(shell::default_history_file());
  promptloop(&x, &y);

  dos::getch();
  dos::fclose(fp);
  fp = nullptr;
  bgi::closegraph();
  return 0;
}
