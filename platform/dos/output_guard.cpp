#include "platform/dos/output_guard.h"

#include <algorithm>
#include <utility>

namespace dos {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t most_kept = 64;         // parameters of a CSI before it is dropped
constexpr std::size_t most_intermediates = 4;  // and of its leader or intermediate bytes

// Bytes that are the same to libvterm in every state outside a sequence: printable ASCII
// and the common controls. They pass a run at a time.
bool plain(unsigned char c) {
  return (c >= 0x20 && c < 0x7f) || c == '\n' || c == '\r' || c == '\t' || c == '\b';
}

// The length of the whole, well-formed UTF-8 character at `p` (of `left` bytes), or 0: one
// that is cut off, broken, overlong, a surrogate, past U+10FFFF or a C1 control goes the
// slow way. Text in any script passes a run at a time so.
std::size_t whole_character(const unsigned char* p, std::size_t left) {
  const unsigned char c = p[0];
  const auto follows = [&](std::size_t i, unsigned char low, unsigned char high) {
    return i < left && p[i] >= low && p[i] <= high;
  };
  if (c >= 0xC2 && c <= 0xDF) return follows(1, c == 0xC2 ? 0xA0 : 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF)
    return follows(1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) && follows(2, 0x80, 0xBF) ? 3 : 0;
  if (c >= 0xF0 && c <= 0xF4)
    return follows(1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) && follows(2, 0x80, 0xBF) &&
                   follows(3, 0x80, 0xBF)
               ? 4
               : 0;
  return 0;
}

}  // namespace

void OutputGuard::filter(const char* data, std::size_t size, std::string& out) {
  for (std::size_t i = 0; i < size;) {
    if (state_ == State::normal && character_left_ == 0) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(data);
      std::size_t end = i;
      while (end < size) {
        if (plain(bytes[end])) {
          ++end;
        } else if (const std::size_t n = bytes[end] >= 0xC2 ? whole_character(bytes + end, size - end) : 0) {
          end += n;
        } else {
          break;
        }
      }
      out.append(data + i, end - i);
      if (end > i) ends_in_text_ = static_cast<unsigned char>(data[end - 1]) >= 0x20;
      if (end == size) break;
      i = end;
    }
    step(static_cast<unsigned char>(data[i++]), out);
  }
}

void OutputGuard::reset() {
  state_ = State::normal;
  character_length_ = character_left_ = 0;
  next_low_ = 0x80;
  next_high_ = 0xBF;
  intermediates_.clear();
  leader_.clear();
  parameters_.clear();
  broken_ = false;
  ends_in_text_ = false;
}

// The states are those of libvterm's parser in UTF-8 mode, where 0x80..0x9F are no controls.
void OutputGuard::step(unsigned char c, std::string& out) {
  if (c == 0x00 || c == 0x7f) return;  // libvterm passes over them anywhere
  if (c == 0x18 || c == 0x1a) {        // CAN, SUB: whatever was begun is dropped
    if (state_ == State::normal) break_character(out);
    state_ = State::normal;
    out.push_back(static_cast<char>(c));
    ends_in_text_ = false;
    return;
  }
  if (c == 0x1b) {
    if (state_ == State::normal) break_character(out);
    if (state_ == State::string) {
      state_ = State::escape_in_string;
    } else {
      state_ = State::escape;
      intermediates_.clear();
      broken_ = false;
    }
    return;
  }
  if (c == 0x07 && state_ == State::string) {  // BEL ends a string
    state_ = State::normal;
    return;
  }
  if (c < 0x20) {
    // Carried out at once in any state, in the middle of a sequence too, as libvterm does.
    if (state_ == State::normal) break_character(out);
    out.push_back(static_cast<char>(c));
    ends_in_text_ = false;
    return;
  }
  switch (state_) {
    case State::normal:
      text(c, out);
      return;
    case State::string:
      return;
    case State::escape_in_string:
      if (c == '\\') {  // ST
        state_ = State::normal;
        return;
      }
      // The string is dropped and an escape sequence begins.
      state_ = State::escape;
      intermediates_.clear();
      broken_ = false;
      [[fallthrough]];
    case State::escape:
      escape(c, out);
      return;
    case State::csi:
      csi(c, out);
      return;
  }
}

void OutputGuard::text(unsigned char c, std::string& out) {
  if (character_left_ > 0) {
    if (c >= next_low_ && c <= next_high_) {
      character_[character_length_++] = c;
      next_low_ = 0x80;
      next_high_ = 0xBF;
      if (--character_left_ > 0) return;
      // C1 controls, U+0080..U+009F, are the only two-byte characters starting C2 80..9F.
      const bool c1 = character_[0] == 0xC2 && character_[1] < 0xA0;
      if (!c1) {
        out.append(reinterpret_cast<const char*>(character_), character_length_);
        ends_in_text_ = true;
      }
      character_length_ = 0;
      return;
    }
    break_character(out);  // and c starts afresh
  }
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    ends_in_text_ = true;
    return;
  }
  int left = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    left = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    left = 2;
    if (c == 0xE0) next_low_ = 0xA0;   // no overlong forms
    if (c == 0xED) next_high_ = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    left = 3;
    if (c == 0xF0) next_low_ = 0x90;
    if (c == 0xF4) next_high_ = 0x8F;  // nothing past U+10FFFF
  } else {
    out += replacement;  // a byte that starts no character
    ends_in_text_ = true;
    return;
  }
  character_[0] = c;
  character_length_ = 1;
  character_left_ = left;
}

void OutputGuard::break_character(std::string& out) {
  if (character_left_ == 0) return;
  out += replacement;
  ends_in_text_ = true;
  character_length_ = character_left_ = 0;
  next_low_ = 0x80;
  next_high_ = 0xBF;
}

void OutputGuard::escape(unsigned char c, std::string& out) {
  if (c == '[') {  // with intermediates or without, as libvterm reads it
    state_ = State::csi;
    leader_.clear();
    intermediates_.clear();
    parameters_.assign(1, Parameter{});
    broken_ = false;
    return;
  }
  if (c == 'P' || c == ']') {  // DCS, OSC
    state_ = State::string;
    return;
  }
  if (c >= 0x20 && c <= 0x2f) {
    if (intermediates_.size() < most_intermediates) intermediates_.push_back(static_cast<char>(c));
    else broken_ = true;
    return;
  }
  if (c >= 0x30 && c <= 0x7e) {
    state_ = State::normal;
    if (broken_) return;
    if (intermediates_ == " " && c == 'G') return;  // S8C1T
    out.push_back('\033');
    out += intermediates_;
    out.push_back(static_cast<char>(c));
    ends_in_text_ = false;
    return;
  }
  // A byte of 0x80 or more: libvterm passes over it and stays in the escape.
}

void OutputGuard::csi(unsigned char c, std::string& out) {
  const bool leading = intermediates_.empty() && parameters_.size() == 1 && parameters_[0].missing;
  if (c >= 0x3c && c <= 0x3f && leading) {
    if (leader_.size() < most_intermediates) leader_.push_back(static_cast<char>(c));
    else broken_ = true;
    return;
  }
  if (c >= '0' && c <= '9' && intermediates_.empty()) {
    Parameter& p = parameters_.back();
    p.missing = false;
    p.value = std::min<std::uint32_t>(p.value * 10 + (c - '0'), largest_parameter);
    return;
  }
  if ((c == ':' || c == ';') && intermediates_.empty()) {
    parameters_.back().sub = c == ':';
    if (parameters_.size() < most_kept) parameters_.push_back(Parameter{});
    else broken_ = true;
    return;
  }
  if (c >= 0x20 && c <= 0x2f) {
    if (intermediates_.size() < most_intermediates) intermediates_.push_back(static_cast<char>(c));
    else broken_ = true;
    return;
  }
  state_ = State::normal;
  if (c >= 0x40 && c <= 0x7e) end_csi(c, out);
  // Anything else makes the CSI invalid, and libvterm drops it with that byte.
}

void OutputGuard::end_csi(unsigned char final, std::string& out) {
  if (broken_) return;
  const std::size_t before = out.size();
  write_csi_or_sgr(final, out);
  if (out.size() > before) ends_in_text_ = false;
}

void OutputGuard::write_csi_or_sgr(unsigned char final, std::string& out) {
  if (final == 'm' && leader_.empty() && intermediates_.empty()) {
    write_sgr(out);
    return;
  }
  if (parameters_.size() > most_parameters) return;
  if ((final == 'h' || final == 'l') && leader_ == "?" && intermediates_.empty()) {
    // libvterm 0.1 sets or resets only the first of the private modes a DECSET names, and
    // ncurses names two at once (1006;1000 for the mouse): one sequence each.
    for (std::size_t i = 0; i < parameters_.size(); ++i) write_csi(i, i + 1, final, out);
    return;
  }
  write_csi(0, parameters_.size(), final, out);
}

void OutputGuard::write_csi(std::size_t from, std::size_t to, unsigned char final,
                            std::string& out) const {
  out += "\033[";
  out += leader_;
  for (std::size_t i = from; i < to; ++i) {
    if (!parameters_[i].missing) out += std::to_string(parameters_[i].value);
    if (i + 1 < to) out.push_back(parameters_[i].sub ? ':' : ';');
  }
  out += intermediates_;
  out.push_back(static_cast<char>(final));
}

// The attributes of an SGR, in pieces of at most 16 parameters. An attribute is a parameter
// with its sub-parameters; 38, 48 and 58 written with ';' take the palette's number and its
// arguments along (5;n or 2;r;g;b), and without all of them libvterm would read past the
// parameters it has: such a colour is dropped. So is 58, the underline's colour, which
// libvterm does not know and would read its arguments as attributes of their own (7 as
// reverse).
void OutputGuard::write_sgr(std::string& out) const {
  const std::size_t n = parameters_.size();
  auto attribute_end = [&](std::size_t i) {
    while (i < n && parameters_[i].sub) ++i;
    return std::min(i + 1, n);
  };
  std::size_t from = 0, to = 0;  // the piece being gathered
  auto flush = [&] {
    if (to > from) write_csi(from, to, 'm', out);
  };
  for (std::size_t i = 0; i < n;) {
    std::size_t end = attribute_end(i);
    bool whole = true;
    const Parameter& p = parameters_[i];
    if (end == i + 1 && !p.missing && (p.value == 38 || p.value == 48 || p.value == 58)) {
      const Parameter* palette = end < n ? &parameters_[end] : nullptr;
      const std::size_t arguments = !palette || palette->missing ? 0
                                    : palette->value == 5        ? 1
                                    : palette->value == 2        ? 3
                                                                 : 0;
      const std::size_t last = end + arguments;  // the colour's last parameter
      whole = last < n && p.value != 58;
      end = last < n ? attribute_end(last) : n;  // a colour cut short takes the rest with it
    }
    if (!whole || end - i > most_parameters) {
      flush();
      from = to = end;
    } else if (end - from > most_parameters) {
      flush();
      from = i;
      to = end;
    } else {
      to = end;
    }
    i = end;
  }
  flush();
}

}  // namespace dos
