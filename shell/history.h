#pragma once
// The lines typed at the prompt, recalled with Up and Down (and F3, F7), kept across runs in
// one file that every running shell shares.
//
// The file holds one line per entry, the keys as typed, oldest first. Each line run is
// appended to it at once, holding a lock file beside it; now and then, and at the end of the
// run, the file is cut back to its newest `limit` lines by writing it anew and renaming that
// over it, under the same lock. So two shells that run lines or end at the same moment both
// keep all of theirs, nobody ever reads half a file, and the file stays bounded (at most
// `compact_every` lines over the limit for each shell running).
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class History {
 public:
  static constexpr std::size_t limit = 1000;  // entries kept, in memory and in the file

  static constexpr std::size_t compact_every = 100;  // lines appended between cuts

  // `path` empty: lines are kept for this run only. Otherwise what the file holds is read.
  explicit History(std::string path = {});
  // Cuts the file back to its limit when this run has added to it.
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // A submitted line: kept unless empty (spaces only) or the same as the newest entry, and
  // added to the file at once, or with the next line when the file cannot take it now (its
  // lock held, the disk full). A failure to write is said once on standard error.
  void add(std::string_view line);

  const std::vector<std::string>& entries() const { return entries_; }
  const std::string& path() const { return path_; }

 private:
  static constexpr std::chrono::milliseconds lock_wait{500};

  bool under_lock(const std::function<bool()>& change);
  bool append();
  bool compact();

  std::string path_;
  std::vector<std::string> entries_;
  std::vector<std::string> unwritten_;  // added, not in the file yet (its lock was held, or
                                        // the disk full): written at the next line or the end
  std::size_t appended_ = 0;  // lines this run has added to the file
  bool lock_busy_ = false;    // the last try found the lock held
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
