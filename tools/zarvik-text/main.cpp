// zarvik-text: files typed in ZARVIK's keys to and from UTF-8 Devanagari.
//
//   zarvik-text to-unicode [FILE|-]
//   zarvik-text from-unicode [FILE|-]
//
// Output goes to standard output. Status 0 when done, 1 when the input cannot be read or
// the output cannot be written, 2 for a wrong command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "unicode/chart.h"
#include "unicode/convert.h"

namespace {

constexpr const char* help_text =
    "usage: zarvik-text to-unicode [FILE|-]\n"
    "       zarvik-text from-unicode [FILE|-]\n"
    "\n"
    "to-unicode    a file typed in ZARVIK's keys (as LIKHO writes it) to UTF-8 Devanagari\n"
    "from-unicode  UTF-8 text to the keys that draw it, for ZHAP\n"
    "\n"
    "Reads FILE, or standard input when it is '-' or missing; writes standard output.\n"
    "Digits, punctuation, spaces and line ends (CR LF or LF) are kept as they are.\n"
    "to-unicode: a byte that is no key stays itself below 128 and becomes U+EF00 + byte\n"
    "  from 128 up; where two keys draw the same letter (D and d), the second one's\n"
    "  syllable ends in variation selector U+FE01. from-unicode reads all of it back, so\n"
    "  a typed file comes back byte for byte.\n"
    "from-unicode: what has no key (a letter the chart lacks, another script, a byte that\n"
    "  is not UTF-8) becomes '?', and one line on standard error says how many.\n"
    "\n"
    "Status: 0 done, 1 input unreadable or output unwritable, 2 wrong usage.\n";

bool read_all(std::FILE* f, std::string& out) {
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return !std::ferror(f);
}

// Writes, flushes and closes standard output; false (errno set) when any of it failed,
// so that a full disk or a closed pipe is not reported as success.
bool write_out(std::string_view data) {
  const bool wrote = std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
  const bool flushed = std::fflush(stdout) == 0;
  const int saved = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (!(wrote && flushed)) errno = saved;
  return wrote && flushed && closed;
}

int usage() {
  std::fputs(help_text, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that has gone away is a write that failed (EPIPE), reported with status 1.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    if (write_out(help_text)) return 0;
    std::fprintf(stderr, "zarvik-text: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
  }
  if (argc < 2 || argc > 3) return usage();
  const std::string_view command = argv[1];
  const bool to = command == "to-unicode";
  if (!to && command != "from-unicode") return usage();

  const ztext::Chart& chart = ztext::builtin_chart();
  for (const ztext::ChartError& e : chart.errors)
    std::fprintf(stderr, "zarvik-text: key table line %d: %s\n", e.line, e.reason.c_str());
  if (!chart.errors.empty()) return 1;

  const std::string path = argc == 3 ? argv[2] : "-";
  const bool from_stdin = path == "-";
  std::FILE* in = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
  std::string input;
  const bool read_ok = in && read_all(in, input);
  const int read_errno = errno;
  if (in && !from_stdin) std::fclose(in);
  if (!read_ok) {
    std::fprintf(stderr, "zarvik-text: cannot read %s: %s\n",
                 from_stdin ? "standard input" : path.c_str(), std::strerror(read_errno));
    return 1;
  }

  const ztext::Converter converter(chart);
  std::string output;
  size_t placeholders = 0;
  if (to) {
    output = converter.to_unicode(input);
  } else {
    ztext::FromUnicode r = converter.from_unicode(input);
    output = std::move(r.keys);
    placeholders = r.placeholders;
  }
  if (!write_out(output)) {
    std::fprintf(stderr, "zarvik-text: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
  }
  if (placeholders > 0)
    std::fprintf(stderr, "zarvik-text: %zu character%s with no key written as '%c'\n",
                 placeholders, placeholders == 1 ? "" : "s", ztext::placeholder);
  return 0;
}
