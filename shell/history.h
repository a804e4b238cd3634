#pragma once
// The lines typed at the prompt, recalled with Up and Down (and F3, F7), kept across runs in
// one file that every running shell shares.
//
// The file holds one line per entry, the keys as typed, oldest first, at most `limit`
// entries. It is never written in place: each submitted line is merged into what the file
// holds now, under a lock, and the result is renamed over it, so two shells that submit or
// end at the same moment both keep their lines, and a reader never sees half a file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class History {
 public:
  static constexpr std::size_t limit = 1000;  // entries kept, in memory and in the file

  // `path` empty: lines are kept for this run only. Otherwise what the file holds is read.
  explicit History(std::string path = {});

  // A submitted line: kept unless empty (spaces only) or the same as the newest entry, and
  // merged into the file at once. A failure to write is said once on standard error.
  void add(std::string_view line);

  const std::vector<std::string>& entries() const { return entries_; }
  const std::string& path() const { return path_; }

 private:
  bool save(const std::string& line);

  std::string path_;
  std::vector<std::string> entries_;
  bool said_failure_ = false;
};

// Whether `line` can be an entry: not spaces only, and no line feed, which would end it in
// the file, nor a NUL, which ends a line at the prompt.
bool history_worthy(std::string_view line);

// Where the history is kept: $XDG_STATE_HOME/zarvik/history, or with XDG_STATE_HOME unset
// (or not an absolute path) $HOME/.local/state/zarvik/history; empty when neither is set.
std::string default_history_file();

// The file the prompt loop keeps its history in; empty (the default, and for tests of the
// loop) keeps it in memory. The program sets it once at start-up.
void set_history_file(std::string path);
const std::string& history_file();

}  // namespace shell
