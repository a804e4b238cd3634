#pragma once
// Text that comes as characters rather than key presses (typed UTF-8 in a terminal, a
// paste) turned into the key codes that give it. Until the shell has a conversion of
// Unicode into its own keys, only what the PC's keyboard has survives: printable ASCII as
// itself, a line break (CR, LF or CR LF) as Enter, Tab as Tab; every other character is
// dropped. `set_text_to_keys` puts a fuller conversion in its place.
#include <deque>
#include <functional>
#include <string_view>

namespace platform {

using TextToKeys = std::function<void(std::string_view utf8, std::deque<int>& out)>;

void text_to_keys(std::string_view utf8, std::deque<int>& out);
void set_text_to_keys(TextToKeys conversion);  // an empty function restores the plain one

}  // namespace platform
