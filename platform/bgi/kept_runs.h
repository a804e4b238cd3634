#pragma once
// The pictures of runs of text lately drawn, by their text and the cells they fill, the
// least recently used dropped first once they hold more than a bound of bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class KeptRuns {
 public:
  explicit KeptRuns(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  // The picture kept for `text` in `cells`, or nullptr; a hit becomes the most recent.
  const std::vector<std::uint8_t>* find(std::u32string_view text, int cells) {
    const auto found = index_.find(View{text, cells});
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->pixels;
  }
  // Keeps `pixels` for `text` in `cells` (which is not kept yet) and gives them back.
  const std::vector<std::uint8_t>& keep(std::u32string_view text, int cells,
                                        std::vector<std::uint8_t> pixels) {
    bytes_ += cost(text, pixels);
    order_.push_front({std::u32string(text), cells, std::move(pixels)});
    index_.emplace(View{order_.front().text, cells}, order_.begin());
    while (bytes_ > max_bytes_ && order_.size() > 1) {
      const Run& old = order_.back();
      bytes_ -= cost(old.text, old.pixels);
      index_.erase(View{old.text, old.cells});
      order_.pop_back();
    }
    return order_.front().pixels;
  }
  std::size_t size() const { return order_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  struct Run {
    std::u32string text;
    int cells;
    std::vector<std::uint8_t> pixels;
  };
  // A key that looks into a kept run's own text, so that the text is stored once.
  struct View {
    std::u32string_view text;
    int cells;
    bool operator==(const View&) const = default;
  };
  struct Hash {
    std::size_t operator()(const View& v) const {
      return std::hash<std::u32string_view>{}(v.text) * 31 + static_cast<std::size_t>(v.cells);
    }
  };
  // What a run holds, with a rough share for the list's and the index's nodes.
  static std::size_t cost(std::u32string_view text, const std::vector<std::uint8_t>& pixels) {
    return pixels.size() + 4 * text.size() + 128;
  }
  std::size_t max_bytes_;
  std::size_t bytes_ = 0;
  std::list<Run> order_;  // most recent first
  std::unordered_map<View, std::list<Run>::iterator, Hash> index_;
};

}  // namespace platform
