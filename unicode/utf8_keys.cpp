#include "unicode/utf8_keys.h"

#include <cstdint>
#include <cstring>

#include "unicode/convert.h"

namespace platform {

namespace {

// A run longer than this is converted in pieces, so a huge line of Devanagari with no space
// still streams. A piece ends only where a syllable may begin, so that no sign or nukta is cut
// off its letter (alone it has no key); a run of nothing but signs is cut at four times this.
constexpr std::size_t longest_run = 4096;

// Whether `c` belongs to the character before it: a Devanagari sign (vowel signs, nukta,
// virama, the marks above), or a zero-width joiner or non-joiner.
bool joins_before(char32_t c) {
  return (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F && c != 0x093D) ||
         (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963 || c == 0x200C ||
         c == 0x200D;
}

// The virama's UTF-8: a letter after it still belongs to the same syllable.
constexpr char virama[] = "\xE0\xA5\x8D";

bool ends_in_virama(const std::string& run) {
  return run.size() >= 3 && run.compare(run.size() - 3, 3, virama) == 0;
}

}  // namespace

void Utf8Keys::look_ahead(std::string_view head, bool whole) {
  if (mode_ != Mode::undecided) return;
  using Step = unicode::Utf8Decoder::Step;
  unicode::Utf8Decoder d;
  bool beyond_ascii = false;
  for (const char c : head) {
    switch (d.put(static_cast<unsigned char>(c))) {
      case Step::partial:
        break;
      case Step::character:
        if (d.held_size() > 0) beyond_ascii = true;
        break;
      case Step::stray:
      case Step::broken:
        mode_ = Mode::bytes;
        return;
    }
  }
  if (d.pending()) mode_ = whole ? Mode::bytes : Mode::utf8;  // cut off: well-formed so far
  else if (beyond_ascii) mode_ = Mode::utf8;
}

void Utf8Keys::keys(std::string& out, std::string_view text) {
  out += text;
  if (latin_) latin_->append(text.size(), '\0');
}

void Utf8Keys::put_any(unsigned char byte, std::string& out, std::string* latin) {
  latin_ = latin;
  if (mode_ == Mode::bytes) {
    keys(out, std::string_view(reinterpret_cast<const char*>(&byte), 1));
    return;
  }
  using Step = unicode::Utf8Decoder::Step;
  switch (decoder_.put(byte)) {
    case Step::partial:
      return;
    case Step::character:
      if (decoder_.held_size() == 0) {  // ASCII
        flush_run(out);
        out.push_back(static_cast<char>(byte));
        if (latin_) latin_->push_back(mode_ == Mode::utf8 && byte > 0x20 && byte < 0x7F ? 1 : 0);
      } else {
        end_character(out);
      }
      return;
    case Step::stray:
      malformed(reinterpret_cast<const char*>(&byte), 1, out);
      return;
    case Step::broken:
      malformed(reinterpret_cast<const char*>(decoder_.held()),
                static_cast<std::size_t>(decoder_.held_size()), out);
      put(byte, out, latin);  // this byte starts afresh
      return;
  }
}

void Utf8Keys::put(std::string_view bytes, std::string& out, std::string* latin) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (mode_ == Mode::bytes) {
      out.append(bytes.substr(i));
      if (latin) latin->append(bytes.size() - i, '\0');
      return;
    }
    if (!decoder_.pending()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b < 0x80) {
        latin_ = latin;
        flush_run(out);
        std::size_t j = i;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
        decoder_.put(static_cast<unsigned char>(bytes[j - 1]));  // as if each had been put
        out.append(bytes.substr(i, j - i));
        if (latin && mode_ == Mode::utf8) {
          const std::size_t at = latin->size();
          latin->resize(at + (j - i));
          char* mask = latin->data() + at;
          for (std::size_t k = i; k < j; ++k)
            mask[k - i] = bytes[k] > 0x20 && bytes[k] < 0x7F ? 1 : 0;
        } else if (latin) {
          latin->append(j - i, '\0');
        }
        i = j;
        continue;
      }
      // A whole character of the Devanagari block (E0 A4..A5 80..BF) goes to the run as the
      // decoder would put it there, while the run is far from being cut.
      const auto devanagari = [&bytes](std::size_t at) {
        return at + 2 < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xE0 &&
               (static_cast<unsigned char>(bytes[at + 1]) & 0xFE) == 0xA4 &&
               (static_cast<unsigned char>(bytes[at + 2]) & 0xC0) == 0x80;
      };
      std::size_t j = i;
      while (devanagari(j)) j += 3;
      // A whole word, ended by ASCII here: its keys at once, as the ASCII would flush them.
      if (j > i && run_.empty() && j < bytes.size() &&
          static_cast<unsigned char>(bytes[j]) < 0x80 && j - i <= longest_word) {
        mode_ = Mode::utf8;
        latin_ = latin;
        append_word(bytes.substr(i, j - i), out);
        i = j;
        continue;
      }
      if (j > i && run_.size() + (j - i) < longest_run) {
        mode_ = Mode::utf8;
        run_.append(bytes.data() + i, j - i);
        i = j;
        continue;
      }
    }
    put(static_cast<unsigned char>(bytes[i++]), out, latin);
  }
}

void Utf8Keys::end_character(std::string& out) {
  mode_ = Mode::utf8;
  if (run_.size() >= longest_run &&
      ((!joins_before(decoder_.code()) && !ends_in_virama(run_)) || run_.size() >= 4 * longest_run))
    flush_run(out);
  run_.append(reinterpret_cast<const char*>(decoder_.held()),
              static_cast<std::size_t>(decoder_.held_size()));
}

std::size_t Utf8Keys::word_slot(std::string_view word) {
  // Words are short: their length and first and last eight (or four) bytes tell them apart
  // well enough; the slot's bytes are compared whole anyway.
  constexpr std::uint64_t mix = 0x9E3779B97F4A7C15ull;
  const std::size_t n = word.size();
  std::uint64_t h = n;
  if (n >= 8) {
    std::uint64_t first, last;
    std::memcpy(&first, word.data(), 8);
    std::memcpy(&last, word.data() + n - 8, 8);
    h = ((h ^ first) * mix ^ last) * mix;
  } else if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, word.data(), 4);
    std::memcpy(&last, word.data() + n - 4, 4);
    h = (h ^ (static_cast<std::uint64_t>(last) << 32 | first)) * mix;
  } else {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(word[i])) * mix;
  }
  return static_cast<std::size_t>((h ^ (h >> 29)) % word_slots);
}

void Utf8Keys::append_word(std::string_view word, std::string& out) {
  if (words_.empty()) words_.resize(word_slots);
  Word& w = words_[word_slot(word)];
  if (w.bytes != word) {
    w.bytes.assign(word);
    w.keys.clear();
    ztext::builtin_converter().append_keys(word, w.keys);
  }
  out += w.keys;
  if (latin_) latin_->append(w.keys.size(), '\0');
}

void Utf8Keys::flush_run(std::string& out) {
  if (run_.empty()) return;
  // A text repeats its words: a word's keys are worked out once (the conversion depends on
  // nothing but the run's bytes).
  if (run_.size() <= longest_word) {
    append_word(run_, out);
  } else {
    const std::size_t before = out.size();
    ztext::builtin_converter().append_keys(run_, out);
    if (latin_) latin_->append(out.size() - before, '\0');
  }
  run_.clear();
}

void Utf8Keys::malformed(const char* bytes, std::size_t count, std::string& out) {
  flush_run(out);
  // Before any UTF-8 was seen this is a file of bytes (the shell's own codes among them).
  if (mode_ == Mode::undecided) mode_ = Mode::bytes;
  keys(out, std::string_view(bytes, count));
}

void Utf8Keys::finish(std::string& out, std::string* latin) {
  latin_ = latin;
  if (decoder_.pending()) {
    malformed(reinterpret_cast<const char*>(decoder_.held()),
              static_cast<std::size_t>(decoder_.held_size()), out);
    decoder_.reset();
  }
  flush_run(out);
}

std::string display_keys(std::string_view text) {
  Utf8Keys keys;
  std::string out;
  for (const char c : text) keys.put(static_cast<unsigned char>(c), out);
  keys.finish(out);
  return out;
}

}  // namespace platform
