#include "shell/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "shell/version.h"

namespace shell {

namespace {

// What the program was called, for its messages.
const char* called(char** argv) {
  if (!argv[0] || !*argv[0]) return "zarvik";
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}

void print_usage(const char* name) {
  std::printf(
      "usage: %s [--help] [--version]\n"
      "\n"
      "A command shell drawn in Hindi stroke glyphs: in a window, in the terminal it runs\n"
      "in, or headless. Escape ends the run. It reads no options but these; the settings\n"
      "are environment variables:\n"
      "\n"
      "  ZARVIK_VIDEO          sdl (a window), terminal or headless (keys from standard\n"
      "                        input); unset: the window where there is a display, else\n"
      "                        the terminal\n"
      "  ZARVIK_TERMINAL       with terminal: text, sixel, kitty or symbols instead of\n"
      "                        what the terminal is found to show\n"
      "  ZARVIK_TERMINAL_ZOOM  with symbols: auto (a part of the screen, enlarged, where\n"
      "                        they are too coarse to read) or off\n"
      "  ZARVIK_ADAPTER        vga (640x480, the default) or ega (640x350)\n"
      "  ZARVIK_SCALE          the window's first scale, 1 to 16 in steps of 0.5; unset:\n"
      "                        the largest whole or half scale that fits the display\n"
      "  ZARVIK_COMPOSITION    seed (one glyph a key) or joined (syllables as print sets\n"
      "                        them)\n"
      "  ZARVIK_SCREENSHOT     a PNG the last picture is written to when graphics end\n"
      "  ZARVIK_DRIVE_A ... ZARVIK_DRIVE_Z\n"
      "                        the host directory that is that drive's root (C: is\n"
      "                        $HOME and Z: is / unless set)\n"
      "  COMSPEC               the command processor, run as $COMSPEC -c LINE (/bin/sh)\n"
      "\n"
      "  --help     this text\n"
      "  --version  the version\n"
      "\n"
      "The manual page zarvik(1) says more.\n",
      name);
}

}  // namespace

int read_options(int argc, char** argv) {
  static const option options[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  const char* const name = called(argv);
  opterr = 0;  // the messages are ours, in one form
  optind = 1;
  for (;;) {
    const int previous = optind;
    const int c = getopt_long(argc, argv, "+hV", options, nullptr);
    if (c == -1) break;
    if (c == 'h') {
      print_usage(name);
      return 0;
    }
    if (c == 'V') {
      std::printf("%s\n", version);
      return 0;
    }
    // An unknown option, or --help=x: named as it was typed.
    const char* typed = previous < argc ? argv[previous] : "";
    if (optopt != 0 && std::strncmp(typed, "--", 2) != 0)
      std::fprintf(stderr, "%s: unknown option -%c\n", name, optopt);
    else
      std::fprintf(stderr, "%s: unknown option %s\n", name, typed);
    std::fprintf(stderr, "usage: %s [--help] [--version]\n", name);
    return 2;
  }
  if (optind < argc) {
    std::fprintf(stderr, "%s: takes no arguments, only options (%s given)\n", name, argv[optind]);
    std::fprintf(stderr, "usage: %s [--help] [--version]\n", name);
    return 2;
  }
  return -1;
}

}  // namespace shell
