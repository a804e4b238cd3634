#pragma once
// Directory listings made by the host's `dir`, for a screen line of a given width.
#include <string>
#include <vector>

namespace platform {

// Runs `dir` in the directory `dir_fd` (a handle the caller opened beneath its drive): on
// `names`, entries of that directory listed as themselves, or with none on the directory.
// Any number of names is listed, in runs of `dir` of a bounded size, one after the other.
// No shell and no host path is involved; `dir`'s standard input is empty and both its
// outputs are collected. Each line of `listing` takes at most `width` columns, as `dir` counts them (a combining
// sign none), and has no tab.
// False, with `why`, when `dir` could not be run.
bool list_directory(int dir_fd, const std::vector<std::string>& names, int width,
                    std::string& listing, std::string& why);

}  // namespace platform
