#pragma once
// Where each key of a line being typed stands on the screen. The line editor asks only here
// (for the cursor, for the row a key goes on, for what to draw again after a change), so a
// composition that draws a syllable over several keys answers for itself in this one place.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace glyph {

// A place on a line that may take several screen rows: x in pixels, the row counted from
// the line's first (the prompt's).
struct KeySpot {
  int x = 0;
  int row = 0;
  bool operator==(const KeySpot&) const = default;
};

// spots[i] is where key i is drawn from (the cursor before it); spots[keys.size()] is where
// the next key would go, the cursor at the line's end. The line begins at x `start` of row
// 0; a key whose advance would take x past `right_edge` goes on at x 0 of the next row, as
// ZHAP folds a line, and a sign drawn on the glyph before (no advance) stays with it.
std::vector<KeySpot> lay_out(int start, std::string_view keys, int right_edge);

// The first key whose drawing a change of the keys from `changed` on can alter: a sign is
// drawn against the glyph before it, so a change reaches back over signs to their glyph.
std::size_t drawn_from(std::string_view keys, std::size_t changed);

// Whether keys typed at the end from `at` on are drawn over the line as it stands, nothing
// before them changing: with the seed's composition always, a sign adding to its glyph.
bool appends_in_place(std::string_view keys, std::size_t at);

// Draws keys [from, to) at their spots, row r at pixel row row_y[r].
void draw_keys(std::string_view keys, const std::vector<KeySpot>& spots, std::size_t from,
               std::size_t to, const std::vector<std::int16_t>& row_y);

}  // namespace glyph
