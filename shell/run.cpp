#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "glyph/console_hindi.h"
#include "glyph/glyphcheck.h"
#include "glyph/preedit.h"
#include "glyph/record_index.h"
#include "platform/backend/backend.h"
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

// The start screen's line for a data.dat passed over: its path on the host when that is
// plain ASCII and fits the line (the text screen shows code page 437), else where it was.
std::string passed_over_line(const std::string& path) {
  const std::string tail = " is no glyph file: the built-in glyphs draw";
  bool ascii = true;
  for (const char c : path) ascii = ascii && c >= ' ' && c < 0x7f;
  if (ascii && path.size() + tail.size() <= 79) return path + tail;
  return "data.dat in the start directory" + tail;
}

// Opens the glyph file into `fp`: data.dat of the start directory, or the built-in glyphs
// when there is none, when it cannot be used, or when it is no glyph file at all (a user's
// own data.dat in $HOME, where the desktop starts the shell, must not blank every glyph).
// Returns the start screen's line for a data.dat passed over, "" when none was.
std::string open_glyph_file() {
  std::string passed_over;
  fp = dos::fopen("data.dat", "r");
  // Unlike the PC, a start from a directory without the glyph file still draws every glyph;
  // a data.dat that cannot be used (a FIFO, a device, a link off the drive) is named.
  if (!fp) {
    if (errno != ENOENT)
      std::fprintf(stderr, "zarvik: data.dat %s; drawing with the built-in glyphs\n",
                   unusable(errno));
  } else if (glyph::foreign_glyph_file(fp)) {
    const std::string problem = glyph::check_glyph_file(fp);
    std::string path = "data.dat";
    if (char* cwd = ::getcwd(nullptr, 0)) {
      path = std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "" : "/") + path;
      std::free(cwd);
    }
    std::fprintf(stderr, "zarvik: %s is no glyph file%s%s%s; passed over, drawing with the built-in glyphs\n",
                 path.c_str(), problem.empty() ? "" : " (", problem.c_str(),
                 problem.empty() ? "" : ")");
    dos::fclose(fp);
    fp = nullptr;
    passed_over = passed_over_line(path);
  }
  if (!fp) fp = dos::fopen_memory(embedded_glyph_file, embedded_glyph_file_size);
  glyph::set_built_in_glyphs(embedded_glyph_file, embedded_glyph_file_size);
  glyph::bound_glyph_file();
  // The run goes on with whatever the file draws; a damaged one is named, off the screen.
  if (const std::string problem = glyph::check_glyph_file(fp); !problem.empty())
    std::fprintf(stderr, "zarvik: data.dat: %s\n", problem.c_str());
  return passed_over;
}

}  // namespace

int run_shell() {
  std::int16_t dr = bgi::detect;
  std::int16_t md = 0;
  int i;
  std::int16_t x, y;

  dos::clrscr();
  dos::printf("%s Zarvikon\n", shell::version);
  // The glyph file is looked at while the start screen is written, so that it can say the
  // file was passed over; the screen is up by now (a window that cannot open is said first).
  const std::string passed_over = open_glyph_file();
  dos::printf("Copyright (C) 2026 the ZARVIK developers. Free to use, share and change.\n");
  if (passed_over.empty()) dos::printf("\n\n\n\n");
  else dos::printf("\n%s\n\n\n", passed_over.c_str());
  dos::printf("--------Press any key to continue or '?' to display General commands------\n");
  i = dos::getch();
  if (i == '?') {
    print_help();
    dos::getch();
  }

  bgi::initgraph(&dr, &md, "");
  glyph::show_devanagari_output();  // a command's Hindi output is drawn with these glyphs
  glyph::show_preedit();            // and so is an input method's pending syllable
  x = 0;
  y = 0;
  bgi::cleardevice();
  bgi::setcolor(2);
  dos::chdir("c:\\");

  shell::set_history_file(shell::default_history_file());
  promptloop(&x, &y);

  // The picture stays as it is; the window's title (a terminal's too) says the run is over.
  platform::backend().run_ended();
  dos::getch();
  dos::fclose(fp);
  fp = nullptr;
  bgi::closegraph();
  return 0;
}
