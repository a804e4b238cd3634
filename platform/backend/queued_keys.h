#pragma once
// What the window and the terminal backend share of the keys they have read and the shell
// has not taken yet: the first `paste_waiting` of them came in one paste.
#include <cstddef>
#include <deque>

namespace platform {

// Takes the key at the front of `keys`; `pasted_behind` becomes how many keys of its paste
// still wait behind it (0 for a typed key, or the last of its paste).
inline int take_front_key(std::deque<int>& keys, std::size_t& paste_waiting, std::size_t& pasted_behind) {
  const int code = keys.front();
  keys.pop_front();
  if (paste_waiting > 0) {
    --paste_waiting;
    pasted_behind = paste_waiting;
  } else {
    pasted_behind = 0;
  }
  return code;
}

}  // namespace platform
