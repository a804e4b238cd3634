#include "platform/backend/pc_keys.h"

namespace platform {

namespace {

struct Codes {
  std::uint8_t plain, shift, ctrl, alt;
};

// In the order of PcKey.
constexpr Codes extended_codes[] = {
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151},   {72, 72, 141, 152},   {73, 73, 132, 153},   {75, 75, 115, 155},
    {77, 77, 116, 157},   {79, 79, 117, 159},   {80, 80, 145, 160},   {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},
};
static_assert(sizeof extended_codes / sizeof extended_codes[0] ==
              static_cast<int>(PcKey::del) + 1);

// Scan codes of the letter keys a..z.
constexpr std::uint8_t letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

void two(std::deque<int>& out, int scan) {
  out.push_back(0);
  out.push_back(scan);
}

}  // namespace

void push_extended(PcKey key, Modifiers mods, std::deque<int>& out) {
  const Codes& c = extended_codes[static_cast<int>(key)];
  two(out, mods.alt ? c.alt : mods.ctrl ? c.ctrl : mods.shift ? c.shift : c.plain);
}

bool push_alt_key(char32_t c, std::deque<int>& out) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') two(out, letter_scan[c - 'a']);
  else if (c >= '1' && c <= '9') two(out, 120 + static_cast<int>(c - '1'));
  else if (c == '0') two(out, 129);
  else if (c == '-') two(out, 130);
  else if (c == '=') two(out, 131);
  else return false;
  return true;
}

int ctrl_code(char32_t c) {
  switch (c) {
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    case '6': case '^': return 30;
    case '-': case '_': return 31;
    default: return -1;
  }
}

}  // namespace platform
