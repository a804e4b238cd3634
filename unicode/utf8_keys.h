#pragma once
// Text from outside the shell, shown as Hindi: a byte stream that turns out to be UTF-8 with
// something beyond ASCII is turned into the keys that draw it (as `zarvik-text from-unicode`
// does: what has no key becomes '?'); any other stream passes byte by byte.
//
// Without a look ahead, the choice is made on what has been read so far. ASCII is the same either way and passes
// at once. The first byte above 127 decides: the start of a well-formed UTF-8 character makes
// the stream UTF-8; anything else (the shell's own codes 128 to 142 can never begin one)
// makes it bytes for good. A stream taken for UTF-8 that later holds a malformed sequence
// shows those bytes as they are and goes on decoding after them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "unicode/utf8.h"

namespace platform {

class Utf8Keys {
 public:
  // Decides at once from the start of the stream, before its first byte is put: a head
  // (its first KiB; `whole` when that is all there is) of well-formed UTF-8 with something
  // beyond ASCII makes the stream UTF-8 from its first byte, so that the ASCII before its
  // first Devanagari is Latin too; a byte that cannot be UTF-8 makes it bytes. A character
  // cut off at the end of a head that is not whole counts as well-formed. A head of plain
  // ASCII decides nothing: the first byte above 127 after it does, as above.
  void look_ahead(std::string_view head, bool whole);
  // Appends what `byte` makes visible now to `out` (nothing, while a character or a word of
  // Devanagari is still being gathered). With `latin`, one byte is appended to it for each
  // byte appended to `out`: 1 for printable ASCII other than the space in a stream taken for
  // UTF-8 (Latin text, drawn as itself rather than as the key of that code), else 0.
  void put(unsigned char byte, std::string& out, std::string* latin = nullptr) {
    // A byte of a stream of bytes, and ASCII with no Devanagari held, pass as they are.
    if (mode_ == Mode::bytes) {
      out.push_back(static_cast<char>(byte));
      if (latin) latin->push_back(0);
      return;
    }
    if (byte < 0x80 && !decoder_.pending() && run_.empty()) [[likely]] {
      decoder_.put(byte);
      out.push_back(static_cast<char>(byte));
      if (latin) latin->push_back(mode_ == Mode::utf8 && byte > 0x20 && byte < 0x7F ? 1 : 0);
      return;
    }
    put_any(byte, out, latin);
  }
  // The same for each byte of `bytes` in turn, runs of ASCII appended whole.
  void put(std::string_view bytes, std::string& out, std::string* latin = nullptr);
  // Appends whatever is still held; the stream has ended.
  void finish(std::string& out, std::string* latin = nullptr);

 private:
  enum class Mode { undecided, utf8, bytes };
  void put_any(unsigned char byte, std::string& out, std::string* latin);
  void end_character(std::string& out);
  void flush_run(std::string& out);
  void malformed(const char* bytes, std::size_t count, std::string& out);
  // Appends keys, or bytes shown as they are, to `out`, and as many 0s to the mask.
  void keys(std::string& out, std::string_view text);

  std::string* latin_ = nullptr;  // the mask of the put or finish under way

  Mode mode_ = Mode::undecided;
  unicode::Utf8Decoder decoder_;  // the character being read
  std::string run_;        // whole characters beyond ASCII not yet converted
  // The keys of runs converted lately, each in a slot by its bytes' hash.
  struct Word {
    std::string bytes, keys;
  };
  static constexpr std::size_t longest_word = 96, word_slots = 4096;
  static std::size_t word_slot(std::string_view word);
  // The keys of `word` (whole characters beyond ASCII) appended, and as many 0s to the mask.
  void append_word(std::string_view word, std::string& out);
  std::vector<Word> words_;
};

// A whole text (a file or directory name) through the same choice.
std::string display_keys(std::string_view text);

}  // namespace platform
