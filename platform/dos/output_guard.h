#pragma once
// libvterm 0.1.4 trusts the bytes it is given, and a command's output is anybody's: a CSI of
// more than 16 parameters runs its parser's argument index past the array (over its own
// callbacks), a C1 control written as UTF-8 has a width of -1 and moves the cursor to column
// -1 (the next erase writes through a null cell, a tab stop is set at index -1), a UTF-8
// sequence cut off by a control leaves its decoder owing a byte that becomes one code point
// more than the text callback's array holds, a DECRQSS it does not know is answered through
// a mistaken format, and S8C1T makes its answers start with 8-bit controls that nothing on
// the command's side reads as such.
//
// OutputGuard stands in front of libvterm and gives it only what it parses safely, whole
// units at a time (a character, a control, a complete escape sequence), so libvterm's
// parser and decoder are never left in the middle of anything:
//  - UTF-8 is decoded strictly: a broken or cut-off sequence becomes U+FFFD, a C1 control
//    (U+0080..U+009F) is dropped;
//  - a CSI is taken whole and written again with at most 16 parameters of at most 65535;
//    an SGR of more is split into several, between its attributes (38;2;r;g;b stays in one
//    piece; a colour that lacks its arguments, and the underline's, which libvterm would
//    misread, are dropped); any other CSI of more is dropped;
//  - a DECSET or DECRST of several private modes becomes one for each (libvterm 0.1 would
//    take only the first);
//  - DCS and OSC strings are dropped (the screen has no title, and the only DCS libvterm
//    reads is the query it answers wrongly);
//  - S8C1T is refused: answers stay 7-bit.
// The rest passes as it came.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

class OutputGuard {
 public:
  static constexpr std::size_t most_parameters = 16;  // libvterm's CSI_ARGS_MAX
  static constexpr std::uint32_t largest_parameter = 65535;

  // Appends to `out` what libvterm may be given of these bytes; a sequence or character cut
  // off at the end waits for the next call.
  void filter(const char* data, std::size_t size, std::string& out);

  // Forgets any sequence begun: the next bytes start afresh.
  void reset();

  // Whether the last thing given to libvterm was a printed character (nothing after it, no
  // control, no sequence): what comes next may be combining marks of that character.
  bool ends_in_text() const { return ends_in_text_; }

 private:
  enum class State { normal, escape, csi, string, escape_in_string };
  struct Parameter {
    std::uint32_t value = 0;
    bool missing = true;
    bool sub = false;  // followed by ':', a sub-parameter of the same attribute
  };

  void step(unsigned char c, std::string& out);
  void text(unsigned char c, std::string& out);
  void break_character(std::string& out);  // a character cut off becomes U+FFFD
  void escape(unsigned char c, std::string& out);
  void csi(unsigned char c, std::string& out);
  void end_csi(unsigned char final, std::string& out);
  void write_csi_or_sgr(unsigned char final, std::string& out);
  void write_csi(std::size_t from, std::size_t to, unsigned char final, std::string& out) const;
  void write_sgr(std::string& out) const;

  State state_ = State::normal;

  // The UTF-8 character being read: its bytes so far, how many more, and the range of the
  // next byte (narrower after some first bytes: no overlong forms, surrogates or beyond
  // U+10FFFF).
  unsigned char character_[4] = {};
  int character_length_ = 0, character_left_ = 0;
  unsigned char next_low_ = 0x80, next_high_ = 0xBF;

  std::string intermediates_;  // of an escape sequence or a CSI
  std::string leader_;         // of a CSI: < = > ?
  std::vector<Parameter> parameters_;
  bool broken_ = false;  // the sequence is too long to keep: it is dropped at its end
  bool ends_in_text_ = false;
};

}  // namespace dos
